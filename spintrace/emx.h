/* spintrace's variable-size array routines: records created on the module root
 * context (always registered there so an error frees them), grown by the common
 * doubling rule, freed with their registration. The engine calls these, which
 * raise; the module exports them under the names emxInit_real_T,
 * emxEnsureCapacity_real_T and emxFree_real_T in an export frame (spintrace_mex.cpp).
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

void spintrace_emxInit_real_T(emxArray_real_T **pEmxArray, int32_T numDimensions);
void spintrace_emxEnsureCapacity_real_T(emxArray_real_T *emxArray, int32_T oldNumel);
void spintrace_emxFree_real_T(emxArray_real_T **pEmxArray);

#ifdef __cplusplus
}
#endif

#endif
