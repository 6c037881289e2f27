/* Variable-size arrays: create, grow (never shrink, doubling from 16) and free, for
 * every element type. The per-module files export these under the module's own
 * names; engines and support routines call the support_ forms below. Safe on any
 * thread for records the thread owns. */
#ifndef SUPPORT_ARRAYS_H
#define SUPPORT_ARRAYS_H

#include "emlrt.h"
#include "emxtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Any record: the five fields in the common order. */
typedef struct emxArray__common {
  void *data;
  int32_T *size;
  int32_T allocatedSize;
  int32_T numDimensions;
  boolean_T canFreeData;
} emxArray__common;

/* Element count of a record: the int32 product of its sizes (1 for none). */
int32_T support_emxNumel(const void *emx);

/* Capacity a record grows to: at least 16, doubled until it holds n, and
 * 2147483647 in one step once a doubling would pass 2^30. */
int32_T support_emxGrownCapacity(int32_T allocated, int32_T n);

/* Create: record and size vector from emlrtMallocMex, all sizes 0, no data. When
 * `fn` is given the record pointer's address is registered with it on the
 * heap-reference stack of `ctx` before the fields are filled. */
void support_emxInit(emlrtCTX ctx, void **pEmx, int32_T numDimensions, emlrtFreeFunction fn);

/* Ensure capacity for the current sizes; `oldNumel` elements are kept. */
void support_emxEnsureCapacity(void *emx, int32_T oldNumel, size_t elementSize);

/* The checked form: the count through emlrtSizeMulR2012b, allocation failures
 * raised for `site`. */
void support_emxEnsureCapacityChecked(emlrtCTX ctx, void *emx, int32_T oldNumel,
                                      size_t elementSize, const emlrtRTEInfo *site);

/* Free: owned data, size vector and record; the pointer becomes null. */
void support_emxFree(void **pEmx);

/* The same two operations releasing every block through emlrtFreeMex2018a on
 * `ctx` (the moving-atom module's exported routines). */
void support_emxEnsureCapacityIn(emlrtCTX ctx, void *emx, int32_T oldNumel, size_t elementSize);
void support_emxFreeIn(emlrtCTX ctx, void **pEmx);
/* Wrap a host block without taking it over (borrowed input). */
void support_emxBorrow(void *emx, void *data, const int32_T *sizes);

/* Hand a record's block to a host double array with the record's sizes; the
 * record no longer owns it. */
mxArray *support_emxHandOver(void *emx);

/* Typed helpers for support and engine code. */
void support_emxFreeRecord(void *pEmx); /* emlrtFreeFunction form of support_emxFree */

static inline void support_emxInit_real_T(emlrtCTX ctx, emxArray_real_T **p, int32_T nd, boolean_T push)
{
  support_emxInit(ctx, (void **)p, nd, push ? support_emxFreeRecord : (emlrtFreeFunction)0);
}
static inline void support_emxInit_boolean_T(emlrtCTX ctx, emxArray_boolean_T **p, int32_T nd, boolean_T push)
{
  support_emxInit(ctx, (void **)p, nd, push ? support_emxFreeRecord : (emlrtFreeFunction)0);
}
static inline void support_emxInit_int32_T(emlrtCTX ctx, emxArray_int32_T **p, int32_T nd, boolean_T push)
{
  support_emxInit(ctx, (void **)p, nd, push ? support_emxFreeRecord : (emlrtFreeFunction)0);
}
static inline void support_emxInit_creal_T(emlrtCTX ctx, emxArray_creal_T **p, int32_T nd, boolean_T push)
{
  support_emxInit(ctx, (void **)p, nd, push ? support_emxFreeRecord : (emlrtFreeFunction)0);
}
static inline void support_emxEnsureCapacity_real_T(emxArray_real_T *a, int32_T old)
{
  support_emxEnsureCapacity(a, old, sizeof(real_T));
}
static inline void support_emxEnsureCapacity_boolean_T(emxArray_boolean_T *a, int32_T old)
{
  support_emxEnsureCapacity(a, old, sizeof(boolean_T));
}
static inline void support_emxEnsureCapacity_int32_T(emxArray_int32_T *a, int32_T old)
{
  support_emxEnsureCapacity(a, old, sizeof(int32_T));
}
static inline void support_emxEnsureCapacity_creal_T(emxArray_creal_T *a, int32_T old)
{
  support_emxEnsureCapacity(a, old, sizeof(creal_T));
}
static inline void support_emxFree_real_T(emxArray_real_T **p) { support_emxFree((void **)p); }
static inline void support_emxFree_boolean_T(emxArray_boolean_T **p) { support_emxFree((void **)p); }
static inline void support_emxFree_int32_T(emxArray_int32_T **p) { support_emxFree((void **)p); }
static inline void support_emxFree_creal_T(emxArray_creal_T **p) { support_emxFree((void **)p); }

#ifdef __cplusplus
}
#endif

#endif
