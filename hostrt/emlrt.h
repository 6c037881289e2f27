/* The code-generation run-time calls the modules make: contexts and the run-time
 * stack, errors with identifiers, parallel-region bookkeeping, allocation and the
 * heap-reference stack, input checks, array creation and hand-over, printing.
 * Implemented in emlrt.cpp on top of the MEX/matrix interface of mxapi.h only, so
 * the same module binary runs under GNU Octave and under the standalone test host.
 *
 * Errors: a raising call records the error, frees the arrays registered on the
 * calling thread's heap-reference stack since the innermost armed jump buffer and
 * throws emlrtRunTimeUnwind. The module catches it where the generated code saved
 * its execution point (the jump buffer): in mexFunction, or per iteration inside a
 * parallel loop. The exception never leaves an OpenMP region. */
#ifndef HOSTRT_EMLRT_H
#define HOSTRT_EMLRT_H

#include "mxapi.h"
#include "rtwtypes.h"

/* Root context, thread context, or the address of an emlrtStack: every call that
 * takes a context accepts any of the three. */
typedef const void *emlrtCTX;
typedef const void *emlrtConstCTX;

typedef struct emlrtStack {
  const void *site;
  emlrtCTX tls;
  const struct emlrtStack *prev;
} emlrtStack;

typedef struct emlrtMsgIdentifier {
  const char *fIdentifier;
  const struct emlrtMsgIdentifier *fParent;
  boolean_T bParentIsCell;
} emlrtMsgIdentifier;

typedef struct emlrtContextInfo {
  boolean_T bFirstTime;
  boolean_T bInitialized;
  uint32_T fVersionInfo;
  void (*fErrorFunction)(const char *, const char *);
  const char *fFunctionName;
  const void *fRTCallStack;
  boolean_T bDebugMode;
  uint32_T fSigWrd[4];
  void *fSigMem;
} emlrtContextInfo;

/* Source location of a run-time error (array sizes, allocations). */
typedef struct emlrtRTEInfo {
  int32_T lineNo;
  int32_T colNo;
  const char *fName;
  const char *pName;
} emlrtRTEInfo;

/* Call-site record of a host function call. */
typedef struct emlrtMCInfo {
  int32_T lineNo;
  int32_T colNo;
  const char *fName;
  const char *pName;
} emlrtMCInfo;

/* The jump buffer of a catch site. With exceptions as the carrier it only marks
 * where the calling thread's heap-reference stack is unwound to. */
typedef struct emlrtJmpBuf {
  size_t heapMark; /* heap-reference depth when armed */
  size_t frameMark; /* heap-reference frame depth when armed */
  void *region;    /* the region whose thread armed it, or null */
  int armed;
} emlrtJmpBuf;
typedef emlrtJmpBuf jmp_buf_t;

typedef void (*emlrtLockeeFunction)(emlrtConstCTX, void *);
typedef void (*emlrtLockerFunctionType)(emlrtLockeeFunction, emlrtConstCTX, void *);
typedef void (*emlrtFreeFunction)(void *);

