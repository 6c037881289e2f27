/* The module's non-finite constants, taken from the host once on the first call
 * after loading (mex_InitInfAndNan, module initialize). Read-only afterwards, so
 * safe to read on every thread. */
#ifndef SPINTRACE_NONFINITE_H
#define SPINTRACE_NONFINITE_H

#include "rtwtypes.h"

extern real_T mex_rtInf;
extern real_T mex_rtMinusInf;
extern real_T mex_rtNaN;
extern real32_T mex_rtInfF;
extern real32_T mex_rtMinusInfF;
extern real32_T mex_rtNaNF;

void mex_InitInfAndNan(void);

#endif
