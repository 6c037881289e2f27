/* The trajectory skeleton every orbitsweep integrator runs: the start velocity
 * raised by the induced-dipole energy, the velocity Verlet loop with its adaptive
 * step, the refinement near strong charges, the exit test, the step cap, the
 * outcome record and the result with its speed rules. A force model supplies only
 * what differs between the integrators (see ForceModel below). Included by the
 * integrator files alone; called on every thread at once: arithmetic only, no
 * host call, no allocation. */
#ifndef ORBITSWEEP_TRAJECTORY_H
#define ORBITSWEEP_TRAJECTORY_H

#include <math.h>

#include "convert.h"
#include "integrators.h"
#include "kernel_passes.h"
#include "mathutil.h"
#include "numerics.h"
#include "sweep_exit.h"

namespace orbitsweep_kernel {

const real_T kAngstrom = 1e-10;         /* m per angstrom */
const real_T kPerSquareAngstrom = 1e20; /* m^-2 to angstrom^-2 */
const real_T kDtFloor = 1e-16;          /* s */

/* A force model is a class with
 *   static constexpr real_T kDtCeil;                 upper clamp of the step (s)
 *   static constexpr bool kResultFromFinalVelocity;  the fast-exit rule's velocity
 *   real_T stepBase(real_T v_c) const;               step length per squared angstrom
 *                                                    before the division by deltatenhance
 *   real_T dipoleFactor() const;                     factor of |E|^2 in the dipole energy
 *   real_T entryField2(const real_T p[3]);           |E|^2 at the entry point
 *   real_T accelerate(const real_T p[3], real_T a[3]);
 *                                                    acceleration at p; returns the
 *                                                    smallest squared distance m
 *   real_T refine(real_T dtp) const;                 the refinement near strong charges,
 *                                                    on the offsets of the last evaluation
 *   void exitField(real_T E[3]) const;               field at the position of the last
 *                                                    evaluation
 * Every member is inlined into the one loop below. */

/* Each listed site closer than 4.7 angstrom multiplies the step by 2 / q^2; the
 * offsets r are those of the last evaluation. An index outside 1 ... n is passed
 * over rather than read. */
inline real_T refineByList(const real_T *rx, const real_T *ry, const real_T *rz,
                           const real_T *q, int32_T n, const real_T *list, int32_T nList,
                           real_T dtp)
{
  for (int32_T l = 0; l < nList; l++) {
    int32_T k = support_truncToInt32(list[l]) - 1;
    if (k < 0 || k >= n) {
      continue;
    }
    real_T rho = (rx[k] * rx[k] + ry[k] * ry[k]) + rz[k] * rz[k];
    if (sweep_nearSite(rho)) {
      dtp = (dtp / (q[k] * q[k])) * 2.0;
    }
  }
  return dtp;
}

inline void writeOutcome(orbitsweep_TrajectoryOutcome *o, int32_T steps, bool left,
                         real_T dtMin, real_T dtMax)
{
  if (o != nullptr) {
    o->steps = steps;
    o->left = left;
    o->capped = steps == ORBITSWEEP_STEP_CAP;
    o->dtMin = dtMin;
    o->dtMax = dtMax;
  }
}

/* A scratch block too short for the ion: the trajectory is not run, and its NaN
 * result shows up in the orientation's results instead of a stray write. */
inline void refuseShortScratch(real_T result[3], orbitsweep_TrajectoryOutcome *o)
{
  result[0] = NAN;
  result[1] = NAN;
  result[2] = NAN;
  writeOutcome(o, 0, false, NAN, NAN);
}

inline bool scratchHolds(const orbitsweep_KernelScratch *scratch, size_t doubles)
{
  return scratch != nullptr && scratch->data != nullptr && scratch->length >= doubles;
}

/* The record's gas, box, step and refinement fields, as the integrators under
 * their own names receive them one by one; the ion's fields are left empty. */
inline orbitsweep_KernelInputs gasInputs(const real_T domainBounds[6], real_T dt0,
                                         real_T deltatenhance, real_T Force_const,
                                         real_T m_gas, real_T v_c, real_T v_c_t,
                                         real_T highQFlag, const real_T *highQList,
                                         int32_T nHighQ)
{
  orbitsweep_KernelInputs in = {};
  in.refineNearCharges = highQFlag == 1.0;
  in.highQList = highQList;
  in.nHighQ = nHighQ;
  in.domainBounds = domainBounds;
  in.dt0 = dt0;
  in.deltatenhance = deltatenhance;
  in.Force_const = Force_const;
  in.m_gas = m_gas;
  in.v_c = v_c;
  in.v_c_t = v_c_t;
  return in;
}

/* Smallest squared distance with NaN entries skipped, NaN only when every entry
 * is NaN. Tracked from +Inf by a select that a NaN never wins (one minsd, no
 * branch: the loop-carried test of the plain form cost a third of the atom loop),
 * with a note of whether any entry was a number; an ion whose entries are all
 * +Inf or NaN then still comes out +Inf or NaN as the plain scan gives. */
struct Nearest {
  real_T m = INFINITY;
  bool seen = false;
  inline void keep(real_T rho)
  {
    m = rho < m ? rho : m;
    seen = seen | (rho == rho);
  }
  inline real_T value() const { return seen ? m : NAN; }
};

/* The field pass element by element, with the position multiplied by the column
 * of ones as written: what the block passes compute (orbitsweep_BlockPasses
 * fieldSums) for a column of ones that is not exactly one. */
inline void plainFieldSums(const real_T *X, const real_T *ones, int32_T n, const real_T p[3],
                           const real_T *q, const real_T *c6, const real_T *c12,
                           const orbitsweep_SitePass &o, real_T E[3], real_T *S, real_T T[3],
                           real_T LJ[3], real_T *m)
{
  real_T Ex = 0.0, Ey = 0.0, Ez = 0.0, Sw = 0.0;
  real_T Lx = 0.0, Ly = 0.0, Lz = 0.0;
  Nearest near;
  for (int32_T k = 0; k < n; k++) {
    real_T one = ones[k];
    real_T rx = X[k] - p[0] * one;
    real_T ry = X[k + n] - p[1] * one;
    real_T rz = X[k + 2 * n] - p[2] * one;
    real_T rho = (rx * rx + ry * ry) + rz * rz;
    real_T y = 1.0 / rho;
    real_T z = muDoubleScalarSqrt(y);
    real_T w = (y * z) * q[k];
    o.rx[k] = rx;
    o.ry[k] = ry;
    o.rz[k] = rz;
    o.y[k] = y;
    o.w[k] = w;
    if (o.z != nullptr) {
      o.z[k] = z;
    }
    Ex += rx * w;
    Ey += ry * w;
    Ez += rz * w;
    Sw = (k == 0) ? w : Sw + w;
    if (c6 != nullptr) {
      real_T lam = support_ljFactor(y, c6[k], c12[k]);
      Lx += rx * lam;
      Ly += ry * lam;
      Lz += rz * lam;
    }
    near.keep(rho);
  }
  real_T Tx = 0.0, Ty = 0.0, Tz = 0.0;
  for (int32_T k = 0; k < n; k++) {
    real_T rx = o.rx[k], ry = o.ry[k], rz = o.rz[k];
    real_T h = (rx * Ex + ry * Ey) + rz * Ez;
    real_T g = ((o.w[k] * o.y[k]) * h) * 3.0;
    Tx += rx * g;
    Ty += ry * g;
    Tz += rz * g;
  }
  E[0] = Ex;
  E[1] = Ey;
  E[2] = Ez;
  *S = Sw;
  T[0] = Tx;
  T[1] = Ty;
  T[2] = Tz;
  if (c6 != nullptr) {
    LJ[0] = Lx;
    LJ[1] = Ly;
    LJ[2] = Lz;
  }
  *m = near.value();
}

template <class Model>
inline void runTrajectory(Model &model, const orbitsweep_KernelInputs &in, const real_T entry[3],
                          const real_T d[3], real_T L, real_T result[3],
                          orbitsweep_TrajectoryOutcome *outcome)
{
  const real_T v_c_t = in.v_c_t;
  real_T p[3], v[3], vh[3], vn[3], a[3];
  for (int j = 0; j < 3; j++) {
    p[j] = entry[j] * kAngstrom;
  }
  const real_T stepPerArea = model.stepBase(in.v_c) / in.deltatenhance;
  const real_T dipole = model.dipoleFactor();

  /* Start faster than L v_c_t by the induced-dipole energy at the entry point, so
   * that the speed at infinity is L v_c_t. */
  {
    real_T E2 = model.entryField2(p);
    real_T Lv = L * v_c_t;
    real_T sigma = muDoubleScalarSqrt((dipole * E2) / (Lv * Lv) + 1.0);
    for (int j = 0; j < 3; j++) {
      v[j] = (v_c_t * d[j]) * (L * sigma);
    }
  }
  model.accelerate(p, a);

  real_T dt = in.dt0;
  real_T dtMin = dt, dtMax = dt;
  int32_T k = 0;
  bool left = false;
  while (k < ORBITSWEEP_STEP_CAP) {
    k++;
    if (dt < dtMin) {
      dtMin = dt;
    }
    if (dt > dtMax) {
      dtMax = dt;
    }
    for (int j = 0; j < 3; j++) {
      vh[j] = (a[j] * dt) * 0.5 + v[j];
      p[j] = p[j] + vh[j] * dt;
    }
    const real_T m = model.accelerate(p, a);
    for (int j = 0; j < 3; j++) {
      vn[j] = vh[j] + (a[j] * dt) * 0.5;
    }
    real_T dtp = stepPerArea * m;
    if (in.refineNearCharges) {
      dtp = model.refine(dtp);
    }
    if (sweep_outsideBox(p, in.domainBounds)) {
      left = true; /* v stays the velocity at the start of this step */
      break;
    }
    v[0] = vn[0];
    v[1] = vn[1];
    v[2] = vn[2];
    /* Lower clamp first, by plain comparisons: a step length that is not a
     * number stays one (and so, from the next drift on, does the position). */
    if (dtp < kDtFloor) {
      dtp = kDtFloor;
    }
    if (dtp > Model::kDtCeil) {
      dtp = Model::kDtCeil;
    }
    dt = dtp;
  }
  writeOutcome(outcome, k, left, dtMin, dtMax);

  result[0] = 0.0;
  result[1] = 0.0;
  result[2] = 0.0;
  if (!left || k == ORBITSWEEP_STEP_CAP) {
    return;
  }
  real_T E[3];
  model.exitField(E);
  real_T speed = muDoubleScalarSqrt(((vn[0] * vn[0] + vn[1] * vn[1]) + vn[2] * vn[2]) -
                                    dipole * ((E[0] * E[0] + E[1] * E[1]) + E[2] * E[2]));
  if (muDoubleScalarIsNaN(speed)) {
    speed = sweep_fallbackSpeed(L, d, v_c_t, vn);
  }
  /* An implausibly fast exit keeps the direction and takes the incoming speed;
   * the point particle takes the direction of its last full velocity, the
   * molecule that of its final one. */
  const real_T *vOut = vn;
  if (speed > 5.0 * v_c_t) {
    speed = L * v_c_t;
    if (!Model::kResultFromFinalVelocity) {
      vOut = v;
    }
  }
  const real_T sx = muDoubleScalarSign(d[0]);
  const real_T nv = norm(vOut);
  for (int j = 0; j < 3; j++) {
    result[j] = ((((vOut[j] * speed) / nv) - (L * d[j]) * v_c_t) * (-in.m_gas)) * sx;
  }
}

} // namespace orbitsweep_kernel

#endif
