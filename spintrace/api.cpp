/* spintrace_api: checks and converts the 37 inputs by name, runs the engine and
 * hands the matrix of collision integrals to the host without a copy. Host's
 * calling thread only; the row inputs borrow the host's blocks and are never
 * written. */
#include "spintrace.h"

#include "arrays.h"
#include "emx.h"
#include "marshal.h"

namespace {

/* A real double column of at most 100 elements: its block and length, no record. */
const real_T *marshalShortVector(emlrtCTX ctx, const mxArray *a, const char *name,
                                 int32_T *length)
{
  emlrtMsgIdentifier id = {name, NULL, false};
  const mxArray *alias = emlrtAlias(a);
  static const int32_T bounds[1] = {100};
  static const boolean_T dynamic[1] = {true};
  int32_T sizes[1];
  emlrtCheckVsBuiltInR2012b(ctx, &id, alias, "double", false, 1U, bounds, dynamic, sizes);
  const real_T *data = (const real_T *)emlrtMxGetData(alias);
  *length = sizes[0];
  emlrtDestroyArray(&alias);
  return data;
}

/* A real double 1 x n row, n at most 150000, wrapped into y without copying. */
void marshalRow(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y)
{
  emlrtMsgIdentifier id = {name, NULL, false};
  const mxArray *alias = emlrtAlias(a);
  static const int32_T bounds[2] = {1, 150000};
  static const boolean_T dynamic[2] = {false, true};
  int32_T sizes[2];
  emlrtCheckVsBuiltInR2012b(ctx, &id, alias, "double", false, 2U, bounds, dynamic, sizes);
  support_emxBorrow(y, emlrtMxGetData(alias), sizes);
  emlrtDestroyArray(&alias);
}

} // namespace

void spintrace_api(const mxArray *const prhs[37], const mxArray **output)
{
  emlrtStack st = {NULL, emlrtRootTLSGlobal, NULL};
  emxArray_real_T *fx, *fy, *fz, *azimuth, *elevation, *pcharge, *eox4_ro6, *eox4_ro12;
  emxArray_real_T *eox4_dro6, *eox4_dro12, *rad, *const_k, *omegaMean;
  emlrtHeapReferenceStackEnterFcnR2012b(&st);
  emxInit_real_T(&fx, 2);
  emxInit_real_T(&fy, 2);
  emxInit_real_T(&fz, 2);
  emxInit_real_T(&azimuth, 2);
  emxInit_real_T(&elevation, 2);
  emxInit_real_T(&pcharge, 2);
  emxInit_real_T(&eox4_ro6, 2);
  emxInit_real_T(&eox4_ro12, 2);
  emxInit_real_T(&eox4_dro6, 2);
  emxInit_real_T(&eox4_dro12, 2);
  emxInit_real_T(&rad, 2);
  emxInit_real_T(&const_k, 2);
  emxInit_real_T(&omegaMean, 2);

  const real_T itn = support_marshalScalar(&st, prhs[0], "itn");
  const real_T inp = support_marshalScalar(&st, prhs[1], "inp");
  const real_T imp = support_marshalScalar(&st, prhs[2], "imp");
  const real_T ihold = support_marshalScalar(&st, prhs[3], "ihold");
  const real_T cmin = support_marshalScalar(&st, prhs[4], "cmin");
  const real_T xk = support_marshalScalar(&st, prhs[5], "xk");
  const real_T t = support_marshalScalar(&st, prhs[6], "t");
  int32_T gstLength;
  const real_T *gst = marshalShortVector(&st, prhs[7], "gst", &gstLength);
  const real_T mu = support_marshalScalar(&st, prhs[8], "mu");
  marshalRow(&st, prhs[9], "fx", fx);
  marshalRow(&st, prhs[10], "fy", fy);
  marshalRow(&st, prhs[11], "fz", fz);
  int32_T wLength;
  const real_T *w = marshalShortVector(&st, prhs[12], "w", &wLength);
  const real_T sw1 = support_marshalScalar(&st, prhs[13], "sw1");
  const real_T ifail = support_marshalScalar(&st, prhs[14], "ifail");
  const real_T ifailc = support_marshalScalar(&st, prhs[15], "ifailc");
  marshalRow(&st, prhs[16], "azimuth", azimuth);
  marshalRow(&st, prhs[17], "elevation", elevation);
  const real_T dipol = support_marshalScalar(&st, prhs[18], "dipol");
  const real_T inatom = support_marshalScalar(&st, prhs[19], "inatom");
  marshalRow(&st, prhs[20], "pcharge", pcharge);
  marshalRow(&st, prhs[21], "eox4_ro6", eox4_ro6);
  marshalRow(&st, prhs[22], "eox4_ro12", eox4_ro12);
  marshalRow(&st, prhs[23], "eox4_dro6", eox4_dro6);
  marshalRow(&st, prhs[24], "eox4_dro12", eox4_dro12);
  marshalRow(&st, prhs[25], "rad", rad);
  const real_T maxTimeStep = support_marshalScalar(&st, prhs[26], "maxTimeStep");
  const real_T minTimeStep = support_marshalScalar(&st, prhs[27], "minTimeStep");
  const real_T timeStepCorrector = support_marshalScalar(&st, prhs[28], "timeStepCorrector");
  const real_T fWrite = support_marshalScalar(&st, prhs[29], "fWrite");
  const real_T i2 = support_marshalScalar(&st, prhs[30], "i2");
  const real_T Numthreads = support_marshalScalar(&st, prhs[31], "Numthreads");
  const real_T qpol_calc = support_marshalScalar(&st, prhs[32], "qpol_calc");
  marshalRow(&st, prhs[33], "const_k", const_k);
  const real_T const1 = support_marshalScalar(&st, prhs[34], "const1");
  const real_T const12 = support_marshalScalar(&st, prhs[35], "const12");
  const real_T rr = support_marshalScalar(&st, prhs[36], "rr");

  spintrace(&st, itn, inp, imp, ihold, cmin, xk, t, gst, gstLength, mu, fx, fy, fz, w, wLength,
            sw1, ifail, ifailc, azimuth, elevation, dipol, inatom, pcharge, eox4_ro6, eox4_ro12,
            eox4_dro6, eox4_dro12, rad, maxTimeStep, minTimeStep, timeStepCorrector, fWrite, i2,
            Numthreads, qpol_calc, const_k, const1, const12, rr, omegaMean);

  /* The host takes over omegaMean's block; the record no longer owns it. */
  emlrtAssign(output, support_emxHandOver(omegaMean));

  emxFree_real_T(&omegaMean);
  emxFree_real_T(&const_k);
  emxFree_real_T(&rad);
  emxFree_real_T(&eox4_dro12);
  emxFree_real_T(&eox4_dro6);
  emxFree_real_T(&eox4_ro12);
  emxFree_real_T(&eox4_ro6);
  emxFree_real_T(&pcharge);
  emxFree_real_T(&elevation);
  emxFree_real_T(&azimuth);
  emxFree_real_T(&fz);
  emxFree_real_T(&fy);
  emxFree_real_T(&fx);
  emlrtHeapReferenceStackLeaveFcnR2012b(&st);
}
