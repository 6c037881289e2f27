/* The entry of the collision-integral engine: checks the inputs, runs the two
 * searches, prints the progress line and runs the cycles; and the destinations
 * of the progress line. Called by spintrace_api on the host's calling thread;
 * only the trajectory loop of the cycles runs on worker threads. */
#include "spintrace.h"

#include <stdio.h>

#include "arrays.h"
#include "emx.h"
#include "engine.h"
#include "mathutil.h"

namespace {

/* 5 * 1.38e-23 as the double product: one unit in the last place above 6.9e-23. */
const real_T kFiveBoltzmann = 6.900000000000001e-23;

/* Streams of the file ids 3 to 22. */
FILE *openFileTable[20];

/* Printed once the impact-parameter searches are done. */
const char kProgressText[] = "Finding b_max - Done\n";

} // namespace

void openFileTable_init(void)
{
  for (FILE *&slot : openFileTable) {
    slot = NULL;
  }
}

void spintrace_printProgress(real_T fWrite)
{
  if (fWrite == 1.0 || fWrite == 2.0) {
    mexPrintf("%s", kProgressText);
    return;
  }
  /* Compared as doubles: a NaN or huge id needs no integer conversion and
   * matches nothing. The input stream (id 0) is not written to. */
  real_T id = muDoubleScalarRound(fWrite);
  if (id == 1.0 || id == 2.0) {
    FILE *f = id == 1.0 ? stdout : stderr;
    fprintf(f, "%s", kProgressText);
    fflush(f);
  } else if (id >= 3.0 && id <= 22.0) {
    FILE *f = openFileTable[static_cast<int32_T>(id) - 3];
    if (f != NULL) {
      fprintf(f, "%s", kProgressText);
    }
  }
}

void spintrace_entry(emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold, real_T cmin,
                     real_T xk, real_T t, const real_T *gst_data, int32_T gst_size, real_T mu,
                     const emxArray_real_T *fx, const emxArray_real_T *fy,
                     const emxArray_real_T *fz, const real_T *w_data, int32_T w_size, real_T sw1,
                     real_T ifail, real_T ifailc, const emxArray_real_T *azimuth,
                     const emxArray_real_T *elevation, real_T dipol, real_T inatom,
                     const emxArray_real_T *pcharge, const emxArray_real_T *eox4_ro6,
                     const emxArray_real_T *eox4_ro12, const emxArray_real_T *eox4_dro6,
                     const emxArray_real_T *eox4_dro12, const emxArray_real_T *rad,
                     real_T maxTimeStep, real_T minTimeStep, real_T timeStepCorrector,
                     real_T fWrite, real_T i2, real_T Numthreads, real_T qpol_calc,
                     const emxArray_real_T *const_k, real_T const1, real_T const12, real_T rr,
                     emxArray_real_T *omegaMean)
{
  (void)ifail;
  (void)ifailc;
  (void)azimuth;
  (void)elevation;
  const spintrace_Counts c = spintrace_checkInputs(
      ctx, itn, inp, imp, ihold, cmin, xk, gst_size, w_size, fx, fy, fz, sw1, inatom, pcharge,
      eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12, rad, timeStepCorrector, qpol_calc, const_k, rr);
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  const int32_T N = support_emxNumel(fx);

  spintrace_Model m;
  m.vtherm = muDoubleScalarSqrt((t * kFiveBoltzmann) / mu);
  m.mu = mu;
  m.fx = fx->data;
  m.fy = fy->data;
  m.fz = fz->data;
  m.dipol = dipol;
  m.inatom = inatom;
  m.pcharge = pcharge->data;
  m.eox4_ro6 = eox4_ro6->data;
  m.eox4_ro12 = eox4_ro12->data;
  m.eox4_dro6 = eox4_dro6->data;
  m.eox4_dro12 = eox4_dro12->data;
  m.maxTimeStep = maxTimeStep;
  m.minTimeStep = minTimeStep;
  m.timeStepCorrector = timeStepCorrector;
  m.qpol_calc = qpol_calc;
  m.const_k = const_k->data;
  m.const1 = const1;
  m.const12 = const12;

  /* Thermal speed; the searches. */
  const real_T E0 = ((mu * 0.5) * m.vtherm) * m.vtherm;
  emxArray_real_T *b2max = NULL;
  spintrace_emxInit_real_T(&b2max, 1);
  b2max->size[0] = c.inp;
  spintrace_emxEnsureCapacity_real_T(b2max, 0);
  /* ihold is checked only where a first guess is needed (inp > 0). */
  const real_T radGuess = c.inp > 0 ? rad->data[c.ihold - 1] : 0.0;
  const real_T rstart = spintrace_searches(ctx, m, c, fx->data, N, E0, sw1, cmin, xk, t, gst_data,
                                           mu, radGuess, b2max->data);

  spintrace_printProgress(fWrite);

  spintrace_cycles(ctx, m, c, fx, fy, fz, imp, xk, t, gst_data, w_data, mu, i2, Numthreads,
                   b2max->data, rstart, omegaMean);

  spintrace_emxFree_real_T(&b2max);
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
}
