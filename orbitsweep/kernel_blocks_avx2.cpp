/* The integrators' block passes in four lanes of AVX2. Built with AVX2 and
 * without fused multiply-add (a contraction would change the bits); reached only
 * through the table chosen at load time on a processor that has AVX2. */
#include "kernel_blocks.h"

const orbitsweep_BlockPasses orbitsweep_blocksAvx2 = ORBITSWEEP_BLOCK_PASSES(Avx2);
