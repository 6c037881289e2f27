/* The flight structure both orbitdrift kernels share: set-up of the start speed,
 * flights of velocity Verlet steps with the gated contact check, the contact
 * search, entry depths and refinement, the resolution of a flight, the contact
 * geometry, re-emission (specular or diffuse) and the bookkeeping reflection,
 * and the result. A kernel supplies its field (Field policy: field, acceleration,
 * high-charge cut, frames, the contact that is not a re-emission, and the
 * single-site hooks). Included by the two kernel files only; runs on any thread:
 * arithmetic only, draws from the stream handed in, and a read of the break
 * byte handed in before every flight and every 1024 steps within one. */
#ifndef ORBITDRIFT_TRAJECTORY_H
#define ORBITDRIFT_TRAJECTORY_H

#include <math.h>
#include <string.h>

#include "breakpoll.h"
#include "convert.h"
#include "integrators.h"
#include "mathutil.h"
#include "numerics.h"
#include "random.h"
#include "subspace.h"
#include "sweep_exit.h"

namespace orbitdrift_detail {

const real_T kAngstrom = 1e-10;       /* m per angstrom */
const real_T kPerAngstrom = 1e10;     /* angstrom per m */
const real_T kPi = 3.141592653589793;
const real_T kNoContact = 1000.0;     /* contact-list value of an atom not entered */
const real_T kSearchStart = 1000000.0;
const real_T kAccept = 0.99999;       /* relative depth accepted as on the surface */
const int32_T kRefineTrials = 1000;
const real_T kDtFloor = 1e-16;        /* s */
const real_T kDtCeil = 2e-13;         /* s */
const real_T kDtExit = 1e-15;         /* s, left by a flight that leaves the domain */
const real_T kDtContact = 1e-17;      /* s, left by a flight that ends in a contact */
const real_T kFirstFlightFactor = 0.9;
const real_T kLaterFlightFactor = 0.6000000000000001; /* the double just above 0.6 */
const int32_T kBreakPollSteps = 1024;  /* a power of two: steps between two reads of the break byte */

inline real_T sq3(const real_T x[3]) { return (x[0] * x[0] + x[1] * x[1]) + x[2] * x[2]; }

/* x divided component by component by its scaled norm. */
inline void normalise(const real_T x[3], real_T y[3])
{
  real_T n = norm(x);
  y[0] = x[0] / n;
  y[1] = x[1] / n;
  y[2] = x[2] / n;
}

/* Speed base of a re-emission: a flux-weighted Maxwell draw scaled so that its
 * mean is v_c2, or v_c2 itself, or the incoming speed at infinity. */
inline real_T speedBase(const orbitdrift_KernelInputs *in, real_T L, uint32_T *state)
{
  if (in->random_C == 1.0) {
    real_T Lp;
    for (;;) {
      Lp = 5.0 * genrandu(state);
      real_T tp = 0.41 * genrandu(state);
      /* The density's peak, 1.5^1.5 exp(-1.5) = 0.40996, lies just below 0.41. */
      if (muDoubleScalarExp(-(Lp * Lp)) * muDoubleScalarPower(Lp, 3.0) >= tp) {
        break;
      }
    }
    return (((Lp * 4.0) / 3.0) / 1.7724538509055159 /* sqrt(pi) */) * in->v_c2;
  }
  if (in->v_c2 != 0.0) {
    return in->v_c2;
  }
  return L * in->v_c_t;
}

/* 3 x 3 column-major product C = A B, each element summed left to right. */
inline void mat3(const real_T A[9], const real_T B[9], real_T C[9])
{
  for (int j = 0; j < 3; j++) {
    for (int i = 0; i < 3; i++) {
      C[i + 3 * j] = (A[i] * B[3 * j] + A[i + 3] * B[3 * j + 1]) + A[i + 6] * B[3 * j + 2];
    }
  }
}

inline void rotZ(real_T g, real_T R[9])
{
  real_T c = muDoubleScalarCos(g), s = muDoubleScalarSin(g);
  R[0] = c;
  R[1] = s;
  R[2] = 0.0;
  R[3] = -s;
  R[4] = c;
  R[5] = 0.0;
  R[6] = 0.0;
  R[7] = 0.0;
  R[8] = 1.0;
}

/* Cosine-law direction about the outward normal n. */
inline void diffuseDirection(const real_T n[3], uint32_T *state, real_T w[3])
{
  real_T phi = muDoubleScalarAtan(n[1] / n[0]);
  real_T theta = n[2];
  b_acos(&theta);
  real_T psi = (genrandu(state) * 2.0) * kPi;
  /* atan gives the azimuth only for n_x > 0: the half-plane n_x < 0 is turned by
   * pi. The lower quadrant takes n_y = 0 as well; without it a normal along -x
   * kept azimuth 0 and the particle was sent back into the atom. */
  if (n[0] < 0.0 && n[1] <= 0.0) {
    phi = muDoubleScalarAtan(n[1] / n[0]) + kPi;
  }
  if (n[0] < 0.0 && n[1] > 0.0) {
    phi = muDoubleScalarAtan(n[1] / n[0]) - kPi;
  }
  real_T alpha = muDoubleScalarAcos(muDoubleScalarSqrt(genrandu(state)));
  real_T Rphi[9], Ry[9], Rpsi[9], T1[9], T[9];
  if (muDoubleScalarIsNaN(phi)) {
    for (int k = 0; k < 9; k++) {
      Rphi[k] = (k % 4 == 0) ? 1.0 : 0.0;
    }
  } else {
    rotZ(phi, Rphi);
  }
  real_T ct = muDoubleScalarCos(theta), st = muDoubleScalarSin(theta);
  Ry[0] = ct;
  Ry[1] = 0.0;
  Ry[2] = -st;
  Ry[3] = 0.0;
  Ry[4] = 1.0;
  Ry[5] = 0.0;
  Ry[6] = st;
  Ry[7] = 0.0;
  Ry[8] = ct;
  rotZ(psi, Rpsi);
  mat3(Rphi, Ry, T1);
  mat3(T1, Rpsi, T);
  const real_T local[3] = {muDoubleScalarTan(alpha), 0.0, 1.0};
  real_T x[3];
  for (int i = 0; i < 3; i++) {
    x[i] = (T[i] * local[0] + T[i + 3] * local[1]) + T[i + 6] * local[2];
  }
  normalise(x, w);
}

/* Atom i's centre minus P, with the column of ones as the model forms it. */
inline void offset(const orbitdrift_KernelInputs *in, int32_T i, const real_T P[3],
                   real_T D[3])
{
  const int32_T N = in->nAtoms;
  const real_T one = in->onesAtoms[i];
  D[0] = in->atomXYZ[i] - one * P[0];
  D[1] = in->atomXYZ[i + N] - one * P[1];
  D[2] = in->atomXYZ[i + 2 * N] - one * P[2];
}

inline real_T rho2Of(const real_T D[3]) { return (D[1] * D[1] + D[0] * D[0]) + D[2] * D[2]; }

/* How far along the step direction u the particle is inside atom i (offset D). */
inline real_T entryDepth(const real_T u[3], const real_T D[3], real_T R2)
{
  real_T g = (u[0] * D[0] + u[1] * D[1]) + u[2] * D[2];
  real_T p[3] = {g * u[0], g * u[1], g * u[2]};
  real_T pn = muDoubleScalarSqrt(sq3(p));
  real_T perp[3] = {D[0] - p[0], D[1] - p[1], D[2] - p[2]};
  return muDoubleScalarSqrt(R2 - sq3(perp)) - pn;
}

/* One trajectory. `F` is the kernel's field policy. */
template <class Field>
void runTrajectory(Field &fld, const orbitdrift_KernelInputs *in, orbitdrift_Shot *shot,
                   uint32_T *state, real_T *list, real_T result[3],
                   orbitdrift_TrajectoryOutcome *out)
{
  const int32_T N = in->nAtoms;
  const real_T *X = in->atomXYZ;
  const real_T *R = in->radii;
  const real_T q4 = (in->Force_const * 2.0) / 4.0;
  const real_T L = shot->L;
  const real_T v_c_t = in->v_c_t;
  const real_T m_gas = in->m_gas;
  result[0] = 0.0;
  result[1] = 0.0;
  result[2] = 0.0;

  /* The start direction is the kernel's own: a specular re-emission rewrites
   * shot->dir, the results use d as it came in. */
  const real_T d[3] = {shot->dir[0], shot->dir[1], shot->dir[2]};
  real_T r[3], rp[3], v[3], a[3], aprev[3], vstart[3], v0[3], wr[3], E[3];
  for (int k = 0; k < 3; k++) {
    r[k] = shot->entry[k] * kAngstrom;
    rp[k] = r[k];
  }
  fld.field(r, E);
  const real_T Lv = L * v_c_t;
  const real_T Lf = L * muDoubleScalarSqrt((q4 * sq3(E)) / (Lv * Lv) + 1.0);
  for (int k = 0; k < 3; k++) {
    v0[k] = (v_c_t * d[k]) * Lf;
    v[k] = v0[k];
    wr[k] = v0[k];
    a[k] = 0.0;
  }
  real_T sr = in->v_c_return;
  real_T dt = in->dt0;
  real_T t = 0.0;
  int32_T ie = 0;
  real_T f = kFirstFlightFactor;
  real_T e = 0.0;
  const bool analytic = fld.capture(r, d, Lf, L);
  const real_T stepPerArea = (kAngstrom / in->v_c) / in->deltatenhance;

  real_T nf = 1.0;
  bool left = false;
  bool ended = false;
  bool stepCapped = false;
  int32_T flightsRun = 0;
  int32_T contacts = 0;
  real_T steps = 0.0;
  real_T evaluations = 0.0;
  const int32_T nFlights = support_truncToInt32(in->multiplier);
  bool interrupted = false;
  /* A 64-bit count: trunc(multiplier) may be 2147483647, which an int32 count
   * would pass on its last increment. */
  for (int64_T n = 1; n <= (int64_T)nFlights; n++) {
    /* Once per flight: a trapped particle may take every one of the flights. */
    if (support_breakSeen(in->breakFlag)) {
      interrupted = true;
      break;
    }
    nf = (real_T)n;
    if (n >= 2) {
      f = kLaterFlightFactor;
      memcpy(list, in->contactTemplate, sizeof(real_T) * ((size_t)N + 1));
    }
    if (analytic) {
      ended = true;
      break;
    }
    flightsRun = (int32_T)n;
    real_T rchk[3] = {r[0], r[1], r[2]};
    e = 0.0;
    fld.accel(r, a);
    evaluations = evaluations + 1.0;
    bool found = false;
    stepCapped = false;
    int32_T j = 0;
    for (; j < ORBITDRIFT_STEP_CAP; j++) {
      /* Every kBreakPollSteps steps too: one flight of a large ion may run its
       * 50000 steps for seconds. */
      if ((j & (kBreakPollSteps - 1)) == kBreakPollSteps - 1 &&
          support_breakSeen(in->breakFlag)) {
        interrupted = true;
        break;
      }
      t = t + dt;
      real_T vh[3];
      for (int k = 0; k < 3; k++) {
        vstart[k] = v[k];
        vh[k] = (a[k] * 0.5) * dt + v[k];
        rp[k] = vh[k] * dt + r[k];
        aprev[k] = a[k];
      }
      fld.accel(rp, a);
      evaluations = evaluations + 1.0;
      for (int k = 0; k < 3; k++) {
        v[k] = (a[k] * 0.5) * dt + vh[k];
      }
      if (j == 0) {
        e = 0.0;
      }
      real_T moved[3] = {rp[0] - rchk[0], rp[1] - rchk[1], rp[2] - rchk[2]};
      /* The check runs only once the particle may have reached the atom chosen at
       * the last check: f times its surface distance. */
      if (norm(moved) * kPerAngstrom - (e - R[ie]) * f >= 0.0) {
        fld.frames(t);
        real_T P[3];
        for (int k = 0; k < 3; k++) {
          P[k] = rp[k] * kPerAngstrom;
          shot->entry[k] = P[k];
        }
        real_T m = kSearchStart;
        int32_T c = -1;
        real_T D[3];
        for (int32_T i = 0; i < N; i++) {
          offset(in, i, P, D);
          real_T rho = muDoubleScalarSqrt(rho2Of(D));
          real_T delta = rho - R[i];
          if (m >= delta) {
            m = delta;
            e = rho;
            ie = i;
            if (delta <= 0.0) {
              c = i; /* inside atom i */
              break;
            }
          }
        }
        if (c >= 0) {
          found = true;
          real_T step[3] = {rp[0] - r[0], rp[1] - r[1], rp[2] - r[2]};
          real_T u[3];
          normalise(step, u);
          list[c] = entryDepth(u, D, in->radii2[c]);
          int32_T best = c;
          for (int32_T i = c + 1; i < N; i++) {
            real_T Di[3];
            offset(in, i, P, Di);
            real_T rho2 = rho2Of(Di);
            if (rho2 - in->radii2[i] <= 0.0) {
              list[i] = entryDepth(u, Di, in->radii2[i]);
              if (list[i] > list[best]) {
                best = i;
                e = muDoubleScalarSqrt(rho2);
                ie = i;
              }
            }
          }
          if (e >= R[best] * kAccept) {
            list[best] = 0.0;
          } else {
            /* Repeat the step with shorter steps until the particle lies in the
             * shell 0.99999 R ... R of the deepest atom. */
            const real_T Xb[3] = {X[best], X[best + N], X[best + 2 * N]};
            const real_T Rb = R[best];
            real_T vs[3] = {vstart[0], vstart[1], vstart[2]};
            real_T rs[3] = {r[0], r[1], r[2]};
            real_T aref[3] = {aprev[0], aprev[1], aprev[2]};
            real_T tau = dt / 2.0;
            real_T vx[3] = {v[0], v[1], v[2]};
            bool accepted = false;
            for (int32_T trial = 0; trial < kRefineTrials; trial++) {
              real_T vhh[3], x[3], akeep[3];
              for (int k = 0; k < 3; k++) {
                vhh[k] = (aref[k] * 0.5) * tau + vs[k];
                x[k] = vhh[k] * tau + rs[k];
                akeep[k] = aref[k];
              }
              fld.accel(x, aref);
              evaluations = evaluations + 1.0;
              real_T dd[3];
              for (int k = 0; k < 3; k++) {
                shot->entry[k] = x[k] * kPerAngstrom;
                vx[k] = (aref[k] * 0.5) * tau + vhh[k];
                dd[k] = shot->entry[k] - Xb[k];
              }
              real_T rho = muDoubleScalarSqrt(rho2Of(dd));
              if (rho >= kAccept * Rb && rho <= Rb) {
                for (int k = 0; k < 3; k++) {
                  rp[k] = x[k];
                  v[k] = vx[k];
                }
                accepted = true;
                break;
              } else if (rho < kAccept * Rb) {
                tau = tau / 2.0;
                for (int k = 0; k < 3; k++) {
                  aref[k] = akeep[k];
                }
              } else if (rho > Rb) {
                for (int k = 0; k < 3; k++) {
                  r[k] = x[k];
                  rs[k] = x[k];
                  vs[k] = vx[k];
                }
              }
              /* A NaN distance changes nothing and uses up the trial. */
            }
            list[best] = 0.0;
            if (!accepted) {
              for (int k = 0; k < 3; k++) {
                v[k] = vx[k];
              }
            }
          }
        }
        for (int k = 0; k < 3; k++) {
          rchk[k] = rp[k];
        }
      }
      real_T dtNew = (e * e) * stepPerArea;
      if (in->highQFlag == 1.0) {
        dtNew = fld.cut(dtNew, r, rp);
      }
      if (sweep_outsideBox(rp, in->domainBounds)) {
        left = true;
        dt = kDtExit;
        break;
      }
      if (found) {
        dt = kDtContact;
        break;
      }
      for (int k = 0; k < 3; k++) {
        r[k] = rp[k];
      }
      /* Plain comparisons: a NaN step passes both limits unchanged. */
      dt = (kDtFloor > dtNew) ? kDtFloor : dtNew;
      dt = (kDtCeil < dt) ? kDtCeil : dt;
    }
    if (interrupted) {
      steps = steps + (real_T)j;
      break;
    }
    steps = steps + (real_T)(j < ORBITDRIFT_STEP_CAP ? j + 1 : j);
    stepCapped = j == ORBITDRIFT_STEP_CAP;

    /* Resolve the flight by the smallest entries of the contact list. */
    real_T mn = NAN;
    for (int32_T i = 0; i <= N; i++) {
      if (!muDoubleScalarIsNaN(list[i]) && (muDoubleScalarIsNaN(mn) || list[i] < mn)) {
        mn = list[i];
      }
    }
    int32_T h = 0, hit = -1;
    for (int32_T i = 0; i <= N; i++) {
      if (list[i] == mn) {
        if (h == 0) {
          hit = i;
        }
        h++;
      }
    }
    if (h == 1 && hit < N) {
      /* Contact with atom `hit`: back to the entry point of the last step. */
      const int32_T c = hit;
      const real_T Xc[3] = {X[c], X[c + N], X[c + 2 * N]};
      real_T Ps[3], D[3], step[3], u[3];
      for (int k = 0; k < 3; k++) {
        Ps[k] = r[k] * kPerAngstrom;
        D[k] = Xc[k] - Ps[k];
        step[k] = rp[k] - r[k];
      }
      normalise(step, u);
      real_T g = (D[1] * u[1] + D[0] * u[0]) + u[2] * D[2];
      real_T p[3] = {g * u[0], g * u[1], g * u[2]};
      real_T pn = muDoubleScalarSqrt((p[1] * p[1] + p[0] * p[0]) + p[2] * p[2]);
      real_T perp[3] = {D[0] - p[0], D[1] - p[1], D[2] - p[2]};
      real_T sigma = muDoubleScalarSqrt(in->radii2[c] - sq3(perp)) - pn;
      real_T A[3], nrm[3], Y[3], Yf[3];
      for (int k = 0; k < 3; k++) {
        A[k] = (Ps[k] - sigma * u[k]) - Xc[k];
      }
      real_T inv = 1.0 / muDoubleScalarSqrt((A[1] * A[1] + A[0] * A[0]) + A[2] * A[2]);
      for (int k = 0; k < 3; k++) {
        nrm[k] = A[k] * inv;
        Y[k] = nrm[k] * R[c] + Xc[k];
        Yf[k] = Y[k] * kAngstrom;
      }
      real_T ua = genrandu(state);
      if (ua >= in->a) {
        fld.scatter(c, u, nrm, Yf, L, wr, &sr);
      } else if (in->a > ua) {
        real_T beta;
        if (in->diffusive == 0.0) {
          for (int k = 0; k < 3; k++) {
            shot->dir[k] = v[k];
          }
          beta = speedBase(in, L, state);
          fld.field(Yf, E);
          sr = muDoubleScalarSqrt(sq3(E) * q4 + beta * beta);
          real_T g2 = (u[1] * nrm[1] + u[0] * nrm[0]) + u[2] * nrm[2];
          real_T w[3];
          for (int k = 0; k < 3; k++) {
            w[k] = u[k] - (nrm[k] * g2) * 2.0;
          }
          real_T iw = 1.0 / muDoubleScalarSqrt(sq3(w));
          for (int k = 0; k < 3; k++) {
            wr[k] = w[k] * iw;
          }
        } else if (in->diffusive == 1.0) {
          diffuseDirection(nrm, state, wr);
          beta = speedBase(in, L, state);
          fld.field(Yf, E);
          sr = muDoubleScalarSqrt(sq3(E) * q4 + beta * beta);
        }
        /* Any other value re-emits with the stored direction and speed. */
      }
      for (int k = 0; k < 3; k++) {
        v[k] = wr[k] * sr;
        r[k] = Yf[k];
      }
      contacts++;
    } else if (h >= 1 && hit >= N) {
      /* Only the spare slot holds the smallest value (no atom was entered to a
       * smaller depth than 1000 angstrom): nothing to collide with, so the
       * trajectory ends as after a flight without contact. */
      ended = true;
      break;
    } else if (h > 1) {
      if (list[0] != kNoContact) {
        /* Several atoms at the same depth: a reflection about the normal at the
         * first, written as this flight's result. */
        const int32_T hb = hit;
        real_T *dp = shot->dir;
        real_T Pq[3], nn[3], nrm[3];
        for (int k = 0; k < 3; k++) {
          Pq[k] = list[hb] * dp[k] + shot->entry[k];
        }
        nn[0] = Pq[0] - X[hb];
        nn[1] = Pq[1] - X[hb + N];
        nn[2] = Pq[2] - X[hb + 2 * N];
        normalise(nn, nrm);
        real_T th = subspace(dp, nrm);
        real_T sx = muDoubleScalarSign(dp[0]);
        for (int k = 0; k < 3; k++) {
          result[k] = (nrm[k] * (muDoubleScalarCos(th) * ((-m_gas * in->v_c) * 2.0))) * sx;
        }
        real_T t3 = ((nrm[0] * dp[0]) + nrm[1] * dp[1]) + dp[2] * nrm[2];
        real_T y[3];
        for (int k = 0; k < 3; k++) {
          y[k] = -(nrm[k] * t3 - (dp[k] - nrm[k] * t3));
        }
        normalise(y, wr);
      } else {
        ended = true; /* a flight without contact ends the trajectory */
        break;
      }
    }
    /* h = 0 (every entry NaN): the next flight with nothing changed. */
  }

  if (analytic) {
    fld.deflect(d, Lf, L, result);
  }
  const real_T sx = muDoubleScalarSign(d[0]);
  if (nf == ORBITDRIFT_FLIGHT_MARK) {
    if (!analytic) {
      real_T n0 = norm(v0), nv = norm(v);
      for (int k = 0; k < 3; k++) {
        result[k] = ((((v[k] * n0) / nv) - v0[k]) * (-m_gas)) * sx;
      }
    }
  }
  if (!analytic && left) {
    fld.field(rp, E);
    real_T sinf = muDoubleScalarSqrt(sq3(v) - sq3(E) * q4);
    if (muDoubleScalarIsNaN(sinf)) {
      sinf = sweep_fallbackSpeed(L, d, v_c_t, v);
    }
    if (sinf > (L * 10.0) * v_c_t) {
      result[0] = 0.0;
      result[1] = 0.0;
      result[2] = 0.0;
    } else {
      real_T nv = norm(v);
      for (int k = 0; k < 3; k++) {
        result[k] = ((((v[k] * sinf) / nv) - (d[k] * L) * v_c_t) * (-m_gas)) * sx;
      }
    }
  }
  if (interrupted) {
    /* The call ends with the break error: nothing of this trajectory is used. */
    result[0] = NAN;
    result[1] = NAN;
    result[2] = NAN;
  }
  if (out != nullptr) {
    out->flights = flightsRun;
    out->steps = steps;
    out->evaluations = evaluations;
    out->contacts = contacts;
    out->left = left;
    out->stepCapped = stepCapped && !left;
    out->flightsUsedUp = !ended && !interrupted && nFlights >= 1;
    out->analytic = analytic;
    out->refused = false;
    out->interrupted = interrupted;
  }
}

/* Inputs that would send a kernel outside its arrays: it returns NaN instead. */
inline void refuse(real_T result[3], orbitdrift_TrajectoryOutcome *out)
{
  result[0] = NAN;
  result[1] = NAN;
  result[2] = NAN;
  if (out != nullptr) {
    memset(out, 0, sizeof(*out));
    out->refused = true;
  }
}

inline bool commonInputsFit(const orbitdrift_KernelInputs *in,
                            const orbitdrift_KernelScratch *scratch)
{
  return in != nullptr && scratch != nullptr && in->nAtoms >= 1 && in->nSites >= 1 &&
         in->atomXYZ != nullptr && in->radii != nullptr && in->radii2 != nullptr &&
         in->onesAtoms != nullptr && in->contactTemplate != nullptr &&
         in->siteXYZ != nullptr && in->siteQ != nullptr && in->domainBounds != nullptr &&
         (in->nHighQ <= 0 || in->highQList != nullptr) && scratch->contact != nullptr &&
         scratch->contactLength >= (size_t)in->nAtoms + 1;
}

/* The site of a high-charge list entry, or -1 when the entry names no site. */
inline int32_T listedSite(const orbitdrift_KernelInputs *in, int32_T i)
{
  int32_T k = support_truncToInt32(in->highQList[i]) - 1;
  return (k < 0 || k >= in->nSites) ? -1 : k;
}

} // namespace orbitdrift_detail

#endif
