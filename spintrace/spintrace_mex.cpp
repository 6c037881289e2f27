/* The thin entry of spintrace_mex: module globals, the context record, the
 * lifecycle exports and the first-call set-ups; everything else is in the core.
 * Runs on the host's calling thread only. */
#include <omp.h>

#include "emx.h"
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

static const support_ModuleDesc spintrace_desc = {
    "spintrace", 37, 1, SUPPORT_ROOT_R2022A, lockerFunction, spintrace_atexit, api, true, NULL,
    NULL, firstCallSetups, NULL, true};

extern "C" void spintrace_initialize(void)
{
  support_initializeExport(&spintrace_desc, &spintrace_globals);
}
extern "C" void spintrace_terminate(void)
{
  support_terminateExport(&spintrace_desc, &spintrace_globals);
}
extern "C" void spintrace_atexit(void)
{
  support_atexitExport(&spintrace_desc, &spintrace_globals);
}

extern "C" void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[])
{
  support_mexFunction(&spintrace_desc, &spintrace_globals, nlhs, plhs, nrhs, prhs);
}

extern "C" void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131626U, first, second);
}

/* The entry function for a host that calls it on its own, with the arguments
 * the marshalling function passes (on the root context of an initialized
 * module): no exception leaves it, an error is reported through the host. */
extern "C" void spintrace(emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold,
                          real_T cmin, real_T xk, real_T t, const real_T *gst_data,
                          int32_T gst_size, real_T mu, const emxArray_real_T *fx,
                          const emxArray_real_T *fy, const emxArray_real_T *fz,
                          const real_T *w_data, int32_T w_size, real_T sw1, real_T ifail,
                          real_T ifailc, const emxArray_real_T *azimuth,
                          const emxArray_real_T *elevation, real_T dipol, real_T inatom,
                          const emxArray_real_T *pcharge, const emxArray_real_T *eox4_ro6,
                          const emxArray_real_T *eox4_ro12, const emxArray_real_T *eox4_dro6,
                          const emxArray_real_T *eox4_dro12, const emxArray_real_T *rad,
                          real_T maxTimeStep, real_T minTimeStep, real_T timeStepCorrector,
                          real_T fWrite, real_T i2, real_T Numthreads, real_T qpol_calc,
                          const emxArray_real_T *const_k, real_T const1, real_T const12, real_T rr,
                          emxArray_real_T *omegaMean)
{
  support_entryExport(&spintrace_globals, [&] {
    spintrace_entry(ctx, itn, inp, imp, ihold, cmin, xk, t, gst_data, gst_size, mu, fx, fy, fz,
                    w_data, w_size, sw1, ifail, ifailc, azimuth, elevation, dipol, inatom, pcharge,
                    eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12, rad, maxTimeStep, minTimeStep,
                    timeStepCorrector, fWrite, i2, Numthreads, qpol_calc, const_k, const1, const12,
                    rr, omegaMean);
  });
}

/* The array routines under their exported names, for a host that calls them on
 * its own: in the export frame, an error reported through the host. */
extern "C" void emxInit_real_T(emxArray_real_T **pEmxArray, int32_T numDimensions)
{
  support_exportFrame(true, [&] { spintrace_emxInit_real_T(pEmxArray, numDimensions); });
}

extern "C" void emxEnsureCapacity_real_T(emxArray_real_T *emxArray, int32_T oldNumel)
{
  support_exportFrame(true, [&] { spintrace_emxEnsureCapacity_real_T(emxArray, oldNumel); });
}

extern "C" void emxFree_real_T(emxArray_real_T **pEmxArray)
{
  support_exportFrame(true, [&] { spintrace_emxFree_real_T(pEmxArray); });
}
