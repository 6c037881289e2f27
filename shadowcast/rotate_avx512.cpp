/* The point rotation built for AVX-512F (contraction off, so no fused
 * multiply-add is formed); reached only through the choice made at load time on
 * a processor that has AVX-512F. */
#include "quaternion.h"

#define SHADOWCAST_ROTATE_NAME shadowcast_rotateAvx512
#include "rotate_kernel.inc"
