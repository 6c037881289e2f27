/* The road of one host call and the lifecycle functions of a module. Calling thread
 * only; the globals are the module's own and unprotected, as the host calls a
 * module from one thread at a time. */
#include "lifecycle.h"

#include <stddef.h>

#include "breakpoll.h"
#include "loopframe.h"

static void createRoot(const support_ModuleDesc *desc, const support_ModuleGlobals *g,
                       emlrtLockerFunctionType locker)
{
  switch (desc->rootFlavour) {
  case SUPPORT_ROOT_R2021A:
    emlrtCreateRootTLSR2021a(g->root, g->contextInfo, locker, omp_get_num_procs(), NULL);
    break;
  case SUPPORT_ROOT_R2022A:
    emlrtCreateRootTLSR2022a(g->root, g->contextInfo, locker, omp_get_num_procs(), NULL,
                             "windows-1252", true);
    break;
  default:
    emlrtCreateRootTLS(g->root, g->contextInfo, locker, omp_get_num_procs());
    break;
  }
}

/* For a module that exports no locker of its own: calls straight through. */
static void defaultLocker(emlrtLockeeFunction fn, emlrtConstCTX a, void *b) { fn(a, b); }

void support_initialize(const support_ModuleDesc *desc, const support_ModuleGlobals *g)
{
  createRoot(desc, g, desc->locker != NULL ? desc->locker : defaultLocker);
  /* Every module's loops stop on a break request: the address is fetched on every
   * call, as the host may move it between calls. */
  support_fetchBreakFlag();
  if (desc->afterRootCreated != NULL) {
    desc->afterRootCreated();
  }
  emlrtStack st = {NULL, *g->root, NULL};
  emlrtClearAllocCountR2012b(&st, false, 0U, NULL);
  emlrtEnterRtStackR2012b(&st);
  if (emlrtFirstTimeR2012b(*g->root)) {
    if (desc->firstCallSetups != NULL) {
      try {
        desc->firstCallSetups(*g->root);
      } catch (...) {
        /* Set-ups cut short (out of memory) run again, whole, on the next call:
         * the persistent state must not stay half made. */
        g->contextInfo->bFirstTime = true;
        throw;
      }
    }
  }
}

void support_terminate(const support_ModuleDesc *desc, const support_ModuleGlobals *g)
{
  (void)desc;
  if (*g->root == NULL) {
    return;
  }
  emlrtLeaveRtStackR2012b(*g->root);
  emlrtDestroyRootTLS(g->root);
}

void support_atexit(const support_ModuleDesc *desc, const support_ModuleGlobals *g)
{
  createRoot(desc, g, desc->locker != NULL ? desc->locker : defaultLocker);
  emlrtEnterRtStackR2012b(*g->root);
  emlrtLeaveRtStackR2012b(*g->root);
  emlrtDestroyRootTLS(g->root);
  if (desc->exitTimeCleanup) {
    emlrtExitTimeCleanup(g->contextInfo);
  }
}

void support_checkCounts(const support_ModuleDesc *desc, emlrtCTX ctx, int32_T nlhs, int32_T nrhs)
{
  const char *name = desc->entryName;
  int32_T len = 0;
  while (name[len] != '\0') {
    len++;
  }
  if (nrhs != desc->numInputs) {
    emlrtErrMsgIdAndTxt(ctx, "EMLRT:runTime:WrongNumberOfInputs", 5, EMLRT_ARG_INT32,
                        desc->numInputs, EMLRT_ARG_TEXT, len, name);
  }
  if (nlhs > desc->maxOutputs) {
    emlrtErrMsgIdAndTxt(ctx, "EMLRT:runTime:TooManyOutputArguments", 3, EMLRT_ARG_TEXT, len,
                        name);
  }
}

/* The root context a failed call or export made and left: released, so the next
 * call starts clean. */
static void releaseRoot(const support_ModuleGlobals *g)
{
  if (*g->root != NULL) {
    emlrtLeaveRtStackR2012b(*g->root);
    emlrtDestroyRootTLS(g->root);
  }
}

void support_mexFunction(const support_ModuleDesc *desc, const support_ModuleGlobals *g,
                         int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[])
{
  /* An error left pending by an export that failed outside a call (nothing
   * reported it) must not stand in for this call's own. */
  emlrtClearPendingError();
  mexAtExit(desc->atexitFn);
  if (desc->beforeLocks != NULL) {
    desc->beforeLocks();
  }
  omp_init_lock(g->lock);
  omp_init_nest_lock(g->nestLock);
  emlrtStack st = {NULL, NULL, NULL};
  bool failed = false;
  try {
    /* An error of the first-call set-ups is caught here too, not only those of
     * the call proper. */
    support_initialize(desc, g);
    st.tls = *g->root;
    emlrtSetJmpBuf(&st, g->jb);
    if (desc->separateMexFunction != NULL) {
      desc->separateMexFunction(nlhs, plhs, nrhs, prhs);
    } else {
      const mxArray *outputs[16] = {NULL};
      support_checkCounts(desc, *g->root, nlhs, nrhs);
      desc->api(prhs, nlhs, outputs);
      int32_T n = desc->alwaysOneOutput ? 1 : (nlhs > 1 ? nlhs : 1);
      emlrtReturnArrays(n, plhs, outputs);
    }
    support_terminate(desc, g);
  } catch (const emlrtRunTimeUnwind &) {
    failed = true;
  } catch (...) {
    /* No exception leaves mexFunction: one that is not a host error (the run-time
     * layer converts those of the host's own calls where they arise) becomes a
     * host error, reported below like the others. */
    failed = true;
    st.tls = *g->root;
    emlrtSetJmpBuf(&st, g->jb);
    support_recordEscapedError(&st);
  }
  if (failed) {
    omp_destroy_lock(g->lock);
    omp_destroy_nest_lock(g->nestLock);
    /* The error path skips terminate; the root context is still released so a
     * failed call leaves nothing behind and the next call starts clean. */
    releaseRoot(g);
    emlrtReportParallelRunTimeError(&st);
    return;
  }
  omp_destroy_lock(g->lock);
  omp_destroy_nest_lock(g->nestLock);
}

void support_exportFailed(boolean_T report)
{
  if (report) {
    emlrtStack st = {NULL, NULL, NULL};
    emlrtReportParallelRunTimeError(&st);
  }
  emlrtClearPendingError();
}

void support_initializeExport(const support_ModuleDesc *desc, const support_ModuleGlobals *g)
{
  if (!support_exportTry([&] { support_initialize(desc, g); })) {
    releaseRoot(g);
    support_exportFailed(true);
  }
}

void support_terminateExport(const support_ModuleDesc *desc, const support_ModuleGlobals *g)
{
  support_exportFrame(true, [&] { support_terminate(desc, g); });
}

void support_atexitExport(const support_ModuleDesc *desc, const support_ModuleGlobals *g)
{
  if (!support_exportTry([&] { support_atexit(desc, g); })) {
    releaseRoot(g);
    support_exportFailed(false);
  }
}

void support_lockerFunction(omp_lock_t *lock, emlrtLockeeFunction fn, emlrtConstCTX a, void *b)
{
  omp_set_lock(lock);
  try {
    fn(a, b);
  } catch (...) {
    /* The host's own callback failed: its error is the host's to carry on, but
     * the lock must not stay taken. */
    omp_unset_lock(lock);
    throw;
  }
  omp_unset_lock(lock);
}

void support_requiredApiVersion(uint32_T version, uint32_T *first, uint32_T *second)
{
  *first = version;
  *second = 134217728U;
}
