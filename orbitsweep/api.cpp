/* The host-facing side of orbitsweep: the marshalling function (31 inputs checked
 * and converted in host order under their names, the 16 outputs created, output 16
 * handed over) and the entry function with its host argument list. Calling thread
 * only; uses the module globals defined by the module's entry file. */
#include <omp.h>

#include "arrays.h"
#include "engine.h"
#include "marshal.h"

extern emlrtCTX emlrtRootTLSGlobal;
// Goes to the engine as the count lock, which it bundles with the trajectory, capped and step
// totals shared by the parallel regions. OpenMP requires it to be initialised before the first
// call that takes it.
extern omp_nest_lock_t orbitsweep_nestLockGlobal;

// The number in each output name is its host position, so outN is read from out.out[N - 1]. The
// engine zeroes its 15 scalar slots before filling some of them, so an output it does not set,
// such as out2 or out15, comes back as 0.0. U_vel is passed by address but only read here.
void orbitsweep_entry(const emlrtStack *sp, real_T boxdomain, real_T deltatenhance, real_T random_C,
                      real_T diffusive, real_T multiplier, real_T *U_vel, real_T z, real_T e,
                      real_T m_w, real_T Kb, real_T T0, real_T N_total, real_T rho_g, real_T Kappa,
                      real_T n_rotations, real_T Force_const, real_T a, real_T m_gas, real_T v_c,
                      real_T v_c2, real_T v_c_return, const emxArray_real_T *DATA_atoms,
                      real_T Number_atoms, real_T r_probe, real_T v_c_t,
                      const emxArray_real_T *epsili, const emxArray_real_T *sigmai,
                      const emxArray_real_T *sigma2i, real_T seedn, real_T ClassicHS, real_T qpol,
                      real_T *out1, real_T *out2, real_T *out3, real_T *out5, real_T *out6,
                      real_T *out7, real_T *out8, real_T *out9, real_T *out10, real_T *out11,
                      real_T *out15, emxArray_real_T *out16)
{
  // The initialiser is positional and nearly all members are real_T, so two swapped values would
  // still compile. Keep this order in step with the struct.
  orbitsweep_Inputs in = {boxdomain, deltatenhance, random_C, diffusive, multiplier, *U_vel,
                          z,         e,             m_w,      Kb,        T0,         N_total,
                          rho_g,     Kappa,         n_rotations, Force_const, a,     m_gas,
                          v_c,       v_c2,          v_c_return, DATA_atoms, Number_atoms,
                          r_probe,   v_c_t,         epsili,   sigmai,    sigma2i,    seedn,
                          ClassicHS, qpol};
  orbitsweep_Outputs out;
  // Must be set before the engine runs: it resizes this array to 3 x 3 zeros and, when ClassicHS
  // is zero, again to one row per orientation.
  out.out16 = out16;
  orbitsweep_RunOptions opts = {&orbitsweep_nestLockGlobal, orbitsweep_defaultDynamicSchedule};
  // With NULL for the diagnostics the engine skips all per-orientation bookkeeping.
  orbitsweep_engine(sp, &in, &out, &opts, NULL);
  *out1 = out.out[0];
  *out2 = out.out[1];
  *out3 = out.out[2];
  *out5 = out.out[4];
  *out6 = out.out[5];
  *out7 = out.out[6];
  *out8 = out.out[7];
  *out9 = out.out[8];
  *out10 = out.out[9];
  *out11 = out.out[10];
  *out15 = out.out[14];
}

/* Names of the inputs, in host order, as the checks report them. */
static const char *const kInputNames[31] = {
    "boxdomain", "deltatenhance", "random_C", "diffusive",   "multiplier", "U_vel",
    "z",         "e",             "m_w",      "Kb",          "T0",         "N_total",
    "rho_g",     "Kappa",         "n_rotations", "Force_const", "a",       "m_gas",
    "v_c",       "v_c2",          "v_c_return", "DATA_atoms", "Number_atoms", "r_probe",
    "v_c_t",     "epsili",        "sigmai",   "sigma2i",     "seedn",      "ClassicHS",
    "qpol"};

