/* Small numeric routines shared by the orbitsweep and orbitdrift engines (see
 * numerics.h). Called from any thread: pure arithmetic on the caller's records,
 * no host calls. The order of every sum and product is part of the results. */
#include "numerics.h"

#include "arrays.h"
#include "convert.h"
#include "mathutil.h"

namespace {

/* 2^-563: the starting scale of the 2-norm. Below it the squares of the scaled
 * elements cannot underflow to zero before they are summed. */
const real_T kNormScale = 3.312168642111238e-170;
/* 2^-970 and 2^970: the rescaling of a reflection whose length would make
 * 1 / (alpha - beta) overflow. */
const real_T kSafeMin = 1.0020841800044864e-292;
const real_T kSafeMinInv = 9.9792015476736e+291;
const real_T kEps = 2.220446049250313e-16; /* 2^-52 */
const real_T kOneThird = 0.3333333333333333; /* the double nearest 1/3 */

/* Sets a vector result to n elements (first extent n, any further extent 1) and
 * grows it, keeping the elements it held. */
void setColumn(void *emx, int32_T n, size_t elementSize)
{
  emxArray__common *a = (emxArray__common *)emx;
  int32_T old = support_emxNumel(a);
  a->size[0] = n;
  for (int32_T d = 1; d < a->numDimensions; d++) {
    a->size[d] = 1;
  }
  support_emxEnsureCapacity(a, old, elementSize);
}

/* The scaled 2-norm of n consecutive doubles. y holds the sum of squares in units
 * of scale^2; a larger element becomes the new scale and the old sum is rescaled.
 * A NaN element fails `a > scale`, so it lands in the second branch and makes y
 * NaN from there on. */
real_T scaledNorm(const real_T *x, int n)
{
  real_T scale = kNormScale;
  real_T y = 0.0;
  for (int k = 0; k < n; k++) {
    real_T a = muDoubleScalarAbs(x[k]);
    if (a > scale) {
      real_T t = scale / a;
      y = 1.0 + y * t * t;
      scale = a;
    } else {
      real_T t = a / scale;
      y += t * t;
    }
  }
  return scale * muDoubleScalarSqrt(y);
}

/* hypot(alpha, xnorm) with the sign opposite to alpha. `alpha >= 0` is false for
 * a NaN alpha, which leaves the length positive. */
real_T reflectorLength(real_T alpha, real_T xnorm)
{
  real_T beta = muDoubleScalarHypot(alpha, xnorm);
  if (alpha >= 0.0) {
    beta = -beta;
  }
  return beta;
}

} // namespace

