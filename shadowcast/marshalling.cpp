/* Marshalling of shadowcast's inputs and result. Calling thread only; the host's
 * input checks raise for the first input that fails, naming it. */
#include "marshalling.h"

#include "arrays.h"
#include "marshal.h"

void emlrt_marshallIn(const emlrtStack *sp, const mxArray *u, const char *name,
                      emxArray_real_T *y)
{
  emlrtMsgIdentifier thisId = {name, nullptr, false};
  static const int32_T bounds[2] = {1, 150000};
  static const boolean_T variable[2] = {false, true};
  int32_T sizes[2];
  emlrtCheckVsBuiltInR2012b(sp, &thisId, u, "double", false, 2U, bounds, variable, sizes);
  /* The capacity equals the count before the size is set, so nothing is
   * allocated: the record only points at the host's block. */
  support_emxBorrow(y, emlrtMxGetData(u), sizes);
  emlrtDestroyArray(&u);
}

real_T c_emlrt_marshallIn(const emlrtStack *sp, const mxArray *u, const char *name)
{
  real_T v = support_marshalScalar(sp, u, name);
  emlrtDestroyArray(&u);
  return v;
}

const mxArray *emlrt_marshallOut(real_T u)
{
  const mxArray *y = nullptr;
  emlrtAssign(&y, emlrtCreateDoubleScalar(u));
  return y;
}
