/* The point rotation in the baseline instruction set (two lanes of SSE2), and the
 * choice of the widest form this processor has, made once at load time. */
#include "processor.h"
#include "quaternion.h"

#define SHADOWCAST_ROTATE_NAME shadowcast_rotateSse2
#include "rotate_kernel.inc"

static shadowcast_RotateKernel widest()
{
  if (support_processorHas(8)) {
    return &shadowcast_rotateAvx512;
  }
  return support_processorHas(4) ? &shadowcast_rotateAvx2 : &shadowcast_rotateSse2;
}

static const shadowcast_RotateKernel gRotate = widest();

shadowcast_RotateKernel shadowcast_rotateKernelOfWidth(int32_T lanes)
{
  switch (lanes) {
  case 0:
    return gRotate;
  case 2:
    return &shadowcast_rotateSse2;
  case 4:
    return support_processorHas(4) ? &shadowcast_rotateAvx2 : nullptr;
  case 8:
    return support_processorHas(8) ? &shadowcast_rotateAvx512 : nullptr;
  default:
    return nullptr;
  }
}
