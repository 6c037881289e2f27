/* The speed at infinity of a particle that leaves the injection domain with less
 * kinetic energy than its induced-dipole energy, shared by the two trajectory
 * engines. Header-only so the kernels inline it; pure arithmetic, any thread. */
#ifndef SUPPORT_SWEEP_EXIT_H
#define SUPPORT_SWEEP_EXIT_H

#include "mathutil.h"
#include "numerics.h"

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
