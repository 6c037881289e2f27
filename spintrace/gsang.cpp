/* Scattering angle of one gas particle: velocity Verlet in the ion-gas force with a
 * step that follows the nearest-atom distance, and the angle between the initial
 * and final velocity. Called serially by the impact-parameter search and on every
 * thread of the trajectory loop: no allocation; the only host call is the loss
 * message, which from a worker thread goes through the run-time layer's queue. */
#include "gsang.h"

#include "mathutil.h"
#include "potential.h"

extern "C" double ddot_(const int *n, const double *x, const int *incx, const double *y,
                        const int *incy);

real_T spintrace_stepLength(real_T d, real_T vtherm, real_T maxTimeStep, real_T minTimeStep,
                            real_T timeStepCorrector)
{
  real_T dt = (((d * 1e10) * d) / timeStepCorrector) / vtherm;
  if (dt > maxTimeStep) {
    dt = maxTimeStep;
  } else if (minTimeStep > dt) {
    dt = minTimeStep;
  } /* a NaN step fails both tests and stays NaN */
  return dt;
}

void spintrace_followTrajectory(real_T vtherm, real_T vx, real_T vy, real_T vz, real_T x,
                                real_T y, real_T z, real_T mu, const real_T *fx,
                                const real_T *fy, const real_T *fz, real_T dipol,
                                real_T inatom, const real_T *pcharge, const real_T *eox4_ro6,
                                const real_T *eox4_ro12, const real_T *eox4_dro6,
                                const real_T *eox4_dro12, real_T maxTimeStep,
                                real_T minTimeStep, real_T timeStepCorrector, real_T qpol_calc,
                                const real_T *const_k, real_T const1, real_T const12,
                                spintrace_Trajectory *out)
{
  real_T p[3] = {x, y, z};
  real_T v[3] = {vx, vy, vz};
  real_T a[3];
  real_T h[3];
  real_T g[3];
  real_T dmin;
  /* The first step follows the start point's distance from the origin; the loop
   * ends once the nearest atom is at least that far away again. */
  const real_T r0 = muDoubleScalarSqrt((x * x + y * y) + z * z);
  real_T dt = spintrace_stepLength(r0, vtherm, maxTimeStep, minTimeStep, timeStepCorrector);
  dljpot(p[0], p[1], p[2], fx, fy, fz, dipol, inatom, pcharge, eox4_ro6, eox4_ro12, eox4_dro6,
         eox4_dro12, qpol_calc, const_k, const1, const12, g, &dmin);
  for (int32_T c = 0; c < 3; c++) {
    a[c] = -g[c] / mu;
  }
  boolean_T lost = false;
  int32_T i = 1;
  /* At least 49 steps: the counter must reach 50 before the distance test alone
   * may end the loop (a NaN dmin fails the distance test). */
  while (r0 > dmin || i < SPINTRACE_MIN_STEPS_BOUND) {
    for (int32_T c = 0; c < 3; c++) {
      h[c] = (a[c] * dt) * 0.5 + v[c];
      p[c] = p[c] + h[c] * dt;
    }
    dljpot(p[0], p[1], p[2], fx, fy, fz, dipol, inatom, pcharge, eox4_ro6, eox4_ro12,
           eox4_dro6, eox4_dro12, qpol_calc, const_k, const1, const12, g, &dmin);
    for (int32_T c = 0; c < 3; c++) {
      a[c] = -g[c] / mu;
      v[c] = (a[c] * dt) * 0.5 + h[c];
    }
    dt = spintrace_stepLength(dmin, vtherm, maxTimeStep, minTimeStep, timeStepCorrector);
    if (i == SPINTRACE_MAX_STEPS) {
      /* Lost even if this step would have ended the loop. */
      lost = true;
      break;
    }
    i++;
  }
  out->steps = lost ? i : i - 1;
  out->lost = lost;
  for (int32_T c = 0; c < 3; c++) {
    out->pos[c] = p[c];
    out->vel[c] = v[c];
  }
  out->dt = dt;
}

/* 2-norm of three components without overflow or underflow: running scale
 * starting at 2^-563 and the sum of squared ratios. */
static real_T scaledNorm3(const real_T u[3])
{
  real_T scale = 3.3121686421112381e-170; /* 2^-563 */
  real_T s = 0.0;
  for (int32_T c = 0; c < 3; c++) {
    const real_T absc = muDoubleScalarAbs(u[c]);
    if (absc > scale) {
      const real_T t = scale / absc;
      s = (s * t) * t + 1.0;
      scale = absc;
    } else {
      const real_T t = absc / scale;
      s = s + t * t;
    }
  }
  return muDoubleScalarSqrt(s) * scale;
}

real_T spintrace_scatteringAngle(const real_T vin[3], const real_T vout[3])
{
  const int n = 3;
  const int inc = 1;
  const real_T dot = ddot_(&n, vin, &inc, vout, &inc);
  real_T c = dot / (scaledNorm3(vin) * scaledNorm3(vout));
  /* Rounding can put the cosine of a nearly straight or nearly reversed path just
   * beyond +-1, where acos gives NaN and would stop the impact-parameter search or
   * poison the integrals. A NaN (zero speed) stays NaN. */
  if (c > 1.0) {
    c = 1.0;
  } else if (c < -1.0) {
    c = -1.0;
  }
  return muDoubleScalarAcos(c);
}

real_T gsangGasRot(emlrtCTX ctx, real_T vtherm, real_T v, real_T vx, real_T vy, real_T vz,
                   real_T x, real_T y, real_T z, real_T mu, const real_T *fx, const real_T *fy,
                   const real_T *fz, real_T dipol, real_T inatom, const real_T *pcharge,
                   const real_T *eox4_ro6, const real_T *eox4_ro12, const real_T *eox4_dro6,
                   const real_T *eox4_dro12, real_T maxTimeStep, real_T minTimeStep,
                   real_T timeStepCorrector, real_T qpol_calc, const real_T *const_k,
                   real_T const1, real_T const12)
{
  spintrace_Trajectory tr;
  spintrace_followTrajectory(vtherm, vx, vy, vz, x, y, z, mu, fx, fy, fz, dipol, inatom,
                             pcharge, eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12, maxTimeStep,
                             minTimeStep, timeStepCorrector, qpol_calc, const_k, const1,
                             const12, &tr);
  if (tr.lost) {
    /* The host's print is not thread-safe: a worker thread hands the text to the
     * run-time layer, which writes it from the calling thread after the join. */
    if (emlrtIsInParallelRegion(ctx)) {
      emlrtMexPrintf(ctx, "trajectory lost: b = %1.4e, v= %1.4e\n", x, v);
    } else {
      mexPrintf("trajectory lost: b = %1.4e, v= %1.4e\n", x, v);
    }
    return SPINTRACE_LOST_ANGLE;
  }
  const real_T vin[3] = {vx, vy, vz};
  return spintrace_scatteringAngle(vin, tr.vel);
}
