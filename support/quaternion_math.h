/* Quaternions q = (a, b, c, d), meaning a + b i + c j + d k: the Hamilton product
 * with the bracketing every module relies on for bit-for-bit results, the
 * squared norm and the division by the norm, and the rotation of a point as the
 * vector part of q (0, x, y, z) conj(q). Plain arithmetic, inline, safe on every
 * thread; the callers add their own checks (domain test, sizes). */
#ifndef SUPPORT_QUATERNION_MATH_H
#define SUPPORT_QUATERNION_MATH_H

#include "mathutil.h"
#include "rtwtypes.h"

/* The vector part (i, j, k) of u (x) w; u[0], w[0] scalar parts. */
static inline void support_quatProductVector(const real_T u[4], const real_T w[4], real_T v[3])
{
  v[0] = ((u[0] * w[1] + u[1] * w[0]) + u[2] * w[3]) - u[3] * w[2];
  v[1] = ((u[0] * w[2] - u[1] * w[3]) + u[2] * w[0]) + u[3] * w[1];
  v[2] = ((u[0] * w[3] + u[1] * w[2]) - u[2] * w[1]) + u[3] * w[0];
}

/* r = u (x) w, i j = k. */
static inline void support_quatProduct(const real_T u[4], const real_T w[4], real_T r[4])
{
  real_T v[3];
  support_quatProductVector(u, w, v);
  r[0] = ((u[0] * w[0] - u[1] * w[1]) - u[2] * w[2]) - u[3] * w[3];
  r[1] = v[0];
  r[2] = v[1];
  r[3] = v[2];
}

/* ((a^2 + b^2) + c^2) + d^2. */
static inline real_T support_quatSquaredNorm(const real_T q[4])
{
  return ((q[0] * q[0] + q[1] * q[1]) + q[2] * q[2]) + q[3] * q[3];
}

/* q / sqrt(s) for s its squared norm: a division per part, not a product with the
 * reciprocal (the rounding is part of the result); a NaN part makes every part
 * NaN, the zero quaternion gives 0 / 0. */
static inline void support_quatDivideByNorm(real_T q[4], real_T s)
{
  const real_T m = muDoubleScalarSqrt(s);
  q[0] = q[0] / m;
  q[1] = q[1] / m;
  q[2] = q[2] / m;
  q[3] = q[3] / m;
}

/* The vector part of q p conj(q) for a normalised q and a point quaternion p
 * (its scalar part, normally 0, is multiplied like any other part, so infinite
 * and NaN coordinates propagate as in the full products). The conjugate flips
 * the sign bits, so a zero part becomes -0.0, as a negation does. */
static inline void support_quatRotate(const real_T q[4], const real_T p[4], real_T out[3])
{
  real_T t[4];
  support_quatProduct(q, p, t);
  const real_T conj[4] = {q[0], -q[1], -q[2], -q[3]};
  support_quatProductVector(t, conj, out);
}

#endif
