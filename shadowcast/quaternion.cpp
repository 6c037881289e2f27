/* Quaternion orientation and point rotation of shadowcast, on the quaternion
 * arithmetic of module support (the products in the order the array form
 * evaluates them, so a point rotated here is bit for bit the point the array form
 * gives), with this module's checks. No host call except the host's generator in
 * randrot and the domain error. */
#include "quaternion.h"

#include "mathutil.h"
#include "quaternion_math.h"
#include "sites.h"
#include "streams.h"

void quaternionBase_normalize(const emlrtStack *sp, real_T q[4])
{
  const real_T s = support_quatSquaredNorm(q);
  /* A sum of squares is never negative; NaN is not below 0 either and runs on. */
  if (0.0 > s) {
    shadowcast_raise(sp, &i_emlrtRTEI, "Coder:toolbox:ElFunDomainError",
                     "Domain error: sqrt of the negative squared norm of a quaternion");
  }
  support_quatDivideByNorm(q, s);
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

void shadowcast_rotatePlain(const real_T q[4], const real_T *x, const real_T *y,
                            const real_T *z, int32_T n, real_T *rx, real_T *ry, real_T *rz)
{
  for (int32_T k = 0; k < n; k++) {
    /* The point as the pure quaternion (0, x, y, z). */
    const real_T p[4] = {0.0, x[k], y[k], z[k]};
    real_T r[3];
    support_quatRotate(q, p, r);
    rx[k] = r[0];
    ry[k] = r[1];
    if (rz != nullptr) {
      rz[k] = r[2];
    }
  }
}

void shadowcast_rotateKernel(const real_T q[4], const real_T *x, const real_T *y,
                             const real_T *z, int32_T n, real_T *rx, real_T *ry, real_T *rz)
{
  shadowcast_rotateKernelOfWidth(0)(q, x, y, z, n, rx, ry, rz);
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
