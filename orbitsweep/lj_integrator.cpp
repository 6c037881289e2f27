/* Point-particle trajectory integrators: velocity Verlet through the Lennard-Jones
 * field of the atoms and the induced-dipole field of the charge sites, for the
 * all-charged layout and for every other one. Called by the trajectory loop
 * bodies on every thread at once: arithmetic only, no host call, no allocation. */
#include <math.h>

#include "convert.h"
#include "integrators.h"
#include "mathutil.h"
#include "numerics.h"

namespace {

const real_T kAngstrom = 1e-10;            /* m per angstrom */
const real_T kPerSquareAngstrom = 1e20;    /* m^-2 to angstrom^-2 */
const real_T kNearSquared = 22.09;         /* (4.7 angstrom)^2: refinement radius */
const real_T kDtFloor = 1e-16;             /* s */
const real_T kDtCeil = 2e-13;              /* s */

/* Where the induced-dipole term and the Lennard-Jones term are taken. */
enum Form {
  kGeneral,     /* sites for the dipole term, atoms for Lennard-Jones */
  kSingleSite,  /* as kGeneral, dipole term in closed form for the one site */
  kAllCharged   /* the sites are the atoms: both terms over the sites, one pass */
};

/* Site offsets r_k = s_k - p, and per site 1/rho_k and w_k = q_k / |r_k|^3. */
struct SiteScratch {
  real_T *rx, *ry, *rz, *inv, *w;
};

SiteScratch carve(real_T *data, int32_T n)
{
  SiteScratch s;
  s.rx = data;
  s.ry = data + n;
  s.rz = data + 2 * n;
  s.inv = data + 3 * n;
  s.w = data + 4 * n;
  return s;
}

/* Read-only description of the ion the particle moves through. */
struct Field {
  real_T nSitesD;        /* as handed over: compared with 1.0 */
  int32_T nSites;
  const real_T *siteXYZ; /* nSites x 3 */
  const real_T *onesSites;
  const real_T *siteQ;
  const real_T *siteQ2;
  real_T halfF;          /* Force_const / 2 */
  real_T Force_const;
  int32_T nLJ;           /* Lennard-Jones centres: atoms, or the sites again */
  const real_T *ljXYZ;
  const real_T *onesLJ;
  const real_T *c6;
  const real_T *c12;
};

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

inline real_T ljFactor(real_T x, real_T c6, real_T c12)
{
  /* c6 / r^8 - c12 / r^14 with x = 1 / r^2; powers by products, not pow(). */
  real_T x6 = (x * x) * x;
  return ((c6 - x6 * c12) * x6) * x;
}

/* The general site terms at p: field E = sum w_k r_k, S = sum w_k,
 * T = sum g_k r_k with g_k = 3 w_k (r_k . E) / rho_k, and the induced-dipole
 * acceleration ind = (T - E S) Force_const / 2, which is Force_const / 4 times
 * the gradient of |E|^2. In the all-charged layout the Lennard-Jones sum and the
 * nearest distance come out of the first pass over the same offsets.
 * Every sum runs in index order from 0.0, as a plain row-times-matrix product. */
template <bool kWithLJ>
inline void siteTerms(const Field &f, const real_T p[3], const SiteScratch &s, real_T E[3],
                      real_T ind[3], real_T LJ[3], real_T *m)
{
  const int32_T n = f.nSites;
  const real_T *X = f.siteXYZ;
  real_T Ex = 0.0, Ey = 0.0, Ez = 0.0, S = 0.0;
  real_T Lx = 0.0, Ly = 0.0, Lz = 0.0;
  Nearest near;
  for (int32_T k = 0; k < n; k++) {
    real_T one = f.onesSites[k];
    real_T rx = X[k] - p[0] * one;
    real_T ry = X[k + n] - p[1] * one;
    real_T rz = X[k + 2 * n] - p[2] * one;
    real_T rho = (rx * rx + ry * ry) + rz * rz;
    real_T inv = 1.0 / rho;
    real_T w = (inv * muDoubleScalarSqrt(inv)) * f.siteQ[k];
    s.rx[k] = rx;
    s.ry[k] = ry;
    s.rz[k] = rz;
    s.inv[k] = inv;
    s.w[k] = w;
    Ex += rx * w;
    Ey += ry * w;
    Ez += rz * w;
    S = (k == 0) ? w : S + w;
    if (kWithLJ) {
      real_T lam = ljFactor(inv, f.c6[k], f.c12[k]);
      Lx += rx * lam;
      Ly += ry * lam;
      Lz += rz * lam;
      near.keep(rho);
    }
  }
  real_T Tx = 0.0, Ty = 0.0, Tz = 0.0;
  for (int32_T k = 0; k < n; k++) {
    real_T rx = s.rx[k], ry = s.ry[k], rz = s.rz[k];
    real_T h = (rx * Ex + ry * Ey) + rz * Ez;
    real_T g = ((s.w[k] * s.inv[k]) * h) * 3.0;
    Tx += rx * g;
    Ty += ry * g;
    Tz += rz * g;
  }
  E[0] = Ex;
  E[1] = Ey;
  E[2] = Ez;
  ind[0] = (Tx - Ex * S) * f.halfF;
  ind[1] = (Ty - Ey * S) * f.halfF;
  ind[2] = (Tz - Ez * S) * f.halfF;
  if (kWithLJ) {
    LJ[0] = Lx;
    LJ[1] = Ly;
    LJ[2] = Lz;
    *m = near.value();
  }
}

/* Closed form of the induced-dipole term for one site; keeps the offset for the
 * time-step refinement. */
inline void singleSiteTerm(const Field &f, const real_T p[3], const SiteScratch &s,
                           real_T ind[3])
{
  real_T one = f.onesSites[0];
  real_T rx = f.siteXYZ[0] - p[0] * one;
  real_T ry = f.siteXYZ[1] - p[1] * one;
  real_T rz = f.siteXYZ[2] - p[2] * one;
  real_T rho = (rx * rx + ry * ry) + rz * rz;
  real_T cube = muDoubleScalarPower(1.0 / rho, 3.0);
  real_T fq = f.Force_const * f.siteQ2[0];
  s.rx[0] = rx;
  s.ry[0] = ry;
  s.rz[0] = rz;
  ind[0] = (fq * rx) * cube;
  ind[1] = (fq * ry) * cube;
  ind[2] = (fq * rz) * cube;
}

/* Lennard-Jones acceleration over the atoms and the nearest squared distance. */
inline void atomTerms(const Field &f, const real_T p[3], real_T LJ[3], real_T *m)
{
  const int32_T n = f.nLJ;
  const real_T *X = f.ljXYZ;
  real_T Lx = 0.0, Ly = 0.0, Lz = 0.0;
  Nearest near;
  for (int32_T j = 0; j < n; j++) {
    real_T one = f.onesLJ[j];
    real_T rx = X[j] - p[0] * one;
    real_T ry = X[j + n] - p[1] * one;
    real_T rz = X[j + 2 * n] - p[2] * one;
    real_T rho = (rx * rx + ry * ry) + rz * rz;
    near.keep(rho);
    real_T lam = ljFactor(1.0 / rho, f.c6[j], f.c12[j]);
    Lx += rx * lam;
    Ly += ry * lam;
    Lz += rz * lam;
  }
  LJ[0] = Lx;
  LJ[1] = Ly;
  LJ[2] = Lz;
  *m = near.value();
}

/* a = ind + LJ at p. E is the general field sum except in the single-site form,
 * which does not need it on the way (it is formed at the exit only). */
template <Form F>
inline void accelerate(const Field &f, const real_T p[3], const SiteScratch &s, real_T a[3],
                       real_T E[3], real_T *m)
{
  real_T ind[3], LJ[3];
  if (F == kAllCharged) {
    siteTerms<true>(f, p, s, E, ind, LJ, m);
  } else {
    if (F == kSingleSite) {
      singleSiteTerm(f, p, s, ind);
    } else {
      siteTerms<false>(f, p, s, E, ind, LJ, m);
    }
    atomTerms(f, p, LJ, m);
  }
  a[0] = ind[0] + LJ[0];
  a[1] = ind[1] + LJ[1];
  a[2] = ind[2] + LJ[2];
}

/* Strict comparisons: a point on a face is inside, and a NaN coordinate never
 * counts as outside. */
inline bool outsideBox(const real_T p[3], const real_T b[6])
{
  return p[0] > b[1] || b[0] > p[0] || p[1] > b[3] || b[2] > p[1] || p[2] > b[5] ||
         b[4] > p[2];
}

/* Shortens the step near strongly charged sites: each listed site closer than
 * 4.7 angstrom multiplies it by 2 / q^2. Offsets are those of the last
 * evaluation. An index outside 1 ... nSites is passed over rather than read. */
inline real_T refineNearCharges(const Field &f, const SiteScratch &s, const real_T *list,
                                int32_T nList, real_T dtp)
{
  if (f.nSitesD == 1.0) {
    real_T rho = (s.rx[0] * s.rx[0] + s.ry[0] * s.ry[0]) + s.rz[0] * s.rz[0];
    if (rho * kPerSquareAngstrom < kNearSquared) {
      dtp = (dtp / (f.siteQ[0] * f.siteQ[0])) * 2.0;
    }
    return dtp;
  }
  for (int32_T i = 0; i < nList; i++) {
    int32_T k = support_truncToInt32(list[i]) - 1;
    if (k < 0 || k >= f.nSites) {
      continue;
    }
    real_T rho = (s.rx[k] * s.rx[k] + s.ry[k] * s.ry[k]) + s.rz[k] * s.rz[k];
    if (rho * kPerSquareAngstrom < kNearSquared) {
      dtp = (dtp / (f.siteQ[k] * f.siteQ[k])) * 2.0;
    }
  }
  return dtp;
}

void writeOutcome(orbitsweep_TrajectoryOutcome *o, int32_T steps, bool left, real_T dtMin,
                  real_T dtMax)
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
void refuseShortScratch(real_T result[3], orbitsweep_TrajectoryOutcome *o)
{
  result[0] = NAN;
  result[1] = NAN;
  result[2] = NAN;
  writeOutcome(o, 0, false, NAN, NAN);
}

/* The speed at infinity when the exit kinetic energy is below the induced-dipole
 * energy (the square root is NaN): the least-squares scalar that maps vn onto
 * L v_c_t |vn| d. That scalar is L v_c_t (d . vn) / |vn|, negative for a
 * particle that comes back the way it came, and a negative speed would turn the
 * outgoing velocity round; its magnitude is the speed. */
real_T fallbackSpeed(real_T L, const real_T d[3], real_T v_c_t, const real_T vn[3])
{
  real_T speed = norm(vn);
  real_T target[3];
  for (int j = 0; j < 3; j++) {
    target[j] = ((L * d[j]) * v_c_t) * speed;
  }
  return muDoubleScalarAbs(mrdivide(target, vn));
}

template <Form F>
void integrate(const Field &f, real_T deltatenhance, const real_T domainBounds[6],
               real_T dt0, real_T L, real_T m_gas, real_T v_c, const real_T entry[3],
               const real_T d[3], real_T v_c_t, real_T highQFlag, const real_T *highQList,
               int32_T nHighQ, real_T result[3], const SiteScratch &s,
               orbitsweep_TrajectoryOutcome *outcome)
{
  real_T p[3], v[3], vh[3], vn[3], a[3], E[3];
  real_T m = NAN;
  for (int j = 0; j < 3; j++) {
    p[j] = entry[j] * kAngstrom;
  }
  const real_T base = (kAngstrom / v_c) * kPerSquareAngstrom;
  const real_T stepPerArea = base / deltatenhance;

  /* Start faster than L v_c_t by the induced-dipole energy at the entry point, so
   * that the speed at infinity is L v_c_t. */
  {
    real_T ind[3], LJ[3];
    siteTerms<false>(f, p, s, E, ind, LJ, &m);
    real_T E2 = (E[0] * E[0] + E[1] * E[1]) + E[2] * E[2];
    real_T Lv = L * v_c_t;
    real_T sigma = muDoubleScalarSqrt((f.halfF * E2) / (Lv * Lv) + 1.0);
    for (int j = 0; j < 3; j++) {
      v[j] = (v_c_t * d[j]) * (L * sigma);
    }
    if (F == kGeneral) {
      atomTerms(f, p, LJ, &m);
      for (int j = 0; j < 3; j++) {
        a[j] = ind[j] + LJ[j];
      }
    } else {
      accelerate<F>(f, p, s, a, E, &m);
    }
  }

  real_T dt = dt0;
  real_T dtMin = dt0, dtMax = dt0;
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
    accelerate<F>(f, p, s, a, E, &m);
    for (int j = 0; j < 3; j++) {
      vn[j] = vh[j] + (a[j] * dt) * 0.5;
    }
    real_T dtp = stepPerArea * m;
    if (highQFlag == 1.0) {
      dtp = refineNearCharges(f, s, highQList, nHighQ, dtp);
    }
    if (outsideBox(p, domainBounds)) {
      left = true; /* v stays the velocity at the start of this step */
      break;
    }
    v[0] = vn[0];
    v[1] = vn[1];
    v[2] = vn[2];
    /* The NaN-skipping max: a NaN step length falls back to the floor. */
    dt = muDoubleScalarMin(kDtCeil, muDoubleScalarMax(kDtFloor, dtp));
  }
  writeOutcome(outcome, k, left, dtMin, dtMax);

