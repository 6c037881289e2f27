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
    "orbitsweep",     31,   16,   SUPPORT_ROOT_R2012B, emlrtLockerFunction, orbitsweep_atexit,
    orbitsweep_api, false, NULL, NULL, firstCallSetups, NULL, false};

ORBITSWEEP_EXPORT void orbitsweep_initialize(void)
{
  support_initializeExport(&orbitsweep_desc, &orbitsweep_globals);
}

ORBITSWEEP_EXPORT void orbitsweep_terminate(void)
{
  support_terminateExport(&orbitsweep_desc, &orbitsweep_globals);
}

ORBITSWEEP_EXPORT void orbitsweep_atexit(void)
{
  support_atexitExport(&orbitsweep_desc, &orbitsweep_globals);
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

/* The entry function for a host that calls it on its own, with the arguments
 * the marshalling function passes (on the root context of an initialized
 * module): no exception leaves it, an error is reported through the host. */
ORBITSWEEP_EXPORT void orbitsweep(const emlrtStack *sp, real_T boxdomain, real_T deltatenhance,
                                  real_T random_C, real_T diffusive, real_T multiplier,
                                  real_T *U_vel, real_T z, real_T e, real_T m_w, real_T Kb,
                                  real_T T0, real_T N_total, real_T rho_g, real_T Kappa,
                                  real_T n_rotations, real_T Force_const, real_T a, real_T m_gas,
                                  real_T v_c, real_T v_c2, real_T v_c_return,
                                  const emxArray_real_T *DATA_atoms, real_T Number_atoms,
                                  real_T r_probe, real_T v_c_t, const emxArray_real_T *epsili,
                                  const emxArray_real_T *sigmai, const emxArray_real_T *sigma2i,
                                  real_T seedn, real_T ClassicHS, real_T qpol, real_T *out1,
                                  real_T *out2, real_T *out3, real_T *out5, real_T *out6,
                                  real_T *out7, real_T *out8, real_T *out9, real_T *out10,
                                  real_T *out11, real_T *out15, emxArray_real_T *out16)
{
  support_entryExport(&orbitsweep_globals, [&] {
    orbitsweep_entry(sp, boxdomain, deltatenhance, random_C, diffusive, multiplier, U_vel, z, e,
                     m_w, Kb, T0, N_total, rho_g, Kappa, n_rotations, Force_const, a, m_gas, v_c,
                     v_c2, v_c_return, DATA_atoms, Number_atoms, r_probe, v_c_t, epsili, sigmai,
                     sigma2i, seedn, ClassicHS, qpol, out1, out2, out3, out5, out6, out7, out8,
                     out9, out10, out11, out15, out16);
  });
}
