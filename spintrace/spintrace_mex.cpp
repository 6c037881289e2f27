/* The thin entry of spintrace_mex: module globals, the context record, the
 * lifecycle exports and the first-call set-ups; everything else is in the core.
 * Runs on the host's calling thread only. */
#include <omp.h>

#include "lifecycle.h"
#include "nonfinite.h"
#include "spintrace.h"
#include "stream.h"

// The number 131626U is also passed in mexfilerequiredapiversion below; change the two together.
emlrtContextInfo emlrtContextGlobal = {true,  false, 131626U, NULL, "spintrace", NULL,
                                       false, {2045744189U, 2170104910U, 2743257031U, 4284093946U},
                                       NULL};
SUPPORT_DEFINE_MODULE_GLOBALS(spintrace)

extern "C" {
// Declared ahead because spintrace_desc stores their addresses, while their definitions in turn
// need spintrace_desc.
void spintrace_initialize(void);
void spintrace_terminate(void);
void spintrace_atexit(void);
}

// Binds this module's own emlrtLockGlobal, since the callback signature has no parameter for a
// lock.
static void lockerFunction(emlrtLockeeFunction fn, emlrtConstCTX a, void *b)
{
  support_lockerFunction(&emlrtLockGlobal, fn, a, b);
}

static void firstCallSetups(emlrtCTX root)
{
  (void)root;
  mex_InitInfAndNan();
  openFileTable_init();
  // Must precede any draw: an all-zero twister state yields only zeros. The empty argument list
  // selects the module stream, not the per-thread overload.
  c_eml_rand_mt19937ar_stateful_i();
}

// Slot 0 is passed on whatever nlhs says, so outputs needs room for one element even when no
// result is requested.
static void api(const mxArray *const prhs[], int32_T nlhs, const mxArray *outputs[])
{
  (void)nlhs;
  spintrace_api(prhs, &outputs[0]);
}

// Filled by position, so entries must follow the member order of support_ModuleDesc; 37 must match
// the prhs length spintrace_api expects.
static const support_ModuleDesc spintrace_desc = {
    "spintrace", 37, 1, SUPPORT_ROOT_R2022A, lockerFunction, spintrace_atexit,
    spintrace_initialize, spintrace_terminate, api, true, NULL, NULL, firstCallSetups, NULL,
    true};

extern "C" void spintrace_initialize(void) { support_initialize(&spintrace_desc, &spintrace_globals); }
extern "C" void spintrace_terminate(void) { support_terminate(&spintrace_desc, &spintrace_globals); }
extern "C" void spintrace_atexit(void) { support_atexit(&spintrace_desc, &spintrace_globals); }

extern "C" void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[])
{
  support_mexFunction(&spintrace_desc, &spintrace_globals, nlhs, plhs, nrhs, prhs);
}

extern "C" void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131626U, first, second);
}
