/* shadowcast_mex's variable-size array routines: create (always registered on
 * the heap-reference stack), checked grow and free, for double and int8 records.
 * Called by the marshalling layer, the driver and the loop bodies, each on
 * records it owns; every allocation failure or size overflow is raised for the
 * record's source location and does not return. The module exports them under
 * the names without the shadowcast_ prefix in an export frame
 * (shadowcast_mex.cpp). */
#ifndef SHADOWCAST_EMX_H
#define SHADOWCAST_EMX_H

#include "emlrt.h"
#include "emxtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

void shadowcast_emxInit_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray,
                               int32_T numDimensions, const emlrtRTEInfo *srcLocation);
/* int8 records always have one dimension. */
void shadowcast_emxInit_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray,
                               const emlrtRTEInfo *srcLocation);
void shadowcast_emxEnsureCapacity_real_T(const emlrtStack *sp, emxArray_real_T *emxArray,
                                         int32_T oldNumel, const emlrtRTEInfo *srcLocation);
void shadowcast_emxEnsureCapacity_int8_T(const emlrtStack *sp, emxArray_int8_T *emxArray,
                                         int32_T oldNumel, const emlrtRTEInfo *srcLocation);
void shadowcast_emxFree_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray);
void shadowcast_emxFree_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray);

#ifdef __cplusplus
}
#endif

#endif
