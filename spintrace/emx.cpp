/* spintrace's create / ensure-capacity / free of double arrays, on the module root
 * context. Called by the marshalling and the engine on the calling thread; never
 * from a loop body (the heap-reference stack is the calling thread's). */
#include "emx.h"

#include "arrays.h"

static void freeRegistered(void *pEmxArray) { emxFree_real_T((emxArray_real_T **)pEmxArray); }

void emxInit_real_T(emxArray_real_T **pEmxArray, int32_T numDimensions)
{
  *pEmxArray = (emxArray_real_T *)emlrtMallocEmxArray(sizeof(emxArray_real_T));
  if (*pEmxArray == NULL) {
    emlrtHeapAllocationErrorR2012b(NULL, emlrtRootTLSGlobal);
  }
  /* Registered before the fields are filled: a failure below still frees it. */
  emlrtPushHeapReferenceStackEmxArray(emlrtRootTLSGlobal, false, (void *)pEmxArray,
                                      freeRegistered, NULL, NULL, NULL);
  emxArray_real_T *a = *pEmxArray;
  a->data = NULL;
  a->numDimensions = numDimensions;
  a->allocatedSize = 0;
  a->canFreeData = true;
  a->size = (int32_T *)emlrtMallocMex(sizeof(int32_T) * (size_t)(numDimensions > 0 ? numDimensions : 1));
  if (a->size == NULL) {
    emlrtHeapAllocationErrorR2012b(NULL, emlrtRootTLSGlobal);
  }
  for (int32_T i = 0; i < numDimensions; i++) {
    a->size[i] = 0;
  }
}

void emxEnsureCapacity_real_T(emxArray_real_T *emxArray, int32_T oldNumel)
{
  support_emxEnsureCapacity(emxArray, oldNumel, sizeof(real_T));
}

void emxFree_real_T(emxArray_real_T **pEmxArray)
{
  emxArray_real_T *a = *pEmxArray;
  if (a == NULL) {
    return;
  }
  if (a->data != NULL && a->canFreeData) {
    emlrtFreeMex(a->data);
  }
  if (a->size != NULL) {
    emlrtFreeMex(a->size);
  }
  emlrtRemoveHeapReference(emlrtRootTLSGlobal, (void *)pEmxArray);
  emlrtFreeEmxArray(a);
  *pEmxArray = NULL;
}