#ifdef __cplusplus
/* Thrown by every raising call; caught by the module at its jump-buffer sites. */
struct emlrtRunTimeUnwind {};
extern "C" {
#endif

/* Class codes of the typed message arguments. */
#define EMLRT_ARG_TEXT 4
#define EMLRT_ARG_DOUBLE 6
#define EMLRT_ARG_INT32 12

/* ---- root context, run-time stack, first-time flag -------------------------- */
void emlrtCreateRootTLS(emlrtCTX *root, emlrtContextInfo *info, emlrtLockerFunctionType locker,
                        int32_T numProcs);
void emlrtCreateRootTLSR2021a(emlrtCTX *root, emlrtContextInfo *info,
                              emlrtLockerFunctionType locker, int32_T numProcs, void *errorFcn);
void emlrtCreateRootTLSR2022a(emlrtCTX *root, emlrtContextInfo *info,
                              emlrtLockerFunctionType locker, int32_T numProcs, void *errorFcn,
                              const char *encoding, boolean_T utf8);
void emlrtDestroyRootTLS(emlrtCTX *root);
void emlrtClearAllocCountR2012b(emlrtCTX ctx, boolean_T flag, uint32_T count, const char *name);
void emlrtEnterRtStackR2012b(emlrtCTX ctx);
void emlrtLeaveRtStackR2012b(emlrtCTX ctx);
boolean_T emlrtFirstTimeR2012b(emlrtCTX ctx);
void emlrtExitTimeCleanup(emlrtContextInfo *info);

/* ---- errors ------------------------------------------------------------------ */
void emlrtSetJmpBuf(emlrtCTX ctx, emlrtJmpBuf *jb);
/* Raises `id` with typed message arguments: per argument a class code, then for
 * EMLRT_ARG_TEXT an int length and the text, for EMLRT_ARG_INT32 an int, for
 * EMLRT_ARG_DOUBLE a double. Does not return. */
void emlrtErrMsgIdAndTxt(emlrtCTX ctx, const char *id, int32_T nargs, ...);
void emlrtErrorWithMessageIdR2018a(emlrtCTX ctx, const emlrtRTEInfo *site, const char *id,
                                   const char *msgId, int32_T nargs, ...);
/* Raises `id` with an already formatted message. Does not return. */
void emlrtRaiseText(emlrtCTX ctx, const char *id, const char *message);
/* Reports the error that unwound the call to the host (mexErrMsgIdAndTxt) and
 * does not return. Called by mexFunction at its catch site. */
void emlrtReportParallelRunTimeError(emlrtCTX ctx);
/* True when an error is waiting to be reported on the calling thread. */
boolean_T emlrtHasPendingError(void);
const char *emlrtPendingErrorId(void);
const char *emlrtPendingErrorMessage(void);
void emlrtClearPendingError(void);
void emlrtHeapAllocationErrorR2012b(const emlrtRTEInfo *site, emlrtCTX ctx);
int32_T emlrtSizeMulR2012b(size_t a, size_t b, const emlrtRTEInfo *site, emlrtCTX ctx);

/* ---- parallel regions -------------------------------------------------------- */
void emlrtEnterParallelRegion(emlrtCTX ctx, boolean_T inParallel);
/* Leaves the region; re-raises on the calling thread the first error a thread of
 * the region recorded, and writes the prints the workers queued. */
void emlrtExitParallelRegion(emlrtCTX ctx, boolean_T inParallel);
void emlrtPushJmpBuf(emlrtCTX ctx, emlrtJmpBuf **slot);
void emlrtPopJmpBuf(emlrtCTX ctx, emlrtJmpBuf **slot);
int32_T emlrtAllocRegionTLSs(emlrtCTX ctx, boolean_T inParallel, int32_T maxThreads,
                             int32_T requested);
emlrtCTX emlrtAllocTLS(emlrtCTX ctx, int32_T threadNum);
boolean_T emlrtIsInParallelRegion(emlrtCTX ctx);

/* ---- memory and the heap-reference stack --------------------------------------- */
void *emlrtMallocMex(size_t bytes);
void *emlrtCallocMex(size_t count, size_t elementSize);
void emlrtFreeMex(void *p);
void emlrtFreeMex2018a(emlrtCTX ctx, void *p);
void *emlrtMallocEmxArray(size_t bytes);
void emlrtFreeEmxArray(void *p);
void emlrtHeapReferenceStackEnterFcnR2012b(emlrtCTX ctx);
void emlrtHeapReferenceStackLeaveFcnR2012b(emlrtCTX ctx);
void emlrtPushHeapReferenceStackR2012b(emlrtCTX ctx, void *addressOfPointer, emlrtFreeFunction fn);
void emlrtPushHeapReferenceStackEmxArray(emlrtCTX ctx, boolean_T onRoot, void *addressOfPointer,
                                         emlrtFreeFunction fn, void *a, void *b, void *c);
void emlrtRemoveHeapReference(emlrtCTX ctx, void *addressOfPointer);
/* Depth of the calling thread's heap-reference stack (for tests of the unwind). */
size_t emlrtHeapReferenceDepth(void);
/* Blocks allocated through this layer and not yet released (for leak tests). */
int64_T emlrtLiveBlockCount(void);

/* ---- host arrays --------------------------------------------------------------- */
const mxArray *emlrtAlias(const mxArray *a);
const mxArray *emlrtAliasP(const mxArray *a);
void emlrtDestroyArray(const mxArray **a);
/* Fixed-size check: class, real, and exactly the given sizes (0 dimensions: a
 * scalar). Raises an error naming the input otherwise. */
void emlrtCheckBuiltInR2012b(emlrtCTX ctx, const emlrtMsgIdentifier *id, const mxArray *a,
                             const char *className, boolean_T isComplex, uint32_T numDims,
                             const int32_T *dims);
/* Variable-size check: class, real, at most numDims dimensions (trailing ones of
 * extent 1 allowed), each within its bound, fixed ones equal to it; returns the
 * sizes. */
void emlrtCheckVsBuiltInR2012b(emlrtCTX ctx, const emlrtMsgIdentifier *id, const mxArray *a,
                               const char *className, boolean_T isComplex, uint32_T numDims,
                               const int32_T *bounds, const boolean_T *dynamic, int32_T *sizes);
void *emlrtMxGetData(const mxArray *a);
const mxArray *emlrtCreateDoubleScalar(real_T value);
const mxArray *emlrtMxCreateDoubleScalar(real_T value);
mxArray *emlrtCreateNumericArray(int32_T numDims, const int32_T *dims, mxClassID cls,
                                 mxComplexity complexity);
mxArray *emlrtCreateLogicalMatrix(int32_T m, int32_T n);
mxArray *emlrtMxCreateString(const char *text);
mxArray *emlrtCreateStructMatrix(int32_T m, int32_T n, int32_T numFields, const char **names);
void emlrtSetField(mxArray *s, int32_T index, const char *name, const mxArray *value);
/* Gives the block to the host array; the block must come from emlrtCallocMex or
 * emlrtMallocMex and belongs to the host once this returns (it is moved into host
 * memory here, on the calling thread). When it raises, the block is still the
 * caller's. */
void emlrtMxSetData(mxArray *a, void *data);
/* Sets the dimensions. The host allocates here, so this can raise the
 * out-of-memory error. */
void emlrtSetDimensions(mxArray *a, const int32_T *dims, int32_T numDims);
/* Releases an array created through this layer that was never handed to the
 * host or put into another (a result cut short by an error, built outside a
 * call, which the host does not release on its own). Null: nothing. */
void emlrtDestroyCreatedArray(const mxArray *a);
void emlrtAssign(const mxArray **dst, const mxArray *src);
/* A writable copy of input `position` that the host owns. */
const mxArray *emlrtProtectR2012b(const mxArray *a, int32_T position, boolean_T flag, int32_T n);
void emlrtReturnArrays(int32_T n, mxArray *plhs[], const mxArray *const outputs[]);

/* ---- printing and the host interpreter -------------------------------------- */
/* Thread-safe print: written at once on the calling thread, queued on a worker
 * thread and written by the calling thread when the region is left. */
int32_T emlrtMexPrintf(emlrtCTX ctx, const char *fmt, ...);
/* Writes prints queued by worker threads (calling thread only). */
void emlrtFlushQueuedPrints(void);
void emlrtCallMATLABR2012b(emlrtCTX ctx, int32_T nlhs, const mxArray **plhs, int32_T nrhs,
                           const mxArray **prhs, const char *name, boolean_T canThrow,
                           const emlrtMCInfo *site);
/* Fill `out` with n deviates from the host's generator (calling thread only). */
void emlrtRandn(real_T *out, int32_T n);
void emlrtRandu(real_T *out, int32_T n);
/* Address of the host's break-request flag (a byte that is non-zero when the
 * user asked to interrupt); never null. */
boolean_T *emlrtGetBreakCheckFlagAddressR2012b(void);
void *emlrtLoadLibrary(const char *path);

#ifdef __cplusplus
}
#endif

#endif
