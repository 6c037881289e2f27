/* A small module that takes the same road as the engines (lifecycle, marshalling,
 * loop frame, streams), so the foundation can be tested through a real load in
 * either host. Entry "probe": 3 inputs (mode, n, v), at most 4 outputs.
 *   mode 0: out1 = first-call set-ups run since load, out2 = sum(v),
 *           out3 = 2*v handed over, out4 = live blocks of the layer
 *   mode 1: a parallel loop of n iterations whose iteration 7 raises
 *           "probe:loop:iterationFailed"; out of a later mode-3 call: the
 *           iterations that completed
 *   mode 2: a loop of n iterations adding 1 per iteration to a count under the
 *           nest lock; out1 = the count
 *   mode 3: out1 = iterations completed by the last mode-1 loop
 *   mode 4: out1 = serial uniform draw; out2 = (rng(v(1)) first)
 *   mode 5: out1 = one draw per thread of a loop with n iterations (n x 1, by
 *           iteration, each thread draws once per iteration from its stream)
 *   mode 6: a loop of n iterations each printing "it %d\n" from its thread
 *   mode 7: raises "probe:serial:failed" after registering two arrays
 *   mode 8: a loop of n iterations, each forking a nested one-iteration loop
 *           that draws, then drawing itself; out1 = the 2n draws in order */
#include <omp.h>

#include <atomic>

#include "arrays.h"
#include "lifecycle.h"
#include "loopframe.h"
#include "marshal.h"
#include "random.h"

emlrtContextInfo emlrtContextGlobal = {true, false, 131466U, NULL, "probe", NULL, false,
                                       {1U, 2U, 3U, 4U}, NULL};
SUPPORT_DEFINE_MODULE_GLOBALS(probe)

static int32_T setupsRun = 0;
static std::atomic<int32_T> completed(0);

extern "C" void probe_initialize(void);
extern "C" void probe_terminate(void);
extern "C" void probe_atexit(void);
static void probe_api(const mxArray *const prhs[], int32_T nlhs, const mxArray *outputs[]);
static void lockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b)
{
  support_lockerFunction(&emlrtLockGlobal, fn, a, b);
}

static void firstCallSetups(emlrtCTX root)
{
  setupsRun++;
  getThreadID_init(root);
  c_eml_rand_mt19937ar_stateful_i(root);
}

static const support_ModuleDesc probe_desc = {
    "probe", 3, 4, SUPPORT_ROOT_R2012B, lockerFunction, probe_atexit, probe_api, false, NULL,
    NULL, firstCallSetups, NULL, false};

extern "C" void probe_initialize(void) { support_initializeExport(&probe_desc, &probe_globals); }
extern "C" void probe_terminate(void) { support_terminateExport(&probe_desc, &probe_globals); }
extern "C" void probe_atexit(void) { support_atexitExport(&probe_desc, &probe_globals); }

extern "C" void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[])
{
  support_mexFunction(&probe_desc, &probe_globals, nlhs, plhs, nrhs, prhs);
}

extern "C" void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131466U, first, second);
}

