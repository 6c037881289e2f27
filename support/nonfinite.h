/* The non-finite constants of the modules that keep them, taken from the host
 * once, by the first-call set-up (mex_InitInfAndNan). Read-only afterwards, so
 * safe to read on every thread. */
#ifndef SUPPORT_NONFINITE_H
#define SUPPORT_NONFINITE_H

#include "rtwtypes.h"

extern real_T mex_rtInf;
extern real_T mex_rtMinusInf;
extern real_T mex_rtNaN;
extern real32_T mex_rtInfF;
extern real32_T mex_rtMinusInfF;
extern real32_T mex_rtNaNF;

void mex_InitInfAndNan(void);

#endif
