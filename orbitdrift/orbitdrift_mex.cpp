/* The entry file of orbitdrift_mex: the module globals, the description of the
 * entry "orbitdrift" (30 inputs, at most 16 outputs) that the shared host road
 * runs, and the exports the host calls. Holds no computation of its own. */
#include <omp.h>

#include "engine.h"
#include "lifecycle.h"
#include "random.h"

#define ORBITDRIFT_EXPORT extern "C" __attribute__((visibility("default")))

emlrtContextInfo emlrtContextGlobal = {true,  false, 131466U, NULL, "orbitdrift", NULL, false,
                                       {3141592653U, 589793238U, 462643383U, 2795028841U},
                                       NULL};
SUPPORT_DEFINE_MODULE_GLOBALS(orbitdrift)

ORBITDRIFT_EXPORT void orbitdrift_initialize(void);
ORBITDRIFT_EXPORT void orbitdrift_terminate(void);
ORBITDRIFT_EXPORT void orbitdrift_atexit(void);
ORBITDRIFT_EXPORT void emlrtLockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b);

/* First call after a load: every thread's number, then every thread's stream. */
static void firstCallSetups(emlrtCTX root)
{
  getThreadID_init(root);
  c_eml_rand_mt19937ar_stateful_i(root);
}

static const support_ModuleDesc orbitdrift_desc = {
    "orbitdrift",     30,    16,   SUPPORT_ROOT_R2012B, emlrtLockerFunction, orbitdrift_atexit,
    orbitdrift_initialize, orbitdrift_terminate, orbitdrift_api, false, NULL, NULL,
    firstCallSetups,  NULL,  false};

ORBITDRIFT_EXPORT void orbitdrift_initialize(void)
{
  support_initialize(&orbitdrift_desc, &orbitdrift_globals);
}

ORBITDRIFT_EXPORT void orbitdrift_terminate(void)
{
  support_terminate(&orbitdrift_desc, &orbitdrift_globals);
}

ORBITDRIFT_EXPORT void orbitdrift_atexit(void)
{
  support_atexit(&orbitdrift_desc, &orbitdrift_globals);
}

ORBITDRIFT_EXPORT emlrtCTX emlrtGetRootTLSGlobal(void) { return emlrtRootTLSGlobal; }

ORBITDRIFT_EXPORT void emlrtLockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b)
{
  support_lockerFunction(&emlrtLockGlobal, fn, a, b);
}

ORBITDRIFT_EXPORT void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs,
                                   const mxArray *prhs[])
{
  support_mexFunction(&orbitdrift_desc, &orbitdrift_globals, nlhs, plhs, nrhs, prhs);
}

ORBITDRIFT_EXPORT void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131466U, first, second);
}
