/* Entry file of shadowcast_mex: the module globals, the lifecycle exports, the
 * description of this module's road through a call, mexFunction and
 * mexfilerequiredapiversion. Runs on the host's calling thread only. */
#include <omp.h>

#include "emlrt.h"
#include "lifecycle.h"
#include "nonfinite.h"
#include "random.h"
#include "shadowcast.h"
#include "shadowcast_api.h"

emlrtContextInfo emlrtContextGlobal = {true, false, 131611U, NULL, "shadowcast", NULL, false,
                                       {2045744189U, 2170104910U, 2743257031U, 4284093946U},
                                       NULL};
SUPPORT_DEFINE_MODULE_GLOBALS(shadowcast)

extern "C" void shadowcast_initialize(void);
extern "C" void shadowcast_terminate(void);
extern "C" void shadowcast_atexit(void);

static void emlrtLockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b)
{
  support_lockerFunction(&emlrtLockGlobal, fn, a, b);
}

static void firstCallSetups(emlrtCTX root)
{
  mex_InitInfAndNan();
  getThreadID_init(root);
  c_eml_rand_mt19937ar_stateful_i(root);
}

/* The host's OpenMP support library is loaded before the locks are made. On
 * Linux the GNU OpenMP runtime is an ordinary shared-library dependency of the
 * module, already mapped when the module is; loading it by name again only keeps
 * it mapped for the life of the process. The result is not tested. */
static void loadOpenMPLibrary(void) { (void)emlrtLoadLibrary("libgomp.so.1"); }

extern const support_ModuleDesc shadowcast_desc;
const support_ModuleDesc shadowcast_desc = {
    "shadowcast",          10,
    1,                     SUPPORT_ROOT_R2021A,
    emlrtLockerFunction,   shadowcast_atexit,
    shadowcast_initialize, shadowcast_terminate,
    NULL,                  true,
    shadowcast_mexFunction, loadOpenMPLibrary,
    firstCallSetups,       NULL,
    true};

extern "C" void shadowcast_initialize(void)
{
  support_initialize(&shadowcast_desc, &shadowcast_globals);
}

extern "C" void shadowcast_terminate(void)
{
  support_terminate(&shadowcast_desc, &shadowcast_globals);
}

extern "C" void shadowcast_atexit(void) { support_atexit(&shadowcast_desc, &shadowcast_globals); }

extern "C" void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[])
{
  support_mexFunction(&shadowcast_desc, &shadowcast_globals, nlhs, plhs, nrhs, prhs);
}

extern "C" void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131611U, first, second);
}
