/* The moving-atom kernel: ions with at most ten charge sites, site sums by
 * per-site loops (a closed form for one site), atom velocities from consecutive
 * frames of the recorded positions, elastic scattering off the moving atom, and
 * for a lone site passed far enough out the fitted deflection instead of a
 * flight. Called by the loop bodies on every thread at once: arithmetic only, no
 * host call, no allocation (velocities are formed for the contacted atom only,
 * from the frame pair in force). */
#include "trajectory.h"

using namespace orbitdrift_detail;

namespace {

const real_T kFrameTime = 1e-15; /* s between frames */

/* Fitted scattering angle (radians) of the induced-dipole potential against the
 * reduced energy parameter x, in three pieces; `attractive` says which branch
 * of the orbit the angle belongs to. */
real_T fittedAngle(real_T x, bool *attractive)
{
  real_T x2 = x * x;
  real_T x3 = muDoubleScalarPower(x, 3.0);
  real_T x4 = muDoubleScalarPower(x, 4.0);
  real_T x5 = muDoubleScalarPower(x, 5.0);
  real_T x6 = muDoubleScalarPower(x, 6.0);
  if (x < 0.82763) {
    *attractive = true;
    return (((((x6 * 32.469334650785 - x5 * 67.35857206583) + x4 * 54.590550489724) -
              x3 * 20.00235234946) +
             x2 * 4.127875292674) +
            x * 2.11967645504) +
           0.002816938147;
  }
  if (x > 0.98) {
    *attractive = true;
    return (((((x6 * 163010773056.0 - x5 * 966675664427.28) + x4 * 2388537617797.94) -
              x3 * 3147604508160.57) +
             x2 * 2333182909740.23) -
            x * 922389082006.546) +
           151937954003.367;
  }
  /* Also for a NaN x. */
  *attractive = false;
  return (((((x5 * 5743233.62100543 - x6 * 1075300.75256348) - x4 * 12778339.4798543) +
            x3 * 15159333.8642692) -
           x2 * 10113149.0495399) +
          x * 3597158.24137803) -
         532938.338148084;
}

inline real_T dot3(const real_T a[3], const real_T b[3])
{
  return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

struct MovingField {
  const orbitdrift_KernelInputs *in;
  real_T tF;
  real_T M; /* molar mass of the gas, g/mol */
  /* The offset site - x of the last single-site acceleration (time-step cut). */
  real_T last[3] = {0.0, 0.0, 0.0};
  /* Frame index and the frame pair the atom velocities come from (0: none yet,
   * the velocities are the coordinates times 0). */
  real_T frame = 1.0;
  int32_T pair = 0;
  /* Single-site capture test. */
  bool marker4 = false;
  real_T b2 = 0.0;
  real_T delta[3] = {0.0, 0.0, 0.0};
  real_T perp[3] = {0.0, 0.0, 0.0};

  void field(const real_T x[3], real_T E[3])
  {
    const int32_T n = in->nSites;
    const real_T *S = in->siteXYZ;
    E[0] = 0.0;
    E[1] = 0.0;
    E[2] = 0.0;
    for (int32_T i = 0; i < n; i++) {
      real_T D[3] = {x[0] - S[i], x[1] - S[i + n], x[2] - S[i + 2 * n]};
      real_T w = 1.0 / muDoubleScalarPower(sq3(D), 1.5);
      for (int k = 0; k < 3; k++) {
        E[k] = E[k] + (in->siteQ[i] * D[k]) * w;
      }
    }
  }

  void accel(const real_T x[3], real_T a[3])
  {
    const int32_T n = in->nSites;
    const real_T *S = in->siteXYZ;
    if (n > 1) {
      real_T Ssum = 0.0, F[3] = {0.0, 0.0, 0.0}, G[3] = {0.0, 0.0, 0.0};
      for (int32_T i = 0; i < n; i++) {
        real_T D[3] = {S[i] - x[0], S[i + n] - x[1], S[i + 2 * n] - x[2]};
        real_T w = (1.0 / muDoubleScalarPower(sq3(D), 1.5)) * in->siteQ[i];
        Ssum = Ssum + w;
        for (int k = 0; k < 3; k++) {
          F[k] = F[k] + w * D[k];
        }
      }
      /* Offsets and distances again rather than stored: the same values, and no
       * scratch for the site loop. */
      for (int32_T i = 0; i < n; i++) {
        real_T D[3] = {S[i] - x[0], S[i + n] - x[1], S[i + 2 * n] - x[2]};
        real_T p5 = muDoubleScalarPower(sq3(D), 2.5);
        real_T c = (((F[0] * D[0] + F[1] * D[1]) + F[2] * D[2]) * in->siteQ[i]) * (1.0 / p5);
        for (int k = 0; k < 3; k++) {
          G[k] = G[k] + c * D[k];
        }
      }
      for (int k = 0; k < 3; k++) {
        a[k] = ((G[k] * 3.0) * tF - (F[k] * Ssum) * tF) / 2.0;
      }
    } else {
      for (int k = 0; k < 3; k++) {
        last[k] = S[k] - x[k];
      }
      real_T g = muDoubleScalarPower(1.0 / sq3(last), 3.0);
      for (int k = 0; k < 3; k++) {
        a[k] = g * ((tF * in->siteQ2[0]) * last[k]);
      }
    }
  }

  /* Near a strongly charged site the step shrinks by 2 / q^2: one site measured
   * by its last offset, several from the end of the step. Entries that name no
   * site are passed over. */
  real_T cut(real_T dtNew, const real_T r[3], const real_T rp[3])
  {
    if (in->nSites == 1) {
      if (sweep_nearSite(sq3(last))) {
        dtNew = (dtNew / (in->siteQ[0] * in->siteQ[0])) * 2.0;
      }
      return dtNew;
    }
    const int32_T n = in->nSites;
    for (int32_T i = 0; i < in->nHighQ; i++) {
      int32_T k = listedSite(in, i);
      if (k < 0) {
        continue;
      }
      real_T D[3] = {in->siteXYZ[k] - rp[0], in->siteXYZ[k + n] - rp[1],
                     in->siteXYZ[k + 2 * n] - rp[2]};
      if (sweep_nearSite(sq3(D))) {
        dtNew = (dtNew / (in->siteQ[k] * in->siteQ[k])) * 2.0;
      }
    }
    return dtNew;
  }

  /* The frame index advances by at most one per contact check; past the last
   * frame it wraps to the second. */
  void frames(real_T t)
  {
    if (t >= frame * kFrameTime) {
      frame = frame + 1.0;
      if (frame * (real_T)in->nAtoms > (real_T)in->moveRows) {
        frame = 2.0;
      }
      pair = (int32_T)frame;
    } else if (t <= kFrameTime) {
      pair = 2;
    }
  }

  void atomVelocity(int32_T c, real_T V[3]) const
  {
    const int32_T N = in->nAtoms;
    for (int k = 0; k < 3; k++) {
      if (pair == 0) {
        V[k] = in->atomXYZ[c + k * N] * 0.0;
      } else {
        const real_T *col = in->movePos + (size_t)k * (size_t)in->moveRows;
        V[k] = ((col[(size_t)(pair - 1) * N + c] - col[(size_t)(pair - 2) * N + c]) * 1e-10) /
               kFrameTime;
      }
    }
  }

  /* Elastic scattering off the moving atom c; a gas heavier than the atom hits
   * the whole ion, with cfactor on the atom's normal velocity. */
  void scatter(int32_T c, const real_T u[3], const real_T n[3], const real_T Yf[3], real_T L,
               real_T wr[3], real_T *sr)
  {
    real_T E[3];
    field(Yf, E);
    const real_T Lv = L * in->v_c_t;
    real_T s = muDoubleScalarSqrt(sq3(E) * ((tF * 2.0) / 4.0) + Lv * Lv);
    *sr = s;
    real_T V[3];
    atomVelocity(c, V);
    real_T Vn = (n[1] * V[1] + n[0] * V[0]) + n[2] * V[2];
    real_T ma = in->massarray[c];
    if (M > in->massarray[c]) {
      ma = in->massTotal;
      Vn = Vn * in->cfactor;
    }
    real_T g2 = (u[1] * n[1] + u[0] * n[0]) + u[2] * n[2];
    real_T kappa = (1.0 / (ma + M)) * (ma * 2.0);
    real_T h2 = ((g2 * s) - Vn) * kappa;
    real_T w[3];
    for (int k = 0; k < 3; k++) {
      w[k] = u[k] * s - n[k] * h2;
    }
    normalise(w, wr);
  }

  /* A lone site passed farther out than the capture distance is not
   * integrated. */
  bool capture(const real_T r[3], const real_T d[3], real_T Lf, real_T L)
  {
    if (in->nSites != 1) {
      return false;
    }
    const real_T u0 = Lf * in->v_c_t;
    const real_T C4 = ((tF * 2.0) * in->siteQ2[0]) / 4.0;
    const real_T o = in->singleSiteReach;
    const real_T o4 = muDoubleScalarPower(o, 4.0);
    real_T B;
    if ((C4 / o4) / (u0 * u0) >= 1.0) {
      real_T q = muDoubleScalarPower(C4 / (u0 * u0), 0.25);
      B = 2.0 * (q * q);
    } else {
      B = ((C4 / o4) / (u0 * u0) + 1.0) * (o * o);
    }
    for (int k = 0; k < 3; k++) {
      delta[k] = in->siteXYZ[k] - r[k];
    }
    real_T p = (delta[0] * d[0] + delta[1] * d[1]) + delta[2] * d[2];
    for (int k = 0; k < 3; k++) {
      perp[k] = delta[k] - p * d[k];
    }
    b2 = sq3(perp);
    marker4 = B >= b2;
    return b2 > B;
  }

  /* The fitted deflection in the plane of d and the site offset. */
  void deflect(const real_T d[3], real_T Lf, real_T L, real_T result[3])
  {
    if (in->siteNumberRows != 1 || marker4) {
      return;
    }
    const real_T q2 = in->siteQ2[0];
    const real_T u0 = Lf * in->v_c_t;
    const real_T u02 = u0 * u0;
    real_T Gam = b2 * b2 - (((tF * 8.0) * q2) / 4.0) / u02;
    real_T rho = Gam < 0.0 ? b2 : b2 + muDoubleScalarSqrt(Gam);
    real_T rm = muDoubleScalarSqrt(rho / 2.0);
    real_T x = ((((tF * 2.0) * q2) / 4.0) / muDoubleScalarPower(rm, 4.0)) / u02;
    bool attractive;
    real_T chi = fittedAngle(x, &attractive);

    const real_T *D = delta;
    real_T Dn = d[1] * D[2] - d[2] * D[1];
    real_T Ap = (d[0] * D[1] - d[1] * D[0]) / Dn;
    real_T Bp = (d[2] * D[0] - d[0] * D[2]) / Dn;
    real_T chi2 = (chi / 2.0) * 2.0;
    real_T c1 = muDoubleScalarCos(kPi - chi2);
    real_T c2 = muDoubleScalarCos(chi2);
    real_T G = d[2] - d[0] * Ap;
    real_T H = d[1] - d[0] * Bp;
    real_T Q = (H * G - (Ap * Bp) * (c1 * c1)) * 2.0;
    real_T Pp = G * G - (Ap * Ap + 1.0) * (c2 * c2);
    real_T Rp = H * H - (Bp * Bp + 1.0) * (c1 * c1);
    real_T root = (muDoubleScalarSqrt(Q * Q - Rp * (Pp * 4.0)) / 2.0) / Pp;
    real_T z1 = root - (Q / 2.0) / Pp;
    real_T z2 = -(Q / 2.0) / Pp - root;
    auto direction = [&](real_T z, real_T w[3]) {
      real_T x3[3] = {-(Ap * z + Bp), 1.0, z};
      normalise(x3, w);
    };
    real_T w[3];
    direction(z1, w);
    const real_T deg = (chi2 * 180.0) / kPi;
    real_T pa[3] = {perp[0] * kPerAngstrom, perp[1] * kPerAngstrom, perp[2] * kPerAngstrom};
    const real_T s1 = dot3(d, w);
    const real_T s2 = dot3(pa, w);
    auto flip = [&]() {
      for (int k = 0; k < 3; k++) {
        w[k] = -w[k];
      }
    };
    if (attractive && deg <= 90.0) {
      if (s1 < 0.0) {
        flip();
      }
      if (s2 < 0.0) {
        direction(z2, w);
        if (dot3(d, w) < 0.0) {
          flip();
        }
      }
    } else if (attractive) {
      if (s1 > 0.0) {
        flip();
      }
      if (s2 < 0.0) {
        direction(z2, w);
      }
      if (dot3(d, w) > 0.0) {
        flip();
      }
    } else if (deg >= 90.0) {
      if (s1 > 0.0) {
        flip();
      }
      if (s2 > 0.0) {
        direction(z2, w);
        if (dot3(d, w) > 0.0) {
          flip();
        }
      }
    } else {
      if (s1 < 0.0) {
        flip();
      }
      if (s2 > 0.0) {
        direction(z2, w);
      }
      if (dot3(d, w) < 0.0) {
        flip();
      }
    }
    const real_T sx = muDoubleScalarSign(d[0]);
    for (int k = 0; k < 3; k++) {
      result[k] = ((w[k] - d[k]) * ((-in->m_gas * L) * in->v_c_t)) * sx;
    }
  }
};

bool movingInputsFit(const orbitdrift_KernelInputs *in, const orbitdrift_KernelScratch *scratch)
{
  return commonInputsFit(in, scratch) && in->siteQ2 != nullptr && in->massarray != nullptr &&
         in->movePos != nullptr &&
         (int64_t)in->moveRows >= 2 * (int64_t)in->nAtoms;
}

MovingField makeMovingField(const orbitdrift_KernelInputs *in)
{
  MovingField f;
  f.in = in;
  f.tF = in->Force_const;
  f.M = (in->m_gas * 6.022e23) * 1000.0;
  return f;
}

} // namespace

extern "C" {

size_t orbitdrift_contactLength(int32_T nAtoms)
{
  return (size_t)(nAtoms > 0 ? nAtoms : 0) + 1;
}

void mompoloptGUIFreeparforMD(const orbitdrift_KernelInputs *in, orbitdrift_Shot *shot,
                              uint32_T state[SUPPORT_MT_WORDS],
                              const orbitdrift_KernelScratch *scratch, real_T result[3],
                              orbitdrift_TrajectoryOutcome *outcome)
{
  if (!movingInputsFit(in, scratch)) {
    refuse(result, outcome);
    return;
  }
  MovingField f = makeMovingField(in);
  runTrajectory(f, in, shot, state, scratch->contact, result, outcome);
}

void orbitdrift_movingAcceleration(const orbitdrift_KernelInputs *in, const real_T p[3],
                                   real_T a[3], real_T field[3])
{
  MovingField f = makeMovingField(in);
  f.accel(p, a);
  f.field(p, field);
}

} // extern "C"
