/* The road of one host call through a module (at-exit registration, locks,
 * initialize with the first-call set-ups, the catch site, the argument-count
 * checks, marshalling, hand-over of the outputs, terminate) and the lifecycle
 * functions behind each module's exported _initialize, _terminate and _atexit.
 * Runs on the host's calling thread only. */
#ifndef SUPPORT_LIFECYCLE_H
#define SUPPORT_LIFECYCLE_H

#include <omp.h>

#include "emlrt.h"

/* The module globals of one module. */
typedef struct support_ModuleGlobals {
  emlrtCTX *root;                 /* the module's emlrtRootTLSGlobal */
  emlrtContextInfo *contextInfo;  /* the module's emlrtContextGlobal */
  omp_lock_t *lock;               /* emlrtLockGlobal */
  omp_nest_lock_t *nestLock;      /* the module's nest lock */
  emlrtJmpBuf *jb;                /* emlrtJBEnviron */
} support_ModuleGlobals;

typedef enum {
  SUPPORT_ROOT_R2012B = 0, /* emlrtCreateRootTLS */
  SUPPORT_ROOT_R2021A,
  SUPPORT_ROOT_R2022A
} support_RootFlavour;

typedef struct support_ModuleDesc {
  const char *entryName;
  int32_T numInputs;
  int32_T maxOutputs;
  support_RootFlavour rootFlavour;
  emlrtLockerFunctionType locker; /* the module's emlrtLockerFunction */
  void (*atexitFn)(void);
  /* Marshalling: converts prhs, calls the entry, fills `outputs` (at least the
   * first). */
  void (*api)(const mxArray *const prhs[], int32_T nlhs, const mxArray *outputs[]);
  /* Outputs handed back for nlhs: max(nlhs, 1), or always 1. */
  boolean_T alwaysOneOutput;
  /* When set, replaces the count checks, marshalling and return of the outputs
   * (the projected-area module keeps them in a function of its own). */
  void (*separateMexFunction)(int32_T nlhs, mxArray *plhs[], int32_T nrhs,
                              const mxArray *prhs[]);
  /* Run before the locks are created (the projected-area module loads the
   * OpenMP support library here). */
  void (*beforeLocks)(void);
  /* The first-call set-ups, run by initialize when the host answers first-time. */
  void (*firstCallSetups)(emlrtCTX root);
  /* Run by initialize after the root context exists and the break-flag address
   * is fetched (which initialize does for every module). */
  void (*afterRootCreated)(void);
  /* Extra step of the at-exit function (emlrtExitTimeCleanup). */
  boolean_T exitTimeCleanup;
} support_ModuleDesc;

#ifdef __cplusplus
extern "C" {
#endif

void support_mexFunction(const support_ModuleDesc *desc, const support_ModuleGlobals *g,
                         int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[]);
/* The lifecycle steps as mexFunction runs them: they raise. */
void support_initialize(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
void support_terminate(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
void support_atexit(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
/* The same behind the module's exported _initialize, _terminate and _atexit,
 * which the host may call on its own: in the export frame below. A failed
 * initialize or at-exit leaves no root context behind; initialize and terminate
 * report their error through the host, at-exit (run while the host unloads the
 * module, where it cannot take an error) drops it. */
void support_initializeExport(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
void support_terminateExport(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
void support_atexitExport(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
/* The end of a failed export: with `report`, reports the pending error through
 * the host (mexErrMsgIdAndTxt, which does not return); else drops it. */
void support_exportFailed(boolean_T report);
/* The count checks (raise the host errors of the entry). */
void support_checkCounts(const support_ModuleDesc *desc, emlrtCTX ctx, int32_T nlhs,
                         int32_T nrhs);
/* Takes emlrtLockGlobal around the host's callback (released also when the
 * callback throws, whose exception is the host's to carry on). */
void support_lockerFunction(omp_lock_t *lock, emlrtLockeeFunction fn, emlrtConstCTX a, void *b);
void support_requiredApiVersion(uint32_T version, uint32_T *first, uint32_T *second);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
/* Called in a catch handler at mexFunction or an export frame: records an
 * exception that came through the module's functions and is not a host error as
 * the host error it stands for; their registrations are dropped, not run (run-time
 * layer). */
void support_recordEscapedError(emlrtCTX ctx);

/* The frame of every export the host may call on its own, outside mexFunction
 * (the lifecycle functions, the array routines, the entry function, the
 * properties record): the pending error slot starts empty, so an error left by
 * an earlier failure is never taken for this one, and no exception leaves `body`.
 * False when it raised; the error is then pending, for the export to release
 * what it made and end with support_exportFailed. */
template <class F>
bool support_exportTry(F body)
{
  emlrtClearPendingError();
  try {
    body();
    return true;
  } catch (const emlrtRunTimeUnwind &) {
  } catch (...) {
    support_recordEscapedError(NULL);
  }
  return false;
}

/* The frame with nothing to release on failure: the error is reported through
 * the host (`report`, for exports with no result to carry it) or dropped, and the
 * export returns its failure as its result. */
template <class F>
bool support_exportFrame(boolean_T report, F body)
{
  if (support_exportTry(body)) {
    return true;
  }
  support_exportFailed(report);
  return false;
}

/* The exported entry function, for a host that calls it on its own (on the root
 * context of an initialized module): the module's locks are made around the
 * call as mexFunction makes them, and an error is reported through the host
 * after they are destroyed. */
template <class F>
void support_entryExport(const support_ModuleGlobals *g, F body)
{
  omp_init_lock(g->lock);
  omp_init_nest_lock(g->nestLock);
  const bool ok = support_exportTry(body);
  omp_destroy_lock(g->lock);
  omp_destroy_nest_lock(g->nestLock);
  if (!ok) {
    support_exportFailed(true);
  }
}
#endif

/* Defines the globals, lifecycle exports, emlrtLockerFunction and mexFunction of a
 * module. `entry` is the entry name; the module supplies <entry>_desc. */
#define SUPPORT_DEFINE_MODULE_GLOBALS(entry)                                               \
  emlrtCTX emlrtRootTLSGlobal = NULL;                                                      \
  omp_lock_t emlrtLockGlobal;                                                              \
  omp_nest_lock_t entry##_nestLockGlobal;                                                  \
  emlrtJmpBuf emlrtJBEnviron;                                                              \
  static const support_ModuleGlobals entry##_globals = {                                   \
      &emlrtRootTLSGlobal, &emlrtContextGlobal, &emlrtLockGlobal, &entry##_nestLockGlobal,  \
      &emlrtJBEnviron};

#endif
