/* Blocked column sums shared by the modules whose means are formed this way. The
 * order below must not change. Pure. */
#include "blockedsum.h"

/* A run of at most 1024 elements, from its first element. */
static real_T runSum(const real_T *x, int32_T n)
{
  real_T s = 0.0;
  if (n > 0) {
    s = x[0];
    for (int32_T k = 1; k < n; k++) {
      s += x[k];
    }
  }
  return s;
}

real_T sumColumnB(const real_T *x, int32_T n) { return b_sumColumnB(x, n, 1); }

real_T b_sumColumnB(const real_T *x, int32_T n, int32_T start)
{
  const real_T *p = x + (start - 1);
  if (n <= 1024) {
    return runSum(p, n);
  }
  int32_T full = n / 1024;
  int32_T rest = n - full * 1024;
  real_T s = runSum(p, 1024);
  for (int32_T blk = 1; blk < full; blk++) {
    s += runSum(p + blk * 1024, 1024);
  }
  if (rest > 0) {
    s += runSum(p + full * 1024, rest);
  }
  return s;
}

real_T sumColumnB4(const real_T *x, int32_T start)
{
  const real_T *p = x + (start - 1);
  real_T s1 = runSum(p, 1024);
  real_T s2 = runSum(p + 1024, 1024);
  real_T s3 = runSum(p + 2048, 1024);
  real_T s4 = runSum(p + 3072, 1024);
  return (s1 + s2) + (s3 + s4);
}

real_T support_blockedColumnSum(const real_T *x, int32_T n)
{
  if (n == 0) {
    return 0.0;
  }
  if (n <= 4095) {
    return sumColumnB(x, n);
  }
  int32_T groups = n / 4096;
  int32_T rest = n - groups * 4096;
  real_T s = sumColumnB4(x, 1);
  for (int32_T g = 1; g < groups; g++) {
    s += sumColumnB4(x, g * 4096 + 1);
  }
  if (rest > 0) {
    s += b_sumColumnB(x, rest, groups * 4096 + 1);
  }
  return s;
}