  result[0] = 0.0;
  result[1] = 0.0;
  result[2] = 0.0;
  if (!left || k == ORBITSWEEP_STEP_CAP) {
    return;
  }
  if (F == kSingleSite) {
    /* The closed form carries no field; form E = w_1 r_1 at the exit. */
    real_T rho = (s.rx[0] * s.rx[0] + s.ry[0] * s.ry[0]) + s.rz[0] * s.rz[0];
    real_T inv = 1.0 / rho;
    real_T w = (inv * muDoubleScalarSqrt(inv)) * f.siteQ[0];
    E[0] = s.rx[0] * w;
    E[1] = s.ry[0] * w;
    E[2] = s.rz[0] * w;
  }
  /* E of the general forms is the one of the last evaluation, at this p. */
  real_T speed = muDoubleScalarSqrt(((vn[0] * vn[0] + vn[1] * vn[1]) + vn[2] * vn[2]) -
                                    f.halfF * ((E[0] * E[0] + E[1] * E[1]) + E[2] * E[2]));
  if (muDoubleScalarIsNaN(speed)) {
    speed = fallbackSpeed(L, d, v_c_t, vn);
  }
  const real_T sx = muDoubleScalarSign(d[0]);
  if (speed > 5.0 * v_c_t) {
    /* Implausibly fast: keep the direction of the last full velocity, reset the
     * speed to the incoming one. */
    real_T nv = norm(v);
    for (int j = 0; j < 3; j++) {
      result[j] = ((((v[j] * (L * v_c_t)) / nv) - (L * d[j]) * v_c_t) * (-m_gas)) * sx;
    }
  } else {
    real_T nvn = norm(vn);
    for (int j = 0; j < 3; j++) {
      result[j] = ((((vn[j] * speed) / nvn) - (L * d[j]) * v_c_t) * (-m_gas)) * sx;
    }
  }
}

