/* spintrace's variable-size array routines: the shared routines in this module's
 * flavour (records through the host's array
 * calls, always registered on the module root context). Calling thread only. */
#include "emx.h"

#include "arrays.h"

static const support_EmxFlavour kFlavour = {true, true, false, false};

static void releaseOnUnwind(void *pEmxArray)
{
  support_emxReleaseOnUnwind(&kFlavour, emlrtRootTLSGlobal, (void **)pEmxArray);
}

void spintrace_emxInit_real_T(emxArray_real_T **pEmxArray, int32_T numDimensions)
{
  support_emxCreate(&kFlavour, emlrtRootTLSGlobal, (void **)pEmxArray, numDimensions,
                    releaseOnUnwind, NULL);
}

void spintrace_emxEnsureCapacity_real_T(emxArray_real_T *emxArray, int32_T oldNumel)
{
  support_emxGrow(emlrtRootTLSGlobal, emxArray, oldNumel, sizeof(real_T), NULL);
}

void spintrace_emxFree_real_T(emxArray_real_T **pEmxArray)
{
  support_emxRelease(&kFlavour, emlrtRootTLSGlobal, (void **)pEmxArray);
}
