/* The point rotation built for AVX2 without fused multiply-add; reached only
 * through the choice made at load time on a processor that has AVX2. */
#include "quaternion.h"

#define SHADOWCAST_ROTATE_NAME shadowcast_rotateAvx2
#include "rotate_kernel.inc"
