/* Quaternion orientation and point rotation of shadowcast. The products are
 * written out term by term in the order the array form evaluates them, so that a
 * point rotated here is bit for bit the point the array form gives. No host call
 * except the host's generator in randrot and the domain error. */
#include "quaternion.h"

#include "mathutil.h"
#include "sites.h"
#include "streams.h"

void quaternionBase_normalize(const emlrtStack *sp, real_T q[4])
{
  real_T s = ((q[0] * q[0] + q[1] * q[1]) + q[2] * q[2]) + q[3] * q[3];
  /* A sum of squares is never negative; NaN is not below 0 either and runs on. */
  if (0.0 > s) {
    shadowcast_raise(sp, &i_emlrtRTEI, "Coder:toolbox:ElFunDomainError",
                     "Domain error: sqrt of the negative squared norm of a quaternion");
  }
  real_T m = muDoubleScalarSqrt(s);
  /* A division per part, not a product with 1 / m: the rounding is part of the
   * result. */
  q[0] = q[0] / m;
  q[1] = q[1] / m;
  q[2] = q[2] / m;
  q[3] = q[3] / m;
}

void randrot(const emlrtStack *sp, real_T q[4])
{
  real_T g[4];
  randn(sp, g);
  q[0] = g[0];
  q[1] = g[1];
  q[2] = g[2];
  q[3] = g[3];
  quaternionBase_normalize(sp, q);
}

void shadowcast_rotateKernel(const real_T q[4], const real_T *x, const real_T *y,
                             const real_T *z, int32_T n, real_T *rx, real_T *ry, real_T *rz)
{
  const real_T qa = q[0];
  const real_T qb = q[1];
  const real_T qc = q[2];
  const real_T qd = q[3];
  /* conj(q): the sign bits flipped, so a zero part becomes -0.0. */
  const real_T sa = qa;
  const real_T sb = -qb;
  const real_T sc = -qc;
  const real_T sd = -qd;
  for (int32_T k = 0; k < n; k++) {
    /* The point as the pure quaternion (0, x, y, z); the zero real part is
     * multiplied like any other, so infinities and NaNs propagate as in the
     * array form. */
    const real_T pa = 0.0;
    const real_T pb = x[k];
    const real_T pc = y[k];
    const real_T pd = z[k];
    /* T = q (x) P */
    const real_T ta = ((qa * pa - qb * pb) - qc * pc) - qd * pd;
    const real_T tb = ((qa * pb + qb * pa) + qc * pd) - qd * pc;
    const real_T tc = ((qa * pc - qb * pd) + qc * pa) + qd * pb;
    const real_T td = ((qa * pd + qb * pc) - qc * pb) + qd * pa;
    /* R = T (x) conj(q); its real part is dropped. */
    rx[k] = ((ta * sb + tb * sa) + tc * sd) - td * sc;
    ry[k] = ((ta * sc - tb * sd) + tc * sa) + td * sb;
    if (rz != nullptr) {
      rz[k] = ((ta * sd + tb * sc) - tc * sb) + td * sa;
    }
  }
}

void quaternionBase_rotatepoint(const emlrtStack *sp, const real_T q[4], const real_T *x,
                                const real_T *y, const real_T *z, int32_T n, real_T *rx,
                                real_T *ry, real_T *rz)
{
  /* A quaternion from randrot is normalised a second time here; the second
   * division moves the parts at most in their last bits and is kept. */
  real_T qn[4] = {q[0], q[1], q[2], q[3]};
  quaternionBase_normalize(sp, qn);
  shadowcast_rotateKernel(qn, x, y, z, n, rx, ry, rz);
}
