/* Subspace angle of two rows, the one-row singular value decomposition behind it
 * (Householder reduction, formed right factor, one deflating rotation), the
 * level-1 vector routines it uses, and b_acos. Called by the trajectory kernels
 * on every thread: pure arithmetic on the caller's arrays, no BLAS call (the
 * rotation generator is written here so that nothing enters the library from a
 * parallel region). */
#include "subspace.h"

#include <math.h>

#include "mathutil.h"
#include "numerics.h"

namespace {

const real_T kEps = 2.220446049250313e-16;   /* 2^-52 */
const real_T kTiny = 1.0020841800044864e-292; /* 2^-970 */
const real_T kSafeMin = 2.2250738585072014e-308; /* 2^-1022 */
const real_T kSafeMax = 4.49423283715579e+307;   /* 2^1022 */

/* A super-diagonal element small beside its two diagonal neighbours. The
 * relative test after more than 20 sweeps never arises for one row: a single
 * deflation ends the iteration. */
bool negligible(real_T e, real_T sl, real_T sl1)
{
  real_T ae = muDoubleScalarAbs(e);
  return ae <= kEps * (muDoubleScalarAbs(sl) + muDoubleScalarAbs(sl1)) || ae <= kTiny;
}

} // namespace

extern "C" {

void b_acos(real_T *x) { *x = muDoubleScalarAcos(*x); }

void xscal(real_T a, real_T x[], int32_T i0)
{
  if (i0 > 2147483645) {
    return; /* i0 + 2 would not be a position */
  }
  for (int32_T k = i0; k <= i0 + 2; k++) {
    x[k - 1] *= a;
  }
}

real_T xdotc(int32_T n, const real_T x[], int32_T i0, const real_T y[], int32_T j0)
{
  real_T d = 0.0;
  for (int32_T k = 0; k < n; k++) {
    d += x[i0 - 1 + k] * y[j0 - 1 + k];
  }
  return d;
}

void xaxpy(int32_T n, real_T a, const real_T x[], int32_T i0, real_T y[], int32_T j0)
{
  if (n <= 0 || a == 0.0) {
    return;
  }
  for (int32_T k = 0; k < n; k++) {
    y[j0 - 1 + k] = a * x[i0 - 1 + k] + y[j0 - 1 + k];
  }
}

/* The plane rotation that zeroes b against a, as the reference drotg generates
 * it since its scaled rewrite (no overflow for large finite a and b):
 * a receives r, b the reconstruction value z, c and s the rotation. */
void xrotg(real_T *a, real_T *b, real_T *c, real_T *s)
{
  *c = 0.0;
  *s = 0.0;
  real_T an = muDoubleScalarAbs(*a);
  real_T bn = muDoubleScalarAbs(*b);
  if (bn == 0.0) {
    *c = 1.0;
    *s = 0.0;
    *b = 0.0;
    return;
  }
  if (an == 0.0) {
    *c = 0.0;
    *s = 1.0;
    *a = *b;
    *b = 1.0;
    return;
  }
  real_T scl = an > bn ? an : bn;
  scl = scl > kSafeMin ? scl : kSafeMin;
  scl = scl < kSafeMax ? scl : kSafeMax;
  real_T sigma = an > bn ? copysign(1.0, *a) : copysign(1.0, *b);
  real_T as = *a / scl;
  real_T bs = *b / scl;
  real_T r = sigma * (scl * muDoubleScalarSqrt(as * as + bs * bs));
  *c = *a / r;
  *s = *b / r;
  real_T z;
  if (an > bn) {
    z = *s;
  } else if (*c != 0.0) {
    z = 1.0 / *c;
  } else {
    z = 1.0;
  }
  *a = r;
  *b = z;
}

void xrot(real_T V[9], int32_T j0, real_T c, real_T s)
{
  for (int32_T k = 0; k < 3; k++) {
    real_T p = V[k];
    real_T q = V[j0 - 1 + k];
    V[k] = c * p + s * q;
    V[j0 - 1 + k] = c * q - s * p;
  }
}

void xswap(real_T V[9], int32_T i0, int32_T j0)
{
  for (int32_T k = 0; k < 3; k++) {
    real_T t = V[i0 - 1 + k];
    V[i0 - 1 + k] = V[j0 - 1 + k];
    V[j0 - 1 + k] = t;
  }
}

void xzsvdc(const real_T x[3], real_T *U, real_T *s_out, real_T V[9])
{
  real_T w[3] = {x[0], x[1], x[2]};
  for (int k = 0; k < 9; k++) {
    V[k] = 0.0;
  }
  /* One row: no left reflection; the right one folds elements 2 and 3 onto the
   * super-diagonal. */
  real_T e1 = xnrm2(w);
  if (e1 != 0.0) {
    if (w[1] < 0.0) {
      e1 = -e1;
    }
    if (muDoubleScalarAbs(e1) >= kTiny) {
      real_T r = 1.0 / e1;
      w[1] *= r;
      w[2] *= r;
    } else {
      w[1] /= e1;
      w[2] /= e1;
    }
    w[1] += 1.0;
  }
  e1 = -e1;
  V[1] = w[1];
  V[2] = w[2];

  /* Bidiagonal (s1, s2) with super-diagonal (e1, 0). */
  real_T s[2] = {x[0], 0.0};
  real_T e = e1;
  real_T u = 1.0;

  /* Right factor, columns 3, 2, then 1 with the reflection applied to 2 and 3. */
  V[8] = 1.0;
  V[4] = 1.0;
  if (e != 0.0) {
    for (int32_T j = 2; j <= 3; j++) {
      int32_T j0 = 3 * (j - 1) + 2;
      real_T t = -(xdotc(2, V, 2, V, j0) / V[1]);
      xaxpy(2, t, V, 2, V, j0);
    }
  }
  V[0] = 1.0;
  V[1] = 0.0;
  V[2] = 0.0;

  /* Non-negative diagonal and super-diagonal. */
  if (s[0] != 0.0) {
    real_T t = muDoubleScalarAbs(s[0]);
    real_T r = s[0] / t;
    s[0] = t;
    e = e / r;
    u = r * u;
  }
  if (e != 0.0) {
    real_T t = muDoubleScalarAbs(e);
    real_T r = t / e;
    e = t;
    s[1] = s[1] * r;
    xscal(r, V, 4);
  }
  if (s[1] != 0.0) {
    s[1] = muDoubleScalarAbs(s[1]);
  }

  /* The zero second diagonal element is deflated by one rotation of columns 1
   * and 2 (or the super-diagonal is already negligible); both values have then
   * converged. */
  if (negligible(e, s[0], s[1])) {
    e = 0.0;
  } else {
    real_T f = e;
    e = 0.0;
    real_T t1 = s[0];
    real_T cs, sn;
    xrotg(&t1, &f, &cs, &sn);
    s[0] = t1;
    xrot(V, 4, cs, sn);
  }
  for (int32_T l = 1; l >= 0; l--) {
    if (s[l] < 0.0) {
      s[l] = -s[l];
      xscal(-1.0, V, 3 * l + 1);
    }
  }
  if (s[0] < s[1]) {
    real_T t = s[0];
    s[0] = s[1];
    s[1] = t;
    xswap(V, 1, 4);
  }
  *U = u;
  *s_out = s[0];
}

void modified_orth(const real_T x[3], real_T *u, int32_T *r)
{
  real_T s;
  if (!muDoubleScalarIsNaN(x[0]) && !muDoubleScalarIsInf(x[0]) &&
      !muDoubleScalarIsNaN(x[1]) && !muDoubleScalarIsInf(x[1]) &&
      !muDoubleScalarIsNaN(x[2]) && !muDoubleScalarIsInf(x[2])) {
    real_T V[9];
    xzsvdc(x, u, &s, V);
  } else {
    *u = NAN;
    s = NAN;
  }
  /* Tolerance: the larger dimension (3) times s times eps; NaN fails. */
  *r = s > (s * 3.0) * kEps ? 1 : 0;
}

real_T subspace(const real_T a[3], const real_T b[3])
{
  real_T ua, ub;
  int32_T ra, rb;
  modified_orth(a, &ua, &ra);
  modified_orth(b, &ub, &rb);
  real_T t = ub;
  if (ra >= 1 && rb >= 1) {
    t = ub - (ub * ua) * ua;
  }
  if (rb < 1) {
    t = 0.0;
  }
  real_T at = muDoubleScalarAbs(t);
  if (at > 1.0) {
    at = 1.0;
  }
  return muDoubleScalarAsin(at);
}

} // extern "C"