static void probe_api(const mxArray *const prhs[], int32_T nlhs, const mxArray *outputs[])
{
  emlrtStack st = {NULL, emlrtRootTLSGlobal, NULL};
  emxArray_real_T *v = NULL;
  emxArray_real_T *twice = NULL;
  emlrtHeapReferenceStackEnterFcnR2012b(&st);
  support_emxInit_real_T(&st, &v, 1, true);
  support_emxInit_real_T(&st, &twice, 1, true);
  real_T mode = support_marshalScalar(&st, prhs[0], "mode");
  real_T nd = support_marshalScalar(&st, prhs[1], "n");
  support_marshalVector(&st, prhs[2], "v", v, 150000);
  int32_T n = (int32_T)nd;
  real_T out[4] = {0.0, 0.0, 0.0, 0.0};
  if (mode == 0.0) {
    out[0] = setupsRun;
    for (int32_T i = 0; i < v->size[0]; i++) {
      out[1] += v->data[i];
    }
    twice->size[0] = v->size[0];
    support_emxEnsureCapacity_real_T(twice, 0);
    for (int32_T i = 0; i < v->size[0]; i++) {
      twice->data[i] = 2.0 * v->data[i];
    }
    out[3] = (real_T)emlrtLiveBlockCount();
  } else if (mode == 1.0) {
    completed = 0;
    support_forkLoop(&st, 0, n, support_forkSpec(omp_get_num_procs()), [](emlrtCTX tctx) {
      return [tctx](int32_T i) {
        if (i == 7) {
          emlrtRaiseText(tctx, "probe:loop:iterationFailed", "iteration 7 failed");
        }
        completed++;
      };
    });
  } else if (mode == 2.0) {
    real_T count = 0.0;
    support_forkLoop(&st, 0, n, support_forkSpec(omp_get_num_procs()), [&count](emlrtCTX) {
      struct Worker {
        real_T *shared;
        real_T mine;
        void operator()(int32_T) { mine += 1.0; }
        void done(bool failed)
        {
          omp_set_nest_lock(&probe_nestLockGlobal);
          if (!failed) {
            *shared += mine;
          }
          omp_unset_nest_lock(&probe_nestLockGlobal);
        }
      };
      return Worker{&count, 0.0};
    });
    out[0] = count;
  } else if (mode == 3.0) {
    out[0] = completed;
  } else if (mode == 4.0) {
    if (v->size[0] > 0) {
      rng(v->data[0]);
    }
    out[0] = c_rand();
  } else if (mode == 5.0) {
    twice->size[0] = n;
    support_emxEnsureCapacity_real_T(twice, 0);
    real_T *draws = twice->data;
    support_ForkSpec spec = support_forkSpec(omp_get_num_procs());
    spec.swapStreams = true;
    support_forkLoop(&st, 0, n, spec, [draws](emlrtCTX) {
      return [draws](int32_T i) { draws[i] = c_rand(); };
    });
  } else if (mode == 6.0) {
    support_forkLoop(&st, 0, n, support_forkSpec(omp_get_num_procs()), [](emlrtCTX tctx) {
      return [tctx](int32_T i) { emlrtMexPrintf(tctx, "it %d\n", (int)i); };
    });
  } else if (mode == 8.0) {
    twice->size[0] = 2 * n;
    support_emxEnsureCapacity_real_T(twice, 0);
    real_T *draws = twice->data;
    support_ForkSpec spec = support_forkSpec(omp_get_num_procs());
    spec.swapStreams = true;
    support_forkLoop(&st, 0, n, spec, [draws, spec](emlrtCTX tctx) {
      return [draws, spec, tctx](int32_T i) {
        support_forkLoop(tctx, 0, 1, spec, [draws, i](emlrtCTX) {
          return [draws, i](int32_T) { draws[2 * i] = c_rand(); };
        });
        draws[2 * i + 1] = c_rand();
      };
    });
  } else if (mode == 7.0) {
    twice->size[0] = 100;
    support_emxEnsureCapacity_real_T(twice, 0);
    emlrtRaiseText(&st, "probe:serial:failed", "serial failure after allocating");
  }
  outputs[0] = emlrtCreateDoubleScalar(out[0]);
  if (nlhs >= 2) {
    outputs[1] = emlrtCreateDoubleScalar(out[1]);
  }
  if (nlhs >= 3) {
    outputs[2] = support_emxHandOver(twice);
  }
  if (nlhs >= 4) {
    outputs[3] = emlrtCreateDoubleScalar(out[3]);
  }
  v->canFreeData = false;
  support_emxFree_real_T(&v);
  if ((mode == 5.0 || mode == 8.0) && nlhs >= 1) {
    outputs[0] = support_emxHandOver(twice);
  }
  support_emxFree_real_T(&twice);
  emlrtHeapReferenceStackLeaveFcnR2012b(&st);
}
