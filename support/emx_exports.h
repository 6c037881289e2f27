/* The exported create routines of the two trajectory-engine modules, which share
 * their argument lists: on the caller's stack context, or on the module root
 * context, registered with `freeFn` when the caller asks. Expanded by the thin
 * per-module array files; each runs in the export frame (an error is reported
 * through the host). Calling thread only. */
#ifndef SUPPORT_EMX_EXPORTS_H
#define SUPPORT_EMX_EXPORTS_H

#include "arrays.h"
#include "lifecycle.h"

#define SUPPORT_EMX_INIT_ON_STACK(fname, Type, freeFn)                                             \
  extern "C" __attribute__((visibility("default"))) void fname(                                   \
      const emlrtStack *sp, Type **pEmxArray, int32_T numDimensions, boolean_T doPush)             \
  {                                                                                                \
    support_exportFrame(true, [&] {                                                                \
      support_emxInit(sp, (void **)pEmxArray, numDimensions,                                       \
                      doPush ? freeFn : (emlrtFreeFunction)NULL);                                  \
    });                                                                                            \
  }
#define SUPPORT_EMX_INIT_ON_ROOT(fname, Type, freeFn)                                              \
  extern "C" __attribute__((visibility("default"))) void fname(Type **pEmxArray,                  \
                                                               int32_T numDimensions,              \
                                                               boolean_T doPush)                   \
  {                                                                                                \
    support_exportFrame(true, [&] {                                                                \
      support_emxInit(emlrtRootTLSGlobal, (void **)pEmxArray, numDimensions,                       \
                      doPush ? freeFn : (emlrtFreeFunction)NULL);                                  \
    });                                                                                            \
  }

#endif
