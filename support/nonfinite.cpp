/* The non-finite constants of the module, set from the host's values by the
 * first-call set-up. Calling thread only for the set-up. */
#include "nonfinite.h"

#include "mxapi.h"

real_T mex_rtInf;
real_T mex_rtMinusInf;
real_T mex_rtNaN;
real32_T mex_rtInfF;
real32_T mex_rtMinusInfF;
real32_T mex_rtNaNF;

void mex_InitInfAndNan(void)
{
  mex_rtInf = mxGetInf();
  mex_rtInfF = (real32_T)mex_rtInf;
  mex_rtMinusInf = -mex_rtInf;
  mex_rtMinusInfF = -mex_rtInfF;
  mex_rtNaN = mxGetNaN();
  mex_rtNaNF = (real32_T)mex_rtNaN;
}
