/* The integrators' block passes in eight lanes of AVX-512. Built for AVX-512F
 * with contraction off (no fused multiply-add is formed, and none is called);
 * reached only through the table chosen at load time on a processor that has
 * AVX-512F. */
/* GCC 12 warns inside its own AVX-512 headers (an undefined start value of a
 * masked operation); the warning is not about this file. */
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "kernel_blocks.h"

const orbitsweep_BlockPasses orbitsweep_blocksAvx512 = ORBITSWEEP_BLOCK_PASSES(Avx512);
