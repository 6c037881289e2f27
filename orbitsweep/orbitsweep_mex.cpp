/* The entry file of orbitsweep_mex: the module globals, the description of the
 * entry "orbitsweep" (31 inputs, at most 16 outputs) that the shared host road
 * runs, and the exports the host calls. Holds no computation of its own. */
#include <omp.h>

#include "engine.h"
#include "lifecycle.h"
#include "random.h"

#define ORBITSWEEP_EXPORT extern "C" __attribute__((visibility("default")))

emlrtContextInfo emlrtContextGlobal = {true,  false, 131466U, NULL, "orbitsweep", NULL, false,
                                       {2045744189U, 2170104910U, 2743257031U, 4284093946U},
                                       NULL};
SUPPORT_DEFINE_MODULE_GLOBALS(orbitsweep)

ORBITSWEEP_EXPORT void orbitsweep_initialize(void);
ORBITSWEEP_EXPORT void orbitsweep_terminate(void);
ORBITSWEEP_EXPORT void orbitsweep_atexit(void);
ORBITSWEEP_EXPORT void emlrtLockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b);

/* First call after a load: every thread's number, then every thread's stream. */
static void firstCallSetups(emlrtCTX root)
{
  getThreadID_init(root);
  c_eml_rand_mt19937ar_stateful_i(root);
}

static const support_ModuleDesc orbitsweep_desc = {
    "orbitsweep",     31,    16,   SUPPORT_ROOT_R2012B, emlrtLockerFunction, orbitsweep_atexit,
    orbitsweep_initialize, orbitsweep_terminate, orbitsweep_api, false, NULL, NULL,
    firstCallSetups,  NULL,  false};

ORBITSWEEP_EXPORT void orbitsweep_initialize(void)
{
  support_initialize(&orbitsweep_desc, &orbitsweep_globals);
}

ORBITSWEEP_EXPORT void orbitsweep_terminate(void)
{
  support_terminate(&orbitsweep_desc, &orbitsweep_globals);
}

ORBITSWEEP_EXPORT void orbitsweep_atexit(void)
{
  support_atexit(&orbitsweep_desc, &orbitsweep_globals);
}

ORBITSWEEP_EXPORT emlrtCTX emlrtGetRootTLSGlobal(void) { return emlrtRootTLSGlobal; }

ORBITSWEEP_EXPORT void emlrtLockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b)
{
  support_lockerFunction(&emlrtLockGlobal, fn, a, b);
}

ORBITSWEEP_EXPORT void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs,
                                   const mxArray *prhs[])
{
  support_mexFunction(&orbitsweep_desc, &orbitsweep_globals, nlhs, plhs, nrhs, prhs);
}

ORBITSWEEP_EXPORT void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131466U, first, second);
}