void orbitsweep_api(const mxArray *const prhs[31], int32_T nlhs, const mxArray *plhs[16])
{
  emlrtStack st = {NULL, emlrtRootTLSGlobal, NULL};
  emxArray_real_T *DATA_atoms = NULL;
  emxArray_real_T *epsili = NULL;
  emxArray_real_T *sigmai = NULL;
  emxArray_real_T *sigma2i = NULL;
  emxArray_real_T *out16 = NULL;
  // Entered before the arrays are created, so that they can be registered for release if a failed
  // check or the engine raises an error and the lines below are never reached.
  emlrtHeapReferenceStackEnterFcnR2012b(&st);
  support_emxInit_real_T(&st, &DATA_atoms, 2, true);
  support_emxInit_real_T(&st, &epsili, 1, true);
  support_emxInit_real_T(&st, &sigmai, 1, true);
  support_emxInit_real_T(&st, &sigma2i, 1, true);
  support_emxInit_real_T(&st, &out16, 2, true);

  /* Strictly in host order: the first input that fails its check ends the call. */
  real_T s[31];
  // The index is zero-based, so case 21 is the 22nd input, DATA_atoms. Slots 21 and 25 to 27 of s
  // stay unset and must not be read.
  for (int32_T i = 0; i < 31; i++) {
    switch (i) {
    case 21:
      // The engine later refuses fewer than 4 columns and takes a fifth, if present, as the atom
      // charges.
      support_marshalMatrix(&st, prhs[i], kInputNames[i], DATA_atoms, 150000, 7);
      break;
    case 25:
      // The three coefficient vectors are matched to the atom count only in the engine, which
      // needs at least one element per atom.
      support_marshalVector(&st, prhs[i], kInputNames[i], epsili, 150000);
      break;
    case 26:
      support_marshalVector(&st, prhs[i], kInputNames[i], sigmai, 150000);
      break;
    case 27:
      support_marshalVector(&st, prhs[i], kInputNames[i], sigma2i, 150000);
      break;
    default:
      s[i] = support_marshalScalar(&st, prhs[i], kInputNames[i]);
      break;
    }
  }
  // A local copy whose address is passed on; it is returned as output 4.
  real_T U_vel = s[5];
  real_T o1, o2, o3, o5, o6, o7, o8, o9, o10, o11, o15;
  orbitsweep_entry(&st, s[0], s[1], s[2], s[3], s[4], &U_vel, s[6], s[7], s[8], s[9], s[10], s[11],
                   s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], DATA_atoms, s[22],
                   s[23], s[24], epsili, sigmai, sigma2i, s[28], s[29], s[30], &o1, &o2, &o3, &o5,
                   &o6, &o7, &o8, &o9, &o10, &o11, &o15, out16);

  // Created whatever nlhs is, because the host may take a first output even when none is requested
  // (nlhs = 0).
  plhs[0] = emlrtCreateDoubleScalar(o1);
  emxArray_real_T **inputs[4] = {&DATA_atoms, &epsili, &sigmai, &sigma2i};
  // The inputs can go now that the engine has returned. Output 16 is left out of this list because
  // it is still to be handed over.
  for (emxArray_real_T **p : inputs) {
    (*p)->canFreeData = false; /* the host's block stays with the host */
    support_emxFree_real_T(p);
  }
  // Indexed by output number minus one: k = 5 reads scalars[4], which is o5. The zeros at indices
  // 11 to 13 and 15 only keep the positions aligned, since those outputs take the other branches.
  const real_T scalars[16] = {o1, o2, o3, U_vel, o5, o6, o7, o8, o9, o10, o11, 0.0, 0.0, 0.0,
                              o15, 0.0};
  // Stops at nlhs, so that no array is created for an output the host did not ask for: nlhs = 6
  // fills plhs[1] to plhs[5] here.
  for (int32_T k = 2; k <= 16 && k <= nlhs; k++) {
    if (k >= 12 && k <= 14) {
      plhs[k - 1] = emptyDoubleOut();
    } else if (k == 16) {
      plhs[15] = support_emxHandOver(out16);
    } else {
      plhs[k - 1] = emlrtCreateDoubleScalar(scalars[k - 1]);
    }
  }
  /* Handed over, the block is the host's; not requested, it goes with the record. */
  support_emxFree_real_T(&out16);
  emlrtHeapReferenceStackLeaveFcnR2012b(&st);
}
