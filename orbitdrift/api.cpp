/* The host-facing side of orbitdrift: the marshalling function (Move_pos
 * protected, the 30 inputs checked and converted in host order under their names,
 * output 1 handed over, outputs 2 to 16 created) and the entry function with its
 * host argument list. Calling thread only; uses the module globals defined by the
 * module's entry file. */
#include <omp.h>

#include "arrays.h"
#include "engine.h"
#include "marshal.h"

extern emlrtCTX emlrtRootTLSGlobal;
extern omp_nest_lock_t orbitdrift_nestLockGlobal;

void orbitdrift_entry(const emlrtStack *sp, real_T boxdomain, real_T deltatenhance, real_T random_C,
                      real_T diffusive, real_T multiplier, real_T *U_vel, real_T z, real_T e,
                      real_T m_w, real_T Kb, real_T T0, real_T N_total, real_T rho_g, real_T Kappa,
                      real_T n_rotations, real_T Force_const, real_T a, real_T m_gas, real_T v_c,
                      real_T v_c2, real_T v_c_return, const emxArray_real_T *DATA_atoms,
                      real_T Number_atoms, real_T r_probe, real_T v_c_t, real_T seedn,
                      real_T ClassicHS, const emxArray_real_T *massarray, emxArray_real_T *Move_pos,
                      real_T cfactor, emxArray_real_T *out1, real_T *out2, real_T *out3,
                      real_T *out4, real_T *out6, real_T *out7, real_T *out8, real_T *out9,
                      real_T *out10, real_T *out11, real_T *out12, real_T *out16)
{
  orbitdrift_Inputs in = {boxdomain,  deltatenhance, random_C, diffusive, multiplier, *U_vel,
                          z,          e,             m_w,      Kb,        T0,         N_total,
                          rho_g,      Kappa,         n_rotations, Force_const, a,     m_gas,
                          v_c,        v_c2,          v_c_return, DATA_atoms, Number_atoms,
                          r_probe,    v_c_t,         seedn,    ClassicHS, massarray,  Move_pos,
                          cfactor};
  orbitdrift_Outputs out;
  out.orientationResults = out1;
  orbitdrift_engine(sp, &in, &out, &orbitdrift_nestLockGlobal, NULL);
  *out2 = out.out[1];
  *out3 = out.out[2];
  *out4 = out.out[3];
  *out6 = out.out[5];
  *out7 = out.out[6];
  *out8 = out.out[7];
  *out9 = out.out[8];
  *out10 = out.out[9];
  *out11 = out.out[10];
  *out12 = out.out[11];
  *out16 = out.out[15];
}

/* Names of the inputs, in host order, as the checks report them. */
static const char *const kInputNames[30] = {
    "boxdomain", "deltatenhance", "random_C", "diffusive",   "multiplier", "U_vel",
    "z",         "e",             "m_w",      "Kb",          "T0",         "N_total",
    "rho_g",     "Kappa",         "n_rotations", "Force_const", "a",       "m_gas",
    "v_c",       "v_c2",          "v_c_return", "DATA_atoms", "Number_atoms", "r_probe",
    "v_c_t",     "seedn",         "ClassicHS", "massarray",  "Move_pos",   "cfactor"};

/* Bounds of the three arrays: rows and columns of DATA_atoms, massarray, Move_pos. */
static const int32_T kArrayBounds[6] = {150000, 7, 150000, 1, 10000000, 3};

void orbitdrift_api(const mxArray *const prhs[30], int32_T nlhs, const mxArray *plhs[16])
{
  emlrtStack st = {NULL, emlrtRootTLSGlobal, NULL};
  emxArray_real_T *DATA_atoms = NULL;
  emxArray_real_T *massarray = NULL;
  emxArray_real_T *Move_pos = NULL;
  emxArray_real_T *out1 = NULL;
  emlrtHeapReferenceStackEnterFcnR2012b(&st);
  support_emxInit_real_T(&st, &DATA_atoms, 2, true);
  support_emxInit_real_T(&st, &massarray, 2, true);
  support_emxInit_real_T(&st, &Move_pos, 2, true);
  support_emxInit_real_T(&st, &out1, 2, true);

  /* The engine centres and turns Move_pos in place: it works on the host's
   * protected copy, and the caller's array keeps its values. */
  const mxArray *movePos = emlrtProtectR2012b(prhs[28], 28, false, -1);

  /* Strictly in host order: the first input that fails its check ends the call. */
  real_T s[30];
  for (int32_T i = 0; i < 30; i++) {
    switch (i) {
    case 21:
      support_marshalMatrix(&st, prhs[i], kInputNames[i], DATA_atoms, kArrayBounds[0],
                            kArrayBounds[1]);
      break;
    case 27:
      support_marshalMatrix(&st, prhs[i], kInputNames[i], massarray, kArrayBounds[2],
                            kArrayBounds[3]);
      break;
    case 28:
      support_marshalMatrix(&st, movePos, kInputNames[i], Move_pos, kArrayBounds[4],
                            kArrayBounds[5]);
      break;
    default:
      s[i] = support_marshalScalar(&st, prhs[i], kInputNames[i]);
      break;
    }
  }
  real_T U_vel = s[5];
  real_T o2, o3, o4, o6, o7, o8, o9, o10, o11, o12, o16;
  orbitdrift_entry(&st, s[0], s[1], s[2], s[3], s[4], &U_vel, s[6], s[7], s[8], s[9], s[10], s[11],
                   s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], DATA_atoms, s[22],
                   s[23], s[24], s[25], s[26], massarray, Move_pos, s[29], out1, &o2, &o3, &o4, &o6,
                   &o7, &o8, &o9, &o10, &o11, &o12, &o16);

  /* Output 1 always, also when no output was requested: the host takes its block. */
  plhs[0] = support_emxHandOver(out1);
  emxArray_real_T **records[4] = {&DATA_atoms, &massarray, &Move_pos, &out1};
  for (emxArray_real_T **p : records) {
    (*p)->canFreeData = false; /* input blocks were always the host's */
    support_emxFree_real_T(p);
  }
  const real_T scalars[16] = {0.0, o2,  o3,  o4,  U_vel, o6,  o7,  o8,
                              o9,  o10, o11, o12, 0.0,   0.0, 0.0, o16};
  for (int32_T k = 2; k <= 16 && k <= nlhs; k++) {
    if (k >= 13 && k <= 15) {
      plhs[k - 1] = emptyDoubleOut();
    } else {
      plhs[k - 1] = emlrtCreateDoubleScalar(scalars[k - 1]);
    }
  }
  emlrtHeapReferenceStackLeaveFcnR2012b(&st);
}
