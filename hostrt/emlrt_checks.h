/* The run-time checks of the host layer: index bounds, integer and non-negative
 * values, loop ranges, sub-assignment and operand sizes, break requests, with the
 * static site records the module hands over. Module code tests each condition
 * inline and calls these only when a test fails (the size and loop-range checks
 * always); they raise through emlrtRaiseText and do not return on failure. Safe on
 * any thread: they read only their arguments and call no host function. */
#ifndef HOSTRT_EMLRT_CHECKS_H
#define HOSTRT_EMLRT_CHECKS_H

#include "emlrt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Index into a named array: the first two fields are kept for the record's
 * layout and are always -1. */
typedef struct emlrtBCInfo {
  int32_T iFirst;
  int32_T iLast;
  int32_T lineNo;
  int32_T colNo;
  const char *aName;
  const char *fName;
  const char *pName;
  int32_T checkKind;
} emlrtBCInfo;

/* Checked value; checkKind 1 for an integer test, 4 for a non-negative test. */
typedef struct emlrtDCInfo {
  int32_T lineNo;
  int32_T colNo;
  const char *fName;
  const char *pName;
  int32_T checkKind;
} emlrtDCInfo;

/* Size check; nDims -1 for a sub-assignment, 2 for operands of an element-wise
 * operation. */
typedef struct emlrtECInfo {
  int32_T nDims;
  int32_T lineNo;
  int32_T colNo;
  const char *fName;
  const char *pName;
} emlrtECInfo;

/* Call site recorded in the first word of a stack record. */
typedef struct emlrtRSInfo {
  int32_T lineNo;
  const char *fcnName;
  const char *pathName;
} emlrtRSInfo;

/* Raises when indexValue lies outside loBound .. hiBound; returns it otherwise. */
int32_T emlrtDynamicBoundsCheckR2012b(int32_T indexValue, int32_T loBound, int32_T hiBound,
                                      const emlrtBCInfo *info, emlrtCTX ctx);
/* Raises unless d is an integer an int32 can hold (NaN and infinities raise). */
void emlrtIntegerCheckR2012b(real_T d, const emlrtDCInfo *info, emlrtCTX ctx);
/* Raises unless d >= 0 (NaN raises); returns d otherwise. */
real_T emlrtNonNegativeCheckR2012b(real_T d, const emlrtDCInfo *info, emlrtCTX ctx);
/* A counted loop start:step:end whose counter has class `classID`, run with the
 * int32 iteration count n (a count below 0 runs no iteration): raises when the
 * range has more iterations than an int32 can count, or when n would run another
 * number of iterations than the range holds. An empty range (end before start,
 * a zero step, a NaN) has none. */
void emlrtForLoopVectorCheckR2021a(real_T start, real_T step, real_T end, mxClassID classID,
                                   int32_T n, const emlrtRTEInfo *info, emlrtCTX ctx);
/* target(idx) = source: the sizes without their singleton dimensions must agree
 * (a source of one element fits any target). */
void emlrtSubAssignSizeCheckR2012b(const int32_T *dims1, int32_T nDims1, const int32_T *dims2,
                                   int32_T nDims2, const emlrtECInfo *info, emlrtCTX ctx);
/* Operands of an element-wise operation: info->nDims sizes must be equal. */
void emlrtSizeEqCheckNDR2012b(const int32_T *dims1, const int32_T *dims2,
                              const emlrtECInfo *info, emlrtCTX ctx);
/* Called when the break-request byte is set, on the calling thread: raises
 * "EMLRT:runTime:UserBreak". The host's request is cleared when the error is
 * reported to it. */
void emlrtBreakCheckR2012b(emlrtCTX ctx);

#ifdef __cplusplus
}
#endif

#endif
