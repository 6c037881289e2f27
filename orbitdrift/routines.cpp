/* Squares and the 2000-value mean of orbitdrift. Any thread; no host calls. */
#include "routines.h"

#include "arrays.h"

void power_col(const emxArray_real_T *x, emxArray_real_T *y)
{
  const int32_T n = support_emxNumel(x);
  const int32_T old = support_emxNumel(y);
  y->size[0] = n;
  for (int32_T d = 1; d < y->numDimensions; d++) {
    y->size[d] = 1;
  }
  support_emxEnsureCapacity_real_T(y, old);
  for (int32_T i = 0; i < n; i++) {
    y->data[i] = x->data[i] * x->data[i];
  }
}

real_T mean2000(const real_T p[2000])
{
  real_T s = p[0];
  for (int32_T t = 1; t < 2000; t++) {
    s = s + p[t];
  }
  return s / 2000.0;
}
