/* Variable-size array routines shared by every module. Called from serial code and
 * from parallel loop bodies (on records the calling thread owns). */
#include "arrays.h"

#include <string.h>

int32_T support_emxNumel(const void *emx)
{
  const emxArray__common *a = (const emxArray__common *)emx;
  /* int32 product as the records define it; unsigned arithmetic keeps a wrapping
   * product defined, callers keep counts far below 2^31. */
  uint32_T n = 1U;
  for (int32_T i = 0; i < a->numDimensions; i++) {
    n *= (uint32_T)a->size[i];
  }
  return (int32_T)n;
}

int32_T support_emxGrownCapacity(int32_T allocated, int32_T n)
{
  int32_T c = allocated < 16 ? 16 : allocated;
  while (c < n) {
    if (c > 1073741823) {
      c = 2147483647;
    } else {
      c <<= 1;
    }
  }
  return c;
}

void support_emxInit(emlrtCTX ctx, void **pEmx, int32_T numDimensions, emlrtFreeFunction fn)
{
  emxArray__common *a = (emxArray__common *)emlrtMallocMex(sizeof(emxArray__common));
  *pEmx = a;
  if (a == NULL) {
    emlrtHeapAllocationErrorR2012b(NULL, ctx);
  }
  /* Enough for the free routine before the record can be registered or anything
   * can raise. */
  a->data = NULL;
  a->size = NULL;
  a->allocatedSize = 0;
  a->numDimensions = numDimensions;
  a->canFreeData = true;
  if (fn != NULL) {
    try {
      emlrtPushHeapReferenceStackR2012b(ctx, (void *)pEmx, fn);
    } catch (...) {
      /* Not registered (the table is full): nobody else would free it. */
      emlrtFreeMex(a);
      *pEmx = NULL;
      throw;
    }
  }
  a->size = (int32_T *)emlrtMallocMex(sizeof(int32_T) * (size_t)(numDimensions > 0 ? numDimensions : 1));
  if (a->size == NULL) {
    if (fn == NULL) {
      emlrtFreeMex(a);
      *pEmx = NULL;
    }
    emlrtHeapAllocationErrorR2012b(NULL, ctx);
  }
  for (int32_T i = 0; i < numDimensions; i++) {
    a->size[i] = 0;
  }
}

/* How a block is released: the plain host call, or the one that takes a context. */
typedef void (*ReleaseFn)(emlrtCTX ctx, void *p);
static void releasePlain(emlrtCTX ctx, void *p)
{
  (void)ctx;
  emlrtFreeMex(p);
}

static void grow(emxArray__common *a, int32_T oldNumel, int32_T newNumel, size_t s, void *block,
                 int32_T capacity, ReleaseFn release, emlrtCTX ctx)
{
  (void)newNumel;
  if (a->data != NULL) {
    memcpy(block, a->data, s * (size_t)oldNumel);
    if (a->canFreeData) {
      release(ctx, a->data);
    }
  }
  a->data = block;
  a->allocatedSize = capacity;
  a->canFreeData = true;
}

static void ensureCapacity(void *emx, int32_T oldNumel, size_t elementSize, ReleaseFn release,
                           emlrtCTX ctx)
{
  emxArray__common *a = (emxArray__common *)emx;
  if (oldNumel < 0) {
    oldNumel = 0;
  }
  int32_T n = support_emxNumel(a);
  if (n <= a->allocatedSize) {
    return;
  }
  int32_T c = support_emxGrownCapacity(a->allocatedSize, n);
  void *block = emlrtCallocMex((size_t)c, elementSize);
  if (block == NULL) {
    emlrtHeapAllocationErrorR2012b(NULL, NULL);
  }
  grow(a, oldNumel, n, elementSize, block, c, release, ctx);
}

void support_emxEnsureCapacity(void *emx, int32_T oldNumel, size_t elementSize)
{
  ensureCapacity(emx, oldNumel, elementSize, releasePlain, NULL);
}

void support_emxEnsureCapacityIn(emlrtCTX ctx, void *emx, int32_T oldNumel, size_t elementSize)
{
  ensureCapacity(emx, oldNumel, elementSize, emlrtFreeMex2018a, ctx);
}

void support_emxEnsureCapacityChecked(emlrtCTX ctx, void *emx, int32_T oldNumel,
                                      size_t elementSize, const emlrtRTEInfo *site)
{
  emxArray__common *a = (emxArray__common *)emx;
  if (oldNumel < 0) {
    oldNumel = 0;
  }
  int32_T n = 1;
  for (int32_T i = 0; i < a->numDimensions; i++) {
    n = emlrtSizeMulR2012b((size_t)n, (size_t)a->size[i], site, ctx);
  }
  if (n <= a->allocatedSize) {
    return;
  }
  int32_T c = support_emxGrownCapacity(a->allocatedSize, n);
  void *block = emlrtCallocMex((size_t)c, elementSize);
  if (block == NULL) {
    emlrtHeapAllocationErrorR2012b(site, ctx);
  }
  grow(a, oldNumel, n, elementSize, block, c, releasePlain, NULL);
}

static void freeRecord(void **pEmx, ReleaseFn release, emlrtCTX ctx)
{
  emxArray__common *a = (emxArray__common *)*pEmx;
  if (a == NULL) {
    return;
  }
  if (a->data != NULL && a->canFreeData) {
    release(ctx, a->data);
  }
  release(ctx, a->size);
  release(ctx, a);
  *pEmx = NULL;
}

void support_emxFree(void **pEmx) { freeRecord(pEmx, releasePlain, NULL); }

void support_emxFreeIn(emlrtCTX ctx, void **pEmx) { freeRecord(pEmx, emlrtFreeMex2018a, ctx); }

void support_emxFreeRecord(void *pEmx) { support_emxFree((void **)pEmx); }

void support_emxBorrow(void *emx, void *data, const int32_T *sizes)
{
  emxArray__common *a = (emxArray__common *)emx;
  for (int32_T i = 0; i < a->numDimensions; i++) {
    a->size[i] = sizes[i];
  }
  a->allocatedSize = support_emxNumel(a);
  a->data = data;
  a->canFreeData = false;
}

mxArray *support_emxHandOver(void *emx)
{
  emxArray__common *a = (emxArray__common *)emx;
  static const int32_T empty[2] = {0, 0};
  mxArray *m = emlrtCreateNumericArray(2, empty, mxDOUBLE_CLASS, mxREAL);
  emlrtMxSetData(m, a->canFreeData ? a->data : NULL);
  int32_T dims[2];
  dims[0] = a->numDimensions > 0 ? a->size[0] : 1;
  dims[1] = a->numDimensions > 1 ? a->size[1] : 1;
  emlrtSetDimensions(m, dims, 2);
  a->canFreeData = false;
  return m;
}
