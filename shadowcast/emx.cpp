/* Variable-size arrays of shadowcast_mex: records from the host's array allocator,
 * registered on the caller's heap-reference stack before their fields are filled
 * (so an error at any later point frees them), grown through the shared checked
 * routine. Any thread, on the records that thread created. */
#include "emx.h"

#include "arrays.h"

namespace {

/* Releases what a record owns; the pointer becomes null. */
void release(void **pEmx)
{
  emxArray__common *a = static_cast<emxArray__common *>(*pEmx);
  if (a->data != nullptr && a->canFreeData) {
    emlrtFreeMex(a->data);
  }
  emlrtFreeMex(a->size);
  emlrtFreeEmxArray(a);
  *pEmx = nullptr;
}

/* The routine the host runs for a record that an error unwinds: the host has
 * already taken the reference off its stack. */
void releaseOnUnwind(void *pEmx)
{
  if (*static_cast<void **>(pEmx) != nullptr) {
    release(static_cast<void **>(pEmx));
  }
}

void init(const emlrtStack *sp, void **pEmx, int32_T numDimensions, const emlrtRTEInfo *site)
{
  *pEmx = emlrtMallocEmxArray(sizeof(emxArray__common));
  if (*pEmx == nullptr) {
    emlrtHeapAllocationErrorR2012b(site, sp);
  }
  emxArray__common *a = static_cast<emxArray__common *>(*pEmx);
  /* Enough for the unwind routine to read before anything can raise. */
  a->data = nullptr;
  a->size = nullptr;
  emlrtPushHeapReferenceStackEmxArray(sp, true, pEmx, releaseOnUnwind, nullptr, nullptr, nullptr);
  a->numDimensions = numDimensions;
  a->allocatedSize = 0;
  a->canFreeData = true;
  a->size = static_cast<int32_T *>(
      emlrtMallocMex(sizeof(int32_T) * static_cast<size_t>(numDimensions > 0 ? numDimensions : 1)));
  if (a->size == nullptr) {
    emlrtHeapAllocationErrorR2012b(site, sp);
  }
  for (int32_T i = 0; i < numDimensions; i++) {
    a->size[i] = 0;
  }
}

void freeRecord(const emlrtStack *sp, void **pEmx)
{
  if (*pEmx == nullptr) {
    return;
  }
  emlrtRemoveHeapReference(sp, pEmx);
  release(pEmx);
}

} // namespace

extern "C" {

void emxInit_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray, int32_T numDimensions,
                    const emlrtRTEInfo *srcLocation)
{
  init(sp, reinterpret_cast<void **>(pEmxArray), numDimensions, srcLocation);
}

void emxInit_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray,
                    const emlrtRTEInfo *srcLocation)
{
  init(sp, reinterpret_cast<void **>(pEmxArray), 1, srcLocation);
}

void emxEnsureCapacity_real_T(const emlrtStack *sp, emxArray_real_T *emxArray, int32_T oldNumel,
                              const emlrtRTEInfo *srcLocation)
{
  support_emxEnsureCapacityChecked(sp, emxArray, oldNumel, sizeof(real_T), srcLocation);
}

void emxEnsureCapacity_int8_T(const emlrtStack *sp, emxArray_int8_T *emxArray, int32_T oldNumel,
                              const emlrtRTEInfo *srcLocation)
{
  support_emxEnsureCapacityChecked(sp, emxArray, oldNumel, sizeof(int8_T), srcLocation);
}

void emxFree_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray)
{
  freeRecord(sp, reinterpret_cast<void **>(pEmxArray));
}

void emxFree_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray)
{
  freeRecord(sp, reinterpret_cast<void **>(pEmxArray));
}

} // extern "C"