int32_T countOf(real_T n)
{
  int32_T c = support_truncToInt32(n);
  return c < 0 ? 0 : c;
}

bool scratchFits(const orbitsweep_KernelScratch *scratch, int32_T nSites)
{
  return scratch != nullptr && scratch->data != nullptr &&
         scratch->length >= (size_t)5 * (size_t)nSites;
}

/* The field of the charge sites and of the Lennard-Jones centres (the atoms, or
 * the sites again when every atom is charged). */
Field makeField(real_T nSites, const real_T *siteXYZ, const real_T *onesSites,
                const real_T *siteQ, const real_T *siteQ2, real_T Force_const, int32_T nLJ,
                const real_T *ljXYZ, const real_T *onesLJ, const real_T *c6, const real_T *c12)
{
  Field f;
  f.nSitesD = nSites;
  f.nSites = countOf(nSites);
  f.siteXYZ = siteXYZ;
  f.onesSites = onesSites;
  f.siteQ = siteQ;
  f.siteQ2 = siteQ2;
  f.halfF = Force_const / 2.0;
  f.Force_const = Force_const;
  f.nLJ = nLJ > 0 ? nLJ : 0;
  f.ljXYZ = ljXYZ;
  f.onesLJ = onesLJ;
  f.c6 = c6;
  f.c12 = c12;
  return f;
}

} // namespace

