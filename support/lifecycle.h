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
  void (*initializeFn)(void);
  void (*terminateFn)(void);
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
void support_initialize(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
void support_terminate(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
void support_atexit(const support_ModuleDesc *desc, const support_ModuleGlobals *g);
/* The count checks (raise the host errors of the entry). */
void support_checkCounts(const support_ModuleDesc *desc, emlrtCTX ctx, int32_T nlhs,
                         int32_T nrhs);
/* Takes emlrtLockGlobal around the host's callback. */
void support_lockerFunction(omp_lock_t *lock, emlrtLockeeFunction fn, emlrtConstCTX a, void *b);
void support_requiredApiVersion(uint32_T version, uint32_T *first, uint32_T *second);

#ifdef __cplusplus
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
