/* Variable-size array routines of every module, in each module's flavour.
 * Called from serial code and from parallel loop bodies (on records the calling
 * thread owns). */
#include "arrays.h"

#include <string.h>

const support_EmxFlavour support_emxBlockFlavour = {false, false, false, false};

int32_T support_emxNumel(const void *emx)
{
  const emxArray__common *a = (const emxArray__common *)emx;
  /* int32 product as the records define it; unsigned arithmetic keeps a wrapping
   * product defined. Growing checks the product instead. */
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

static void releaseBlock(const support_EmxFlavour *f, emlrtCTX ctx, void *p)
{
  if (f->releaseWithContext) {
    emlrtFreeMex2018a(ctx, p);
  } else {
    emlrtFreeMex(p);
  }
}

static void releaseRecord(const support_EmxFlavour *f, emlrtCTX ctx, void *a)
{
  if (f->emxRecordCalls) {
    emlrtFreeEmxArray(a);
  } else {
    releaseBlock(f, ctx, a);
  }
}

void support_emxCreate(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx,
                       int32_T numDimensions, emlrtFreeFunction unwindFn,
                       const emlrtRTEInfo *site)
{
  emxArray__common *a = (emxArray__common *)(f->emxRecordCalls
                                                  ? emlrtMallocEmxArray(sizeof(emxArray__common))
                                                  : emlrtMallocMex(sizeof(emxArray__common)));
  *pEmx = a;
  if (a == NULL) {
    emlrtHeapAllocationErrorR2012b(site, ctx);
  }
  /* Enough for the free routine before the record is registered and before
   * anything can raise. */
  a->data = NULL;
  a->size = NULL;
  a->allocatedSize = 0;
  a->numDimensions = numDimensions;
  a->canFreeData = true;
  if (unwindFn != NULL) {
    try {
      if (f->emxRegistration) {
        emlrtPushHeapReferenceStackEmxArray(ctx, f->onRoot, (void *)pEmx, unwindFn, NULL, NULL,
                                            NULL);
      } else {
        emlrtPushHeapReferenceStackR2012b(ctx, (void *)pEmx, unwindFn);
      }
    } catch (...) {
      /* Not registered (the host's table is full): nobody else frees it. */
      releaseRecord(f, ctx, a);
      *pEmx = NULL;
      throw;
    }
  }
  a->size = (int32_T *)emlrtMallocMex(sizeof(int32_T) * (size_t)(numDimensions > 0 ? numDimensions : 1));
  if (a->size == NULL) {
    if (unwindFn == NULL) {
      releaseRecord(f, ctx, a);
      *pEmx = NULL;
    }
    emlrtHeapAllocationErrorR2012b(site, ctx);
  }
  for (int32_T i = 0; i < numDimensions; i++) {
    a->size[i] = 0;
  }
}

static void grow(const support_EmxFlavour *f, emlrtCTX ctx, void *emx, int32_T oldNumel,
                 size_t elementSize, const emlrtRTEInfo *site);

void support_emxGrow(emlrtCTX ctx, void *emx, int32_T oldNumel, size_t elementSize,
                     const emlrtRTEInfo *site)
{
  grow(&support_emxBlockFlavour, ctx, emx, oldNumel, elementSize, site);
}

static void grow(const support_EmxFlavour *f, emlrtCTX ctx, void *emx, int32_T oldNumel,
                 size_t elementSize, const emlrtRTEInfo *site)
{
  emxArray__common *a = (emxArray__common *)emx;
  if (oldNumel < 0) {
    oldNumel = 0;
  }
  /* A count beyond int32 is the host's size error, not a wrapped product that
   * would make the block too small for the elements written next. */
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
  if (a->data != NULL) {
    memcpy(block, a->data, elementSize * (size_t)oldNumel);
    if (a->canFreeData) {
      releaseBlock(f, ctx, a->data);
    }
  }
  a->data = block;
  a->allocatedSize = c;
  a->canFreeData = true;
}

static void release(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx, bool unregister)
{
  emxArray__common *a = (emxArray__common *)*pEmx;
  if (a == NULL) {
    return;
  }
  if (a->data != NULL && a->canFreeData) {
    releaseBlock(f, ctx, a->data);
  }
  if (a->size != NULL) {
    releaseBlock(f, ctx, a->size);
  }
  if (unregister) {
    /* No registration may outlive the record: an error later in the call would
     * have the host free it again through a pointer that may be gone. */
    emlrtRemoveHeapReference(ctx, (void *)pEmx);
  }
  releaseRecord(f, ctx, a);
  *pEmx = NULL;
}

void support_emxRelease(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx)
{
  release(f, ctx, pEmx, true);
}

void support_emxReleaseOnUnwind(const support_EmxFlavour *f, emlrtCTX ctx, void **pEmx)
{
  release(f, ctx, pEmx, false);
}

void support_emxInit(emlrtCTX ctx, void **pEmx, int32_T numDimensions, emlrtFreeFunction fn)
{
  support_emxCreate(&support_emxBlockFlavour, ctx, pEmx, numDimensions, fn, NULL);
}

void support_emxEnsureCapacity(void *emx, int32_T oldNumel, size_t elementSize)
{
  support_emxGrow(NULL, emx, oldNumel, elementSize, NULL);
}

void support_emxFree(void **pEmx) { support_emxRelease(&support_emxBlockFlavour, NULL, pEmx); }

/* The block flavour releasing through emlrtFreeMex2018a on the context (the
 * moving-atom module's routines). */
static const support_EmxFlavour kBlockWithContext = {false, false, false, true};

void support_emxEnsureCapacityIn(emlrtCTX ctx, void *emx, int32_T oldNumel, size_t elementSize)
{
  grow(&kBlockWithContext, ctx, emx, oldNumel, elementSize, NULL);
}

void support_emxFreeIn(emlrtCTX ctx, void **pEmx) { support_emxRelease(&kBlockWithContext, ctx, pEmx); }

void support_emxFreeRecord(void *pEmx)
{
  support_emxReleaseOnUnwind(&support_emxBlockFlavour, NULL, (void **)pEmx);
}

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
  int32_T dims[2];
  dims[0] = a->numDimensions > 0 ? a->size[0] : 1;
  dims[1] = a->numDimensions > 1 ? a->size[1] : 1;
  const int32_T n = support_emxNumel(a);
  const bool owned = a->canFreeData;
  void *block = owned ? a->data : NULL;
  if (!owned && a->data != NULL && n > 0) {
    /* The block is not the record's to give (a borrowed input): the host gets
     * a copy, the owner keeps its block. */
    block = emlrtCallocMex((size_t)n, sizeof(real_T));
    if (block == NULL) {
      emlrtHeapAllocationErrorR2012b(NULL, NULL);
    }
    memcpy(block, a->data, sizeof(real_T) * (size_t)n);
  }
  mxArray *m = NULL;
  bool handed = false;
  try {
    m = emlrtCreateNumericArray(2, empty, mxDOUBLE_CLASS, mxREAL);
    emlrtMxSetData(m, block);
    handed = true;
    if (owned) {
      /* The host owns the block from here: the record gives it up at once, so
       * that an error setting the dimensions (the host allocates there) does not
       * have the record's release free it a second time. */
      a->canFreeData = false;
      a->data = NULL;
      a->allocatedSize = 0;
    }
    emlrtSetDimensions(m, dims, 2);
  } catch (...) {
    /* Until the host array holds it, the copy belongs to nobody else; an owned
     * block not yet handed over is still the record's, released with it. The
     * unfinished host array goes, with the block it holds. */
    if (!handed && !owned) {
      emlrtFreeMex(block);
    }
    emlrtDestroyCreatedArray(m);
    throw;
  }
  return m;
}