extern "C" {

size_t orbitsweep_scratchLength(int32_T nSites, int32_T nAtoms)
{
  /* Five site arrays for the point-particle kernels, six atom arrays for the
   * three-site kernel. */
  int32_T n = nSites > nAtoms ? nSites : nAtoms;
  if (n < 1) {
    n = 1;
  }
  return (size_t)6 * (size_t)n;
}

void mompolsimpGUIFreeLJparforpc(real_T nSites, real_T deltatenhance,
                                 const real_T domainBounds[6], real_T Force_const,
                                 const real_T *siteQ, real_T dt0, const real_T *siteXYZ,
                                 real_T L, real_T m_gas, real_T v_c, const real_T entry[3],
                                 const real_T dir[3], real_T v_c_t, const real_T *c6,
                                 const real_T *c12, const real_T *onesSites,
                                 real_T highQFlag, const real_T *highQList, int32_T nHighQ,
                                 real_T result[3], const orbitsweep_KernelScratch *scratch,
                                 orbitsweep_TrajectoryOutcome *outcome)
{
  Field f = makeField(nSites, siteXYZ, onesSites, siteQ, nullptr, Force_const, countOf(nSites),
                      siteXYZ, onesSites, c6, c12);
  if (!scratchFits(scratch, f.nSites)) {
    refuseShortScratch(result, outcome);
    return;
  }
  integrate<kAllCharged>(f, deltatenhance, domainBounds, dt0, L, m_gas, v_c, entry, dir,
                         v_c_t, highQFlag, highQList, nHighQ, result,
                         carve(scratch->data, f.nSites), outcome);
}

void mompolsimpGUIFreeLJparfor(const real_T *onesAtoms, int32_T nAtoms, real_T nSites,
                               real_T deltatenhance, const real_T domainBounds[6],
                               real_T Force_const, const real_T *siteQ, const real_T *siteQ2,
                               real_T dt0, const real_T *siteXYZ, real_T L, real_T m_gas,
                               real_T v_c, const real_T entry[3], const real_T dir[3],
                               real_T v_c_t, const real_T *c6, const real_T *atomXYZ,
                               const real_T *c12, const real_T *onesSites, real_T highQFlag,
                               const real_T *highQList, int32_T nHighQ, real_T result[3],
                               const orbitsweep_KernelScratch *scratch,
                               orbitsweep_TrajectoryOutcome *outcome)
{
  Field f = makeField(nSites, siteXYZ, onesSites, siteQ, siteQ2, Force_const, nAtoms, atomXYZ,
                      onesAtoms, c6, c12);
  if (!scratchFits(scratch, f.nSites)) {
    refuseShortScratch(result, outcome);
    return;
  }
  SiteScratch s = carve(scratch->data, f.nSites);
  if (nSites == 1.0) {
    integrate<kSingleSite>(f, deltatenhance, domainBounds, dt0, L, m_gas, v_c, entry, dir,
                           v_c_t, highQFlag, highQList, nHighQ, result, s, outcome);
  } else {
    integrate<kGeneral>(f, deltatenhance, domainBounds, dt0, L, m_gas, v_c, entry, dir,
                        v_c_t, highQFlag, highQList, nHighQ, result, s, outcome);
  }
}

void orbitsweep_pointAcceleration(const real_T p[3], real_T nSites, const real_T *siteXYZ,
                                  const real_T *onesSites, const real_T *siteQ,
                                  const real_T *siteQ2, real_T Force_const,
                                  boolean_T singleSiteForm, int32_T nLJ, const real_T *ljXYZ,
                                  const real_T *onesLJ, const real_T *c6, const real_T *c12,
                                  const orbitsweep_KernelScratch *scratch, real_T a[3],
                                  real_T E[3], real_T *m)
{
  Field f = makeField(nSites, siteXYZ, onesSites, siteQ, siteQ2, Force_const, nLJ, ljXYZ, onesLJ,
                      c6, c12);
  if (!scratchFits(scratch, f.nSites)) {
    for (int j = 0; j < 3; j++) {
      a[j] = NAN;
      E[j] = NAN;
    }
    *m = NAN;
    return;
  }
  SiteScratch s = carve(scratch->data, f.nSites);
  if (singleSiteForm && f.nSites == 1) {
    real_T ind[3];
    siteTerms<false>(f, p, s, E, ind, a, m);
    accelerate<kSingleSite>(f, p, s, a, ind, m);
  } else if (ljXYZ == siteXYZ && onesLJ == onesSites && f.nLJ == f.nSites) {
    accelerate<kAllCharged>(f, p, s, a, E, m);
  } else {
    accelerate<kGeneral>(f, p, s, a, E, m);
  }
}

} // extern "C"
