/* The variable-size array routines orbitsweep_mex exports, under the module's own
 * names and argument lists (some create on the caller's stack context, some on
 * the module root context). Thin forwards to the shared support routines. */
#include "emx_exports.h"
#include "emxtypes.h"

// Gives the host C-linkage names for creating, growing and freeing variable-size arrays, with one
// typed name per element type over untyped support routines. The element type survives only in the
// pointer casts and, for growth, in the element size. An array is initialised first, then has its
// size fields set and its capacity ensured, and is freed last.
#define ORBITSWEEP_EXPORT extern "C" __attribute__((visibility("default")))

// Read afresh at each call of a root-context initialiser, so it must already hold the module's
// root context when one of them runs.
extern emlrtCTX emlrtRootTLSGlobal;

ORBITSWEEP_EXPORT void emxFree_real_T(emxArray_real_T **pEmxArray);
ORBITSWEEP_EXPORT void emxFree_boolean_T(emxArray_boolean_T **pEmxArray);
ORBITSWEEP_EXPORT void emxFree_int32_T(emxArray_int32_T **pEmxArray);
ORBITSWEEP_EXPORT void emxFree_creal_T(emxArray_creal_T **pEmxArray);

/* One free behaviour for every element type. */
ORBITSWEEP_EXPORT void emxFree_real_T(emxArray_real_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFree((void **)pEmxArray); });
}
ORBITSWEEP_EXPORT void emxFree_boolean_T(emxArray_boolean_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFree((void **)pEmxArray); });
}
ORBITSWEEP_EXPORT void emxFree_int32_T(emxArray_int32_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFree((void **)pEmxArray); });
}
ORBITSWEEP_EXPORT void emxFree_creal_T(emxArray_creal_T **pEmxArray)
{
  support_exportFrame(true, [&] { support_emxFree((void **)pEmxArray); });
}

#define ORBITSWEEP_ENSURE(fname, Type, Elem)                                                       \
  ORBITSWEEP_EXPORT void fname(Type *emxArray, int32_T oldNumel)                                   \
  {                                                                                                \
    support_exportFrame(true,                                                                      \
                        [&] { support_emxEnsureCapacity(emxArray, oldNumel, sizeof(Elem)); });     \
  }

/* Registration, when asked for, names the routine the host runs on unwind (the
 * one behaviour of free, for every element type). */
SUPPORT_EMX_INIT_ON_STACK(emxInit_real_T, emxArray_real_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_STACK(emxInit_real_T1, emxArray_real_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_STACK(emxInit_boolean_T, emxArray_boolean_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_boolean_T1, emxArray_boolean_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_creal_T, emxArray_creal_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_creal_T1, emxArray_creal_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_int32_T, emxArray_int32_T, support_emxFreeRecord)
SUPPORT_EMX_INIT_ON_ROOT(emxInit_int32_T1, emxArray_int32_T, support_emxFreeRecord)

ORBITSWEEP_ENSURE(emxEnsureCapacity_real_T, emxArray_real_T, real_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_real_T1, emxArray_real_T, real_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_boolean_T, emxArray_boolean_T, boolean_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_boolean_T1, emxArray_boolean_T, boolean_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_int32_T, emxArray_int32_T, int32_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_int32_T1, emxArray_int32_T, int32_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_creal_T, emxArray_creal_T, creal_T)
ORBITSWEEP_ENSURE(emxEnsureCapacity_creal_T1, emxArray_creal_T, creal_T)
