/* spintrace_api: checks and converts the 37 inputs by name, runs the engine and
 * hands the matrix of collision integrals to the host without a copy. Host's
 * calling thread only; the row inputs borrow the host's blocks and are never
 * written. */
#include "spintrace.h"

#include "arrays.h"
#include "emx.h"
#include "marshal.h"

void spintrace_api(const mxArray *const prhs[37], const mxArray **output)
{
  emlrtStack st = {NULL, emlrtRootTLSGlobal, NULL};
  emxArray_real_T *fx, *fy, *fz, *azimuth, *elevation, *pcharge, *eox4_ro6, *eox4_ro12;
  emxArray_real_T *eox4_dro6, *eox4_dro12, *rad, *const_k, *omegaMean;
  emlrtHeapReferenceStackEnterFcnR2012b(&st);
  spintrace_emxInit_real_T(&fx, 2);
  spintrace_emxInit_real_T(&fy, 2);
  spintrace_emxInit_real_T(&fz, 2);
  spintrace_emxInit_real_T(&azimuth, 2);
  spintrace_emxInit_real_T(&elevation, 2);
  spintrace_emxInit_real_T(&pcharge, 2);
  spintrace_emxInit_real_T(&eox4_ro6, 2);
  spintrace_emxInit_real_T(&eox4_ro12, 2);
  spintrace_emxInit_real_T(&eox4_dro6, 2);
  spintrace_emxInit_real_T(&eox4_dro12, 2);
  spintrace_emxInit_real_T(&rad, 2);
  spintrace_emxInit_real_T(&const_k, 2);
  spintrace_emxInit_real_T(&omegaMean, 2);

  const real_T itn = support_marshalScalar(&st, prhs[0], "itn");
  const real_T inp = support_marshalScalar(&st, prhs[1], "inp");
  const real_T imp = support_marshalScalar(&st, prhs[2], "imp");
  const real_T ihold = support_marshalScalar(&st, prhs[3], "ihold");
  const real_T cmin = support_marshalScalar(&st, prhs[4], "cmin");
  const real_T xk = support_marshalScalar(&st, prhs[5], "xk");
  const real_T t = support_marshalScalar(&st, prhs[6], "t");
  int32_T gstLength;
  const real_T *gst = support_marshalShortVector(&st, prhs[7], "gst", 100, &gstLength);
  const real_T mu = support_marshalScalar(&st, prhs[8], "mu");
  support_marshalRow(&st, prhs[9], "fx", fx, 150000);
  support_marshalRow(&st, prhs[10], "fy", fy, 150000);
  support_marshalRow(&st, prhs[11], "fz", fz, 150000);
  int32_T wLength;
  const real_T *w = support_marshalShortVector(&st, prhs[12], "w", 100, &wLength);
  const real_T sw1 = support_marshalScalar(&st, prhs[13], "sw1");
  const real_T ifail = support_marshalScalar(&st, prhs[14], "ifail");
  const real_T ifailc = support_marshalScalar(&st, prhs[15], "ifailc");
  support_marshalRow(&st, prhs[16], "azimuth", azimuth, 150000);
  support_marshalRow(&st, prhs[17], "elevation", elevation, 150000);
  const real_T dipol = support_marshalScalar(&st, prhs[18], "dipol");
  const real_T inatom = support_marshalScalar(&st, prhs[19], "inatom");
  support_marshalRow(&st, prhs[20], "pcharge", pcharge, 150000);
  support_marshalRow(&st, prhs[21], "eox4_ro6", eox4_ro6, 150000);
  support_marshalRow(&st, prhs[22], "eox4_ro12", eox4_ro12, 150000);
  support_marshalRow(&st, prhs[23], "eox4_dro6", eox4_dro6, 150000);
  support_marshalRow(&st, prhs[24], "eox4_dro12", eox4_dro12, 150000);
  support_marshalRow(&st, prhs[25], "rad", rad, 150000);
  const real_T maxTimeStep = support_marshalScalar(&st, prhs[26], "maxTimeStep");
  const real_T minTimeStep = support_marshalScalar(&st, prhs[27], "minTimeStep");
  const real_T timeStepCorrector = support_marshalScalar(&st, prhs[28], "timeStepCorrector");
  const real_T fWrite = support_marshalScalar(&st, prhs[29], "fWrite");
  const real_T i2 = support_marshalScalar(&st, prhs[30], "i2");
  const real_T Numthreads = support_marshalScalar(&st, prhs[31], "Numthreads");
  const real_T qpol_calc = support_marshalScalar(&st, prhs[32], "qpol_calc");
  support_marshalRow(&st, prhs[33], "const_k", const_k, 150000);
  const real_T const1 = support_marshalScalar(&st, prhs[34], "const1");
  const real_T const12 = support_marshalScalar(&st, prhs[35], "const12");
  const real_T rr = support_marshalScalar(&st, prhs[36], "rr");

  spintrace_entry(&st, itn, inp, imp, ihold, cmin, xk, t, gst, gstLength, mu, fx, fy, fz, w,
                  wLength, sw1, ifail, ifailc, azimuth, elevation, dipol, inatom, pcharge, eox4_ro6,
                  eox4_ro12, eox4_dro6, eox4_dro12, rad, maxTimeStep, minTimeStep,
                  timeStepCorrector, fWrite, i2, Numthreads, qpol_calc, const_k, const1, const12,
                  rr, omegaMean);

  /* The host takes over omegaMean's block; the record no longer owns it. */
  emlrtAssign(output, support_emxHandOver(omegaMean));

  spintrace_emxFree_real_T(&omegaMean);
  spintrace_emxFree_real_T(&const_k);
  spintrace_emxFree_real_T(&rad);
  spintrace_emxFree_real_T(&eox4_dro12);
  spintrace_emxFree_real_T(&eox4_dro6);
  spintrace_emxFree_real_T(&eox4_ro12);
  spintrace_emxFree_real_T(&eox4_ro6);
  spintrace_emxFree_real_T(&pcharge);
  spintrace_emxFree_real_T(&elevation);
  spintrace_emxFree_real_T(&azimuth);
  spintrace_emxFree_real_T(&fz);
  spintrace_emxFree_real_T(&fy);
  spintrace_emxFree_real_T(&fx);
  emlrtHeapReferenceStackLeaveFcnR2012b(&st);
}
