/* shadowcast_mex's variable-size array routines: the shared routines in this
 * module's flavour (records through the host's array calls, always registered on
 * the caller's stack context, every failure raised for the array's source
 * location). Any thread, on the records it created. */
#include "emx.h"

#include "arrays.h"

namespace {

const support_EmxFlavour kFlavour = {true, true, true, false};

void releaseOnUnwind(void *pEmx)
{
  support_emxReleaseOnUnwind(&kFlavour, nullptr, static_cast<void **>(pEmx));
}

} // namespace

extern "C" {

void shadowcast_emxInit_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray,
                               int32_T numDimensions, const emlrtRTEInfo *srcLocation)
{
  support_emxCreate(&kFlavour, sp, reinterpret_cast<void **>(pEmxArray), numDimensions,
                    releaseOnUnwind, srcLocation);
}

void shadowcast_emxInit_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray,
                               const emlrtRTEInfo *srcLocation)
{
  support_emxCreate(&kFlavour, sp, reinterpret_cast<void **>(pEmxArray), 1, releaseOnUnwind,
                    srcLocation);
}

void shadowcast_emxEnsureCapacity_real_T(const emlrtStack *sp, emxArray_real_T *emxArray,
                                         int32_T oldNumel, const emlrtRTEInfo *srcLocation)
{
  support_emxGrow(sp, emxArray, oldNumel, sizeof(real_T), srcLocation);
}

void shadowcast_emxEnsureCapacity_int8_T(const emlrtStack *sp, emxArray_int8_T *emxArray,
                                         int32_T oldNumel, const emlrtRTEInfo *srcLocation)
{
  support_emxGrow(sp, emxArray, oldNumel, sizeof(int8_T), srcLocation);
}

void shadowcast_emxFree_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray)
{
  support_emxRelease(&kFlavour, sp, reinterpret_cast<void **>(pEmxArray));
}

void shadowcast_emxFree_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray)
{
  support_emxRelease(&kFlavour, sp, reinterpret_cast<void **>(pEmxArray));
}

} // extern "C"
