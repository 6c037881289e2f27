/* Marshalling of inputs and outputs; calling thread only. */
#include "marshal.h"

#include "arrays.h"

// The value is read out before the alias is dropped, so the result does not depend on `a`
// afterwards.
real_T support_marshalScalar(emlrtCTX ctx, const mxArray *a, const char *name)
{
  emlrtMsgIdentifier id = {name, NULL, false};
  const mxArray *alias = emlrtAliasP(a);
  static const int32_T dims = 0;
  // Rank 0 asks the host for a scalar. The read below takes the first element without looking at
  // the size, so it must stay after this check.
  emlrtCheckBuiltInR2012b(ctx, &id, alias, "double", false, 0U, &dims);
  real_T v = *(const real_T *)emlrtMxGetData(alias);
  emlrtDestroyArray(&alias);
  return v;
}

// Leaves the check and the length to support_marshalShortVector. The cast drops const only to fit
// the record: `y` views the host's block and must not outlive `a`.
void support_marshalVector(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y,
                           int32_T bound)
{
  int32_T n;
  const real_T *data = support_marshalShortVector(ctx, a, name, bound, &n);
  support_emxBorrow(y, (void *)data, &n);
}

void support_marshalMatrix(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y,
                           int32_T rows, int32_T cols)
{
  emlrtMsgIdentifier id = {name, NULL, false};
  const mxArray *alias = emlrtAlias(a);
  const int32_T bounds[2] = {rows, cols};
  // Both extents are upper limits, and `sizes` receives the actual ones: with rows 3 and cols 100,
  // a 2 x 7 input gives {2, 7}.
  const boolean_T dynamic[2] = {true, true};
  int32_T sizes[2];
  emlrtCheckVsBuiltInR2012b(ctx, &id, alias, "double", false, 2U, bounds, dynamic, sizes);
  support_emxBorrow(y, emlrtMxGetData(alias), sizes);
  emlrtDestroyArray(&alias);
}

void support_marshalRow(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y,
                        int32_T bound)
{
  emlrtMsgIdentifier id = {name, NULL, false};
  const mxArray *alias = emlrtAlias(a);
  const int32_T bounds[2] = {1, bound};
  // The first extent is fixed at 1 and only the second varies: with bound 8, a 1 x 5 row passes
  // and a 5 x 1 column raises the host's error.
  const boolean_T dynamic[2] = {false, true};
  int32_T sizes[2];
  emlrtCheckVsBuiltInR2012b(ctx, &id, alias, "double", false, 2U, bounds, dynamic, sizes);
  /* The capacity equals the count, so nothing is allocated: the record only
   * points at the host's block. */
  support_emxBorrow(y, emlrtMxGetData(alias), sizes);
  emlrtDestroyArray(&alias);
}

const real_T *support_marshalShortVector(emlrtCTX ctx, const mxArray *a, const char *name,
                                         int32_T bound, int32_T *length)
{
  emlrtMsgIdentifier id = {name, NULL, false};
  const mxArray *alias = emlrtAlias(a);
  const int32_T bounds[1] = {bound};
  const boolean_T dynamic[1] = {true};
  int32_T sizes[1];
  emlrtCheckVsBuiltInR2012b(ctx, &id, alias, "double", false, 1U, bounds, dynamic, sizes);
  const real_T *data = (const real_T *)emlrtMxGetData(alias);
  *length = sizes[0];
  // Drops only the alias; the returned pointer stays usable because the caller's `a` still holds
  // the block.
  emlrtDestroyArray(&alias);
  return data;
}

const mxArray *support_scalarOut(real_T u)
{
  const mxArray *y = NULL;
  emlrtAssign(&y, emlrtCreateDoubleScalar(u));
  return y;
}

const mxArray *emptyDoubleOut(void)
{
  static const int32_T dims[2] = {0, 0};
  mxArray *m = emlrtCreateNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL);
  try {
    emlrtMxSetData(m, NULL);
    emlrtSetDimensions(m, dims, 2);
  } catch (...) {
    /* Not returned: released here, also when no call of the host's would. */
    emlrtDestroyCreatedArray(m);
    throw;
  }
  const mxArray *y = NULL;
  emlrtAssign(&y, m);
  return y;
}
