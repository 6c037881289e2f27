/* Marshalling of shadowcast's inputs and result. Calling thread only; the host's
 * input checks raise for the first input that fails, naming it. */
#include "marshalling.h"

#include "arrays.h"
#include "marshal.h"

void emlrt_marshallIn(const emlrtStack *sp, const mxArray *u, const char *name,
                      emxArray_real_T *y)
{
  support_marshalRow(sp, u, name, y, 150000);
  emlrtDestroyArray(&u);
}

real_T c_emlrt_marshallIn(const emlrtStack *sp, const mxArray *u, const char *name)
{
  real_T v = support_marshalScalar(sp, u, name);
  emlrtDestroyArray(&u);
  return v;
}

const mxArray *shadowcast_marshallOut(real_T u) { return support_scalarOut(u); }
