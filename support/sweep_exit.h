/* What the two trajectory engines' steps share: whether a particle has left the
 * injection box, whether it is near a charge site, and the speed at infinity of
 * a particle that leaves the injection domain with less kinetic energy than its
 * induced-dipole energy. Header-only so the kernels inline it; pure arithmetic,
 * any thread. */
#ifndef SUPPORT_SWEEP_EXIT_H
#define SUPPORT_SWEEP_EXIT_H

#include "mathutil.h"
#include "numerics.h"

/* Outside the box b (x min, x max, y min, y max, z min, z max), compared in the
 * order x max, x min, y max, y min, z max, z min; strict comparisons: a point on
 * a face is inside, and a NaN coordinate never counts as outside. */
static inline bool sweep_outsideBox(const real_T p[3], const real_T *b)
{
  return p[0] > b[1] || p[0] < b[0] || p[1] > b[3] || p[1] < b[2] || p[2] > b[5] ||
         p[2] < b[4];
}

/* Closer than 4.7 angstrom to a site, for the squared distance rho2 in m^2 (its
 * value in angstrom^2 against 22.09). */
static inline bool sweep_nearSite(real_T rho2) { return rho2 * 1e20 < 22.09; }

/* The least-squares scalar that maps the exit velocity v onto L v_c_t |v| d is
 * L v_c_t (d . v) / |v|, negative for a particle that comes back the way it
 * came; a negative speed would turn the outgoing velocity round, so its
 * magnitude is the speed. */
static inline real_T sweep_fallbackSpeed(real_T L, const real_T d[3], real_T v_c_t,
                                         const real_T v[3])
{
  real_T speed = norm(v);
  real_T target[3];
  for (int j = 0; j < 3; j++) {
    target[j] = ((L * d[j]) * v_c_t) * speed;
  }
  return muDoubleScalarAbs(mrdivide(target, v));
}

#endif