extern "C" {

void b_sqrt(const emxArray_real_T *x, emxArray_real_T *y)
{
  int32_T n = support_emxNumel(x);
  setColumn(y, n, sizeof(real_T));
  for (int32_T i = 0; i < n; i++) {
    y->data[i] = muDoubleScalarSqrt(x->data[i]);
  }
}

void c_sqrt(emxArray_real_T *x)
{
  int32_T n = support_emxNumel(x);
  for (int32_T i = 0; i < n; i++) {
    x->data[i] = muDoubleScalarSqrt(x->data[i]);
  }
}

void d_sqrt(real_T *x) { *x = muDoubleScalarSqrt(*x); }

void b_power(const emxArray_real_T *x, emxArray_real_T *y)
{
  int32_T n = support_emxNumel(x);
  setColumn(y, n, sizeof(real_T));
  for (int32_T i = 0; i < n; i++) {
    y->data[i] = x->data[i] * x->data[i];
  }
}

void rdivide(const emxArray_real_T *x, emxArray_real_T *y)
{
  int32_T n = support_emxNumel(x);
  if (x->numDimensions == y->numDimensions) {
    int32_T old = support_emxNumel(y);
    for (int32_T d = 0; d < x->numDimensions; d++) {
      y->size[d] = x->size[d];
    }
    support_emxEnsureCapacity_real_T(y, old);
  } else {
    setColumn(y, n, sizeof(real_T));
  }
  for (int32_T i = 0; i < n; i++) {
    y->data[i] = 1.0 / x->data[i];
  }
}

void b_exp(real_T x[3])
{
  for (int k = 0; k < 3; k++) {
    x[k] = muDoubleScalarExp(x[k]);
  }
}

void b_abs(real_T x, real_T *y_data, int32_T y_size[2])
{
  y_size[0] = 1;
  y_size[1] = 1;
  y_data[0] = muDoubleScalarAbs(x);
}

void c_abs(const emxArray_real_T *x, emxArray_real_T *y)
{
  int32_T n = support_emxNumel(x);
  setColumn(y, n, sizeof(real_T));
  for (int32_T i = 0; i < n; i++) {
    y->data[i] = muDoubleScalarAbs(x->data[i]);
  }
}

void d_abs(const real_T x[18], real_T y[18])
{
  for (int k = 0; k < 18; k++) {
    y[k] = muDoubleScalarAbs(x[k]);
  }
}

real_T sum(const emxArray_real_T *x)
{
  int32_T n = support_emxNumel(x);
  real_T s = 0.0;
  if (n > 0) {
    s = x->data[0];
    for (int32_T i = 1; i < n; i++) {
      s += x->data[i];
    }
  }
  return s;
}

void b_sum(const emxArray_real_T *x, real_T *y_data, int32_T y_size[2])
{
  y_size[0] = 1;
  y_size[1] = 1;
  y_data[0] = sum(x);
}

void c_sum(const emxArray_real_T *x, real_T y[3])
{
  int32_T n = x->size[0];
  for (int j = 0; j < 3; j++) {
    real_T s = 0.0;
    if (n > 0) {
      const real_T *col = x->data + (size_t)n * (size_t)j;
      s = col[0];
      for (int32_T i = 1; i < n; i++) {
        s += col[i];
      }
    }
    y[j] = s;
  }
}

void repmat(const real_T v[3], real_T count, emxArray_real_T *b)
{
  int32_T m = support_truncToInt32(count);
  /* A count below one asks for no row; a negative extent would make the record's
   * element count meaningless. */
  if (m < 0) {
    m = 0;
  }
  int32_T old = support_emxNumel(b);
  b->size[0] = m;
  b->size[1] = 3;
  support_emxEnsureCapacity_real_T(b, old);
  for (int j = 0; j < 3; j++) {
    real_T *col = b->data + (size_t)m * (size_t)j;
    for (int32_T i = 0; i < m; i++) {
      col[i] = v[j];
    }
  }
}

void any(const emxArray_boolean_T *x, boolean_T *y_data, int32_T y_size[2])
{
  y_size[0] = 1;
  y_size[1] = 1;
  y_data[0] = c_any(x);
}

void b_any(const emxArray_boolean_T *x, boolean_T y[3])
{
  int32_T n = x->size[0];
  for (int j = 0; j < 3; j++) {
    const boolean_T *col = x->data + (size_t)n * (size_t)j;
    boolean_T found = false;
    for (int32_T i = 0; i < n && !found; i++) {
      found = col[i];
    }
    y[j] = found;
  }
}

boolean_T c_any(const emxArray_boolean_T *x)
{
  int32_T n = support_emxNumel(x);
  for (int32_T i = 0; i < n; i++) {
    if (x->data[i]) {
      return true;
    }
  }
  return false;
}

boolean_T b_all(const boolean_T x[3]) { return x[0] && x[1] && x[2]; }

boolean_T all(const emxArray_boolean_T *x)
{
  int32_T n = support_emxNumel(x);
  /* "All of nothing" is false here: an empty matrix never passes the test. */
  if (n < 1) {
    return false;
  }
  for (int32_T i = 0; i < n; i++) {
    if (!x->data[i]) {
      return false;
    }
  }
  return true;
}

boolean_T ifWhileCond(boolean_T x) { return x; }

real_T norm(const real_T x[3]) { return scaledNorm(x, 3); }

real_T xnrm2(const real_T x[3]) { return scaledNorm(x + 1, 2); }

real_T mrdivide(const real_T a[3], const real_T b[3])
{
  /* One Householder reflection H = I - tau [1; v] [1, v] takes the column b to
   * (beta, 0, 0); x is then (H a)(1) / beta. */
  real_T alpha = b[0];
  real_T v[2] = {b[1], b[2]};
  real_T xnorm = xnrm2(b);
  real_T tau = 0.0;
  if (xnorm != 0.0) { /* a NaN xnorm counts as non-zero */
    real_T beta = reflectorLength(alpha, xnorm);
    if (muDoubleScalarAbs(beta) < kSafeMin) {
      /* The reflection is so short that 1 / (alpha - beta) would overflow: scale
       * it up until it is representable, build it there, scale beta back. beta is
       * not zero here (xnorm > 0), so the loop ends. */
      int count = 0;
      do {
        v[0] *= kSafeMinInv;
        v[1] *= kSafeMinInv;
        beta *= kSafeMinInv;
        alpha *= kSafeMinInv;
        count++;
      } while (muDoubleScalarAbs(beta) < kSafeMin);
      xnorm = scaledNorm(v, 2);
      beta = reflectorLength(alpha, xnorm);
      tau = (beta - alpha) / beta;
      real_T f = 1.0 / (alpha - beta);
      v[0] *= f;
      v[1] *= f;
      for (int k = 0; k < count; k++) {
        beta *= kSafeMin;
      }
      alpha = beta;
    } else {
      tau = (beta - alpha) / beta;
      real_T f = 1.0 / (alpha - beta);
      v[0] *= f;
      v[1] *= f;
      alpha = beta;
    }
  }
  real_T r = alpha;
  real_T c = a[0];
  if (tau != 0.0) {
    real_T w = ((a[0] + v[0] * a[1]) + v[1] * a[2]) * tau;
    if (w != 0.0) {
      c = a[0] - w;
    }
  }
  /* Rank test. Written as "not (tol >= |r|)" so that r = 0 and an infinite r
   * (tol equals |r|) give rank 0, while a NaN r passes and carries the NaN into
   * the quotient instead of hiding it behind a 0. */
  real_T absr = muDoubleScalarAbs(r);
  real_T tol = absr * 3.0 * kEps;
  if (!(tol >= absr)) {
    return c / r;
  }
  return 0.0;
}

real_T nthroot(real_T x)
{
  real_T y;
  if (x < 0.0) {
    y = -muDoubleScalarPower(-x, kOneThird);
  } else {
    y = muDoubleScalarPower(x, kOneThird);
  }
  /* Infinities, NaN and zero are their own roots; the correction below would turn
   * them into NaN (0 / 0, inf - inf). */
  if (muDoubleScalarIsInf(y) || muDoubleScalarIsNaN(y) || x == 0.0) {
    return y;
  }
  /* The power with an inexact 1/3 can miss an exact root by an ulp (64 gives
   * 3.9999999999999996); one Newton step brings it back when the cube misses x. */
  real_T p = muDoubleScalarPower(y, 3.0);
  real_T d = p - x;
  if (d != 0.0) {
    y -= d / ((p / y) * 3.0);
  }
  return y;
}

real_T mean(const emxArray_real_T *x)
{
  int32_T n = support_emxNumel(x);
  if (n == 0) {
    return 0.0 / 0.0; /* the mean of nothing is NaN */
  }
  /* One running sum, no blocking or pairwise summation: the last bit depends on
   * the order. */
  real_T s = x->data[0];
  for (int32_T i = 1; i < n; i++) {
    s += x->data[i];
  }
  return s / (real_T)n;
}

} // extern "C"
