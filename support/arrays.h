/* Variable-size arrays: create, grow (never shrink, doubling from 16) and free, for
 * every element type and every module. A module's flavour says which host calls
 * make, register and release its records; the safety is the same in all: a
 * record is registered before anything can raise, free takes the registration
 * away with the record, a failed allocation is the host's out-of-memory error and
 * an element count beyond int32 the host's size error. The per-module files
 * export these under the module's own names; engines and support routines call
 * the support_ forms below. Safe on any thread for records the thread owns. */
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

/* Which host calls a module's records go through. */
typedef struct support_EmxFlavour {
  /* Record from emlrtMallocEmxArray, released by emlrtFreeEmxArray (else both
   * through the block calls). */
  boolean_T emxRecordCalls;
  /* Registered by emlrtPushHeapReferenceStackEmxArray with `onRoot` (else by
   * emlrtPushHeapReferenceStackR2012b). */
  boolean_T emxRegistration;
  boolean_T onRoot;
  /* Blocks released by emlrtFreeMex2018a with the context (else emlrtFreeMex). */
  boolean_T releaseWithContext;
} support_EmxFlavour;

/* The flavour of the support_emx routines below (block calls and the R2012b
 * registration). */
extern const support_EmxFlavour support_emxBlockFlavour;

/* Create: record and size vector, all sizes 0, no data. With `unwindFn` the
 * address of the record pointer is registered with it on the heap-reference
 * stack of `ctx`, before anything can raise. `site` names the array in the
 * out-of-memory error (may be null). */
void support_emxCreate(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx,
                       int32_T numDimensions, emlrtFreeFunction unwindFn,
                       const emlrtRTEInfo *site);
/* Grow for the current sizes, keeping `oldNumel` elements. */
void support_emxGrow(emlrtCTX ctx, void *emx, int32_T oldNumel, size_t elementSize,
                     const emlrtRTEInfo *site);
/* Free: owned data, size vector, the registration (if any) and the record; the
 * pointer becomes null. Null pointer: nothing. */
void support_emxRelease(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx);
/* The same for the routine the host runs on unwind, which has already taken the
 * registration off its stack. */
void support_emxReleaseOnUnwind(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx);

/* Element count of a record: the int32 product of its sizes (1 for none). */
int32_T support_emxNumel(const void *emx);

/* Capacity a record grows to: at least 16, doubled until it holds n, and
 * 2147483647 in one step once a doubling would pass 2^30. */
int32_T support_emxGrownCapacity(int32_T allocated, int32_T n);

/* The block flavour: create (registered when `fn` is given), grow, free. */
void support_emxInit(emlrtCTX ctx, void **pEmx, int32_T numDimensions, emlrtFreeFunction fn);
void support_emxEnsureCapacity(void *emx, int32_T oldNumel, size_t elementSize);
void support_emxFree(void **pEmx);

/* The same two operations releasing every block through emlrtFreeMex2018a on
 * `ctx` (the moving-atom module's exported routines). */
void support_emxEnsureCapacityIn(emlrtCTX ctx, void *emx, int32_T oldNumel, size_t elementSize);
void support_emxFreeIn(emlrtCTX ctx, void **pEmx);
/* Wrap a host block without taking it over (borrowed input). */
void support_emxBorrow(void *emx, void *data, const int32_T *sizes);

/* Hand a record's block to a host double array with the record's sizes; the
 * record gives it up the moment the host holds it (no data, not owned), so an
 * error later in the hand-over cannot have it released twice. A block the record
 * does not own (borrowed) is copied, never handed over; the copy is released when
 * the host array cannot take it. */
mxArray *support_emxHandOver(void *emx);

/* Typed helpers for support and engine code. */
void support_emxFreeRecord(void *pEmx); /* the routine registered by the helpers below */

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
/* Sets the sizes of a record (rows, and cols when it has a second dimension) and
 * grows its block, zero-filled where new. */
static inline void support_emxResize_real_T(emxArray_real_T *a, int32_T rows, int32_T cols)
{
  int32_T old = support_emxNumel(a);
  a->size[0] = rows;
  if (a->numDimensions > 1) {
    a->size[1] = cols;
  }
  support_emxEnsureCapacity_real_T(a, old);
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
