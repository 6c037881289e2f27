/* Squares and the 2000-value mean of orbitdrift. Any thread; no host calls. */
#include "routines.h"

#include "numerics.h"

void power_col(const emxArray_real_T *x, emxArray_real_T *y) { b_power(x, y); }

real_T mean2000(const real_T p[2000])
{
  real_T s = p[0];
  for (int32_T t = 1; t < 2000; t++) {
    s = s + p[t];
  }
  return s / 2000.0;
}
