/* Entry file of shadowcast_mex: the module globals, the lifecycle exports, the
 * description of this module's road through a call, mexFunction and
 * mexfilerequiredapiversion. Runs on the host's calling thread only. */
#include <omp.h>

#include "emlrt.h"
#include "emx.h"
#include "lifecycle.h"
#include "marshalling.h"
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
    NULL,                  true,
    shadowcast_mexFunction, loadOpenMPLibrary,
    firstCallSetups,       NULL,
    true};

extern "C" void shadowcast_initialize(void)
{
  support_initializeExport(&shadowcast_desc, &shadowcast_globals);
}

extern "C" void shadowcast_terminate(void)
{
  support_terminateExport(&shadowcast_desc, &shadowcast_globals);
}

extern "C" void shadowcast_atexit(void)
{
  support_atexitExport(&shadowcast_desc, &shadowcast_globals);
}

extern "C" void mexFunction(int32_T nlhs, mxArray *plhs[], int32_T nrhs, const mxArray *prhs[])
{
  support_mexFunction(&shadowcast_desc, &shadowcast_globals, nlhs, plhs, nrhs, prhs);
}

extern "C" void mexfilerequiredapiversion(uint32_T *first, uint32_T *second)
{
  support_requiredApiVersion(131611U, first, second);
}

/* The entry function for a host that calls it on its own, with the arguments
 * the marshalling function passes (on the root context of an initialized
 * module): no exception leaves it, an error is reported through the host. */
extern "C" real_T shadowcast(const emlrtStack *sp, const emxArray_real_T *fx,
                             const emxArray_real_T *fy, const emxArray_real_T *fz, real_T radgas,
                             real_T randPoints, real_T nRot, const emxArray_real_T *rad,
                             real_T inatom, real_T i2, real_T Numthreads)
{
  real_T result = 0.0; /* not reached on failure: the host reports it */
  support_entryExport(&shadowcast_globals, [&] {
    result =
        shadowcast_entry(sp, fx, fy, fz, radgas, randPoints, nRot, rad, inatom, i2, Numthreads);
  });
  return result;
}

/* The array routines and the scalar output under their exported names, for a
 * host that calls them on its own: in the export frame, an error reported
 * through the host (the output maker returns null instead). */
extern "C" void emxInit_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray,
                               int32_T numDimensions, const emlrtRTEInfo *srcLocation)
{
  support_exportFrame(
      true, [&] { shadowcast_emxInit_real_T(sp, pEmxArray, numDimensions, srcLocation); });
}

extern "C" void emxInit_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray,
                               const emlrtRTEInfo *srcLocation)
{
  support_exportFrame(true, [&] { shadowcast_emxInit_int8_T(sp, pEmxArray, srcLocation); });
}

extern "C" void emxEnsureCapacity_real_T(const emlrtStack *sp, emxArray_real_T *emxArray,
                                         int32_T oldNumel, const emlrtRTEInfo *srcLocation)
{
  support_exportFrame(
      true, [&] { shadowcast_emxEnsureCapacity_real_T(sp, emxArray, oldNumel, srcLocation); });
}

extern "C" void emxEnsureCapacity_int8_T(const emlrtStack *sp, emxArray_int8_T *emxArray,
                                         int32_T oldNumel, const emlrtRTEInfo *srcLocation)
{
  support_exportFrame(
      true, [&] { shadowcast_emxEnsureCapacity_int8_T(sp, emxArray, oldNumel, srcLocation); });
}

extern "C" void emxFree_real_T(const emlrtStack *sp, emxArray_real_T **pEmxArray)
{
  support_exportFrame(true, [&] { shadowcast_emxFree_real_T(sp, pEmxArray); });
}

extern "C" void emxFree_int8_T(const emlrtStack *sp, emxArray_int8_T **pEmxArray)
{
  support_exportFrame(true, [&] { shadowcast_emxFree_int8_T(sp, pEmxArray); });
}

extern "C" const mxArray *emlrt_marshallOut(real_T u)
{
  const mxArray *y = NULL;
  support_exportFrame(false, [&] { y = shadowcast_marshallOut(u); });
  return y;
}
