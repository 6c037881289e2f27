/* spintrace's variable-size array routines, exported under the module's own names:
 * records created on the module root context (always registered there so an error
 * frees them), grown by the common doubling rule, freed with their registration.
 * Engine code on the calling thread only: the root context is not a thread's. */
#ifndef SPINTRACE_EMX_H
#define SPINTRACE_EMX_H

#include "emlrt.h"
#include "emxtypes.h"

/* Defined by the module's entry file (and by unit tests that link the core). */
extern emlrtCTX emlrtRootTLSGlobal;

#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) void emxInit_real_T(emxArray_real_T **pEmxArray,
                                                           int32_T numDimensions);
__attribute__((visibility("default"))) void emxEnsureCapacity_real_T(emxArray_real_T *emxArray,
                                                                     int32_T oldNumel);
__attribute__((visibility("default"))) void emxFree_real_T(emxArray_real_T **pEmxArray);

#ifdef __cplusplus
}
#endif

#endif
