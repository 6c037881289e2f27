/* The variable-size array routines orbitdrift_mex exports, under the module's own
 * names and argument lists: some create, grow and free on the caller's stack
 * context, the others on the module root context, and every release goes through
 * the host's context-taking free. Thin forwards to the shared support routines. */
#include "emx_exports.h"
#include "emxtypes.h"

// C linkage keeps the names unmangled and default visibility keeps them exported even when the
// build hides symbols. It also rules out overloads, so variants that differ only in their
// arguments need names of their own.
#define ORBITDRIFT_EXPORT extern "C" __attribute__((visibility("default")))

// Read at the moment of each call rather than cached, so the routines without a context argument
// use whatever root context the global holds then.
extern emlrtCTX emlrtRootTLSGlobal;

ORBITDRIFT_EXPORT void emxFree_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray);
ORBITDRIFT_EXPORT void emxFree_boolean_T(const emlrtStack *sp, emxArray_boolean_T **pEmxArray);
ORBITDRIFT_EXPORT void emxFree_int32_T(const emlrtStack *sp, emxArray_int32_T **pEmxArray);
ORBITDRIFT_EXPORT void emxFree_creal_T(emxArray_creal_T **pEmxArray);

ORBITDRIFT_EXPORT void emxFree_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFreeIn(sp, (void **)pEmxArray); });
}
ORBITDRIFT_EXPORT void emxFree_boolean_T(const emlrtStack *sp, emxArray_boolean_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFreeIn(sp, (void **)pEmxArray); });
}
ORBITDRIFT_EXPORT void emxFree_int32_T(const emlrtStack *sp, emxArray_int32_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFreeIn(sp, (void **)pEmxArray); });
}
ORBITDRIFT_EXPORT void emxFree_creal_T(emxArray_creal_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFreeIn(emlrtRootTLSGlobal, (void **)pEmxArray); });
}

/* The free routines in the form the heap-reference stack calls them; a release
 * from the stack has no caller's context and uses the root context. */
static void freeRealRef(void *p) { support_emxFreeIn(emlrtRootTLSGlobal, (void **)p); }
static void freeBooleanRef(void *p) { support_emxFreeIn(emlrtRootTLSGlobal, (void **)p); }
static void freeInt32Ref(void *p) { support_emxFreeIn(emlrtRootTLSGlobal, (void **)p); }
static void freeCrealRef(void *p) { support_emxFreeIn(emlrtRootTLSGlobal, (void **)p); }

#define ORBITDRIFT_ENSURE_STACK(fname, Type, Elem)                                                 \
  ORBITDRIFT_EXPORT void fname(const emlrtStack *sp, Type *emxArray, int32_T oldNumel)             \
  {                                                                                                \
    support_exportFrame(                                                                           \
        true, [&] { support_emxEnsureCapacityIn(sp, emxArray, oldNumel, sizeof(Elem)); });         \
  }
#define ORBITDRIFT_ENSURE_ROOT(fname, Type, Elem)                                                  \
  ORBITDRIFT_EXPORT void fname(Type *emxArray, int32_T oldNumel)                                   \
  {                                                                                                \
    support_exportFrame(true, [&] {                                                                \
      support_emxEnsureCapacityIn(emlrtRootTLSGlobal, emxArray, oldNumel, sizeof(Elem));           \
    });                                                                                            \
  }

/* Registration, when asked for, names the free routine of the same element type. */
SUPPORT_EMX_INIT_ON_STACK(emxInit_real_T, emxArray_real_T, freeRealRef)
SUPPORT_EMX_INIT_ON_STACK(emxInit_real_T1, emxArray_real_T, freeRealRef)
SUPPORT_EMX_INIT_ON_STACK(emxInit_boolean_T, emxArray_boolean_T, freeBooleanRef)
SUPPORT_EMX_INIT_ON_STACK(emxInit_int32_T1, emxArray_int32_T, freeInt32Ref)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_boolean_T1, emxArray_boolean_T, freeBooleanRef)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_int32_T, emxArray_int32_T, freeInt32Ref)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_creal_T, emxArray_creal_T, freeCrealRef)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_creal_T1, emxArray_creal_T, freeCrealRef)

ORBITDRIFT_ENSURE_STACK(emxEnsureCapacity_real_T, emxArray_real_T, real_T)
ORBITDRIFT_ENSURE_STACK(emxEnsureCapacity_real_T1, emxArray_real_T, real_T)
ORBITDRIFT_ENSURE_STACK(emxEnsureCapacity_boolean_T, emxArray_boolean_T, boolean_T)
ORBITDRIFT_ENSURE_STACK(emxEnsureCapacity_int32_T, emxArray_int32_T, int32_T)
ORBITDRIFT_ENSURE_ROOT(emxEnsureCapacity_boolean_T1, emxArray_boolean_T, boolean_T)
ORBITDRIFT_ENSURE_ROOT(emxEnsureCapacity_int32_T1, emxArray_int32_T, int32_T)
ORBITDRIFT_ENSURE_ROOT(emxEnsureCapacity_creal_T, emxArray_creal_T, creal_T)
ORBITDRIFT_ENSURE_ROOT(emxEnsureCapacity_creal_T1, emxArray_creal_T, creal_T)
