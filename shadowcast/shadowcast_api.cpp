/* Marshalling entry of shadowcast_mex: count checks, input conversion in contract
 * order, the call and the result. Calling thread only; the input data stay the
 * host's (borrowed, never written or freed). */
#include "shadowcast_api.h"

#include "emx.h"
#include "lifecycle.h"
#include "marshalling.h"
#include "shadowcast.h"
#include "sites.h"

extern emlrtCTX emlrtRootTLSGlobal;
extern const support_ModuleDesc shadowcast_desc;

void shadowcast_mexFunction(int32_T nlhs, mxArray *plhs[1], int32_T nrhs, const mxArray *prhs[10])
{
  // The stack record starts a new chain, with no call site and no previous record, only the
  // module's root context.
  emlrtStack st = {nullptr, emlrtRootTLSGlobal, nullptr};
  const mxArray *outputs[1] = {nullptr};
  // Must come before the conversion, which reads prhs[0] to prhs[9] without looking at nrhs.
  support_checkCounts(&shadowcast_desc, &st, nlhs, nrhs);
  shadowcast_api(prhs, outputs);
  emlrtReturnArrays(1, plhs, outputs);
}

void shadowcast_api(const mxArray *const prhs[10], const mxArray *plhs[1])
{
  emlrtStack st = {nullptr, emlrtRootTLSGlobal, nullptr};
  emxArray_real_T *fx = nullptr;
  emxArray_real_T *fy = nullptr;
  emxArray_real_T *fz = nullptr;
  emxArray_real_T *rad = nullptr;
  // Opened before the first record is created, because each creation registers its cleanup here.
  // If a later conversion or the computation raises, the frees below are never reached and that
  // cleanup releases the records.
  emlrtHeapReferenceStackEnterFcnR2012b(&st);
  shadowcast_emxInit_real_T(&st, &fx, 2, &emlrtRTEI);
  shadowcast_emxInit_real_T(&st, &fy, 2, &emlrtRTEI);
  shadowcast_emxInit_real_T(&st, &fz, 2, &emlrtRTEI);
  shadowcast_emxInit_real_T(&st, &rad, 2, &emlrtRTEI);
  // The converter destroys the handle it is given, so it gets an alias and the caller's prhs entry
  // stays valid.
  emlrt_marshallIn(&st, emlrtAlias(prhs[0]), "fx", fx);
  emlrt_marshallIn(&st, emlrtAlias(prhs[1]), "fy", fy);
  emlrt_marshallIn(&st, emlrtAlias(prhs[2]), "fz", fz);
  real_T radgas = c_emlrt_marshallIn(&st, emlrtAliasP(prhs[3]), "radgas");
  real_T randPoints = c_emlrt_marshallIn(&st, emlrtAliasP(prhs[4]), "randPoints");
  real_T nRot = c_emlrt_marshallIn(&st, emlrtAliasP(prhs[5]), "nRot");
  // Each row is checked on its own; no length is compared with another here.
  emlrt_marshallIn(&st, emlrtAlias(prhs[6]), "rad", rad);
  real_T inatom = c_emlrt_marshallIn(&st, emlrtAliasP(prhs[7]), "inatom");
  real_T i2 = c_emlrt_marshallIn(&st, emlrtAliasP(prhs[8]), "i2");
  real_T Numthreads = c_emlrt_marshallIn(&st, emlrtAliasP(prhs[9]), "Numthreads");
  real_T area =
      shadowcast_entry(&st, fx, fy, fz, radgas, randPoints, nRot, rad, inatom, i2, Numthreads);
  plhs[0] = shadowcast_marshallOut(area);
  /* The records only borrowed the host's blocks. */
  shadowcast_emxFree_real_T(&st, &rad);
  // Released in reverse order of creation, before the frame that holds their registrations is
  // closed.
  shadowcast_emxFree_real_T(&st, &fz);
  shadowcast_emxFree_real_T(&st, &fy);
  shadowcast_emxFree_real_T(&st, &fx);
  emlrtHeapReferenceStackLeaveFcnR2012b(&st);
}
