/* What the processor offers to the packed kernels, asked once when a module is
 * loaded: each module builds its kernels for two (SSE2), four (AVX2) and eight
 * (AVX-512F) lanes of doubles and takes the widest the processor has. The
 * choice changes only the speed: every width gives the same bits. */
#ifndef SUPPORT_PROCESSOR_H
#define SUPPORT_PROCESSOR_H

#include "rtwtypes.h"

/* Whether the processor runs the kernels of `lanes` lanes (2, 4 or 8). */
static inline boolean_T support_processorHas(int32_T lanes)
{
  __builtin_cpu_init(); /* may run before the library's own constructors */
  switch (lanes) {
  case 2:
    return true; /* SSE2 is part of x86-64 */
  case 4:
    return __builtin_cpu_supports("avx2") != 0;
  case 8:
    return __builtin_cpu_supports("avx512f") != 0;
  default:
    return false;
  }
}

#endif
