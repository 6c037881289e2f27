/* Point-particle trajectory integrators: velocity Verlet through the Lennard-Jones
 * field of the atoms and the induced-dipole field of the charge sites, for the
 * all-charged layout and for every other one. Called by the trajectory loop
 * bodies on every thread at once: arithmetic only, no host call, no allocation. */
#include "kernel_passes.h"
#include "trajectory.h"

using namespace orbitsweep_kernel;

namespace {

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
  /* The block passes, when every entry of the column of ones is exactly 1.0 (the
   * product of the position with it is then the position itself, and the passes
   * leave it out); NULL for the element-by-element loops. */
  const orbitsweep_BlockPasses *sitePasses;
  const orbitsweep_BlockPasses *ljPasses;
  bool sitesUnit; /* onesSites all exactly 1.0 */
};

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
  const orbitsweep_SitePass o = {s.rx, s.ry, s.rz, s.inv, s.w, nullptr};
  const real_T *c6 = kWithLJ ? f.c6 : nullptr;
  real_T S, T[3], near;
  if (f.sitePasses != nullptr) {
    f.sitePasses->fieldSums(f.siteXYZ, f.nSites, p, f.siteQ, c6, f.c12, &o, E, &S, T, LJ,
                            &near);
  } else {
    plainFieldSums(f.siteXYZ, f.onesSites, f.nSites, p, f.siteQ, c6, f.c12, o, E, &S, T, LJ,
                   &near);
  }
  ind[0] = (T[0] - E[0] * S) * f.halfF;
  ind[1] = (T[1] - E[1] * S) * f.halfF;
  ind[2] = (T[2] - E[2] * S) * f.halfF;
  if (kWithLJ) {
    *m = near;
  }
}

/* Closed form of the induced-dipole term for one site; keeps the offset for the
 * time-step refinement. */
inline void singleSiteTerm(const Field &f, const real_T p[3], const SiteScratch &s,
                           real_T ind[3])
{
  /* A multiplier of exactly 1.0 leaves the coordinate as it is: no product. */
  real_T rx, ry, rz;
  if (f.sitesUnit) {
    rx = f.siteXYZ[0] - p[0];
    ry = f.siteXYZ[1] - p[1];
    rz = f.siteXYZ[2] - p[2];
  } else {
    real_T one = f.onesSites[0];
    rx = f.siteXYZ[0] - p[0] * one;
    ry = f.siteXYZ[1] - p[1] * one;
    rz = f.siteXYZ[2] - p[2] * one;
  }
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
  if (f.ljPasses != nullptr) {
    f.ljPasses->ljSums(f.ljXYZ, f.nLJ, p, f.c6, f.c12, LJ, m);
    return;
  }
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
    real_T lam = support_ljFactor(1.0 / rho, f.c6[j], f.c12[j]);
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

/* The point particle's force model for the trajectory skeleton. */
template <Form F> class PointModel {
public:
  static constexpr real_T kDtCeil = 2e-13; /* s */
  static constexpr bool kResultFromFinalVelocity = false;

  PointModel(const Field &f, const SiteScratch &s, const orbitsweep_KernelInputs &in)
      : f_(f), s_(s), list_(in.highQList), nList_(in.nHighQ)
  {
  }
  real_T stepBase(real_T v_c) const { return (kAngstrom / v_c) * kPerSquareAngstrom; }
  real_T dipoleFactor() const { return f_.halfF; }
  /* Always the general site terms, also for one site. */
  real_T entryField2(const real_T p[3])
  {
    real_T ind[3], LJ[3], m;
    siteTerms<false>(f_, p, s_, E_, ind, LJ, &m);
    return (E_[0] * E_[0] + E_[1] * E_[1]) + E_[2] * E_[2];
  }
  real_T accelerate(const real_T p[3], real_T a[3])
  {
    real_T m = NAN;
    ::accelerate<F>(f_, p, s_, a, E_, &m);
    return m;
  }
  /* With one site that site is tested, whatever the list holds. */
  real_T refine(real_T dtp) const
  {
    if (f_.nSites == 1) {
      return refineByList(s_.rx, s_.ry, s_.rz, f_.siteQ, 1, kFirstSite, 1, dtp);
    }
    return refineByList(s_.rx, s_.ry, s_.rz, f_.siteQ, f_.nSites, list_, nList_, dtp);
  }
  void exitField(real_T E[3]) const
  {
    if (F == kSingleSite) {
      /* The closed form carries no field; form E = w_1 r_1 at the exit. */
      real_T rho = (s_.rx[0] * s_.rx[0] + s_.ry[0] * s_.ry[0]) + s_.rz[0] * s_.rz[0];
      real_T inv = 1.0 / rho;
      real_T w = (inv * muDoubleScalarSqrt(inv)) * f_.siteQ[0];
      E[0] = s_.rx[0] * w;
      E[1] = s_.ry[0] * w;
      E[2] = s_.rz[0] * w;
      return;
    }
    /* The general forms' field of the last evaluation, at this p. */
    E[0] = E_[0];
    E[1] = E_[1];
    E[2] = E_[2];
  }

private:
  static constexpr real_T kFirstSite[1] = {1.0};
  const Field &f_;
  SiteScratch s_;
  const real_T *list_;
  int32_T nList_;
  real_T E_[3] = {0.0, 0.0, 0.0};
};

bool scratchFits(const orbitsweep_KernelScratch *scratch, int32_T nSites)
{
  return scratchHolds(scratch, (size_t)5 * (size_t)nSites);
}

/* The field of the charge sites and of the Lennard-Jones centres (the atoms, or
 * the sites again when every atom is charged). */
Field makeField(int32_T nSites, const real_T *siteXYZ, const real_T *onesSites,
                const real_T *siteQ, const real_T *siteQ2, real_T Force_const, int32_T nLJ,
                const real_T *ljXYZ, const real_T *onesLJ, const real_T *c6, const real_T *c12)
{
  Field f;
  f.nSites = nSites > 0 ? nSites : 0;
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
  const orbitsweep_BlockPasses *passes = orbitsweep_blockPasses();
  f.sitesUnit = support_onesAreOne(onesSites, f.nSites);
  f.sitePasses = f.sitesUnit ? passes : nullptr;
  f.ljPasses = support_onesAreOne(onesLJ, f.nLJ) ? passes : nullptr;
  return f;
}

template <Form F>
void run(const Field &f, const orbitsweep_KernelInputs *in, const real_T entry[3],
         const real_T dir[3], real_T L, real_T result[3],
         const orbitsweep_KernelScratch *scratch, orbitsweep_TrajectoryOutcome *outcome)
{
  if (!scratchFits(scratch, f.nSites)) {
    refuseShortScratch(result, outcome);
    return;
  }
  PointModel<F> model(f, carve(scratch->data, f.nSites), *in);
  runTrajectory(model, *in, entry, dir, L, result, outcome);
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

void orbitsweep_generalTrajectory(const orbitsweep_KernelInputs *in, const real_T entry[3],
                                  const real_T dir[3], real_T L, real_T result[3],
                                  const orbitsweep_KernelScratch *scratch,
                                  orbitsweep_TrajectoryOutcome *outcome)
{
  Field f = makeField(in->nSites, in->siteXYZ, in->onesSites, in->siteQ, in->siteQ2,
                      in->Force_const, in->nAtoms, in->atomXYZ, in->onesAtoms, in->c6, in->c12);
  if (in->nSites == 1) {
    run<kSingleSite>(f, in, entry, dir, L, result, scratch, outcome);
  } else {
    run<kGeneral>(f, in, entry, dir, L, result, scratch, outcome);
  }
}

void orbitsweep_allChargedTrajectory(const orbitsweep_KernelInputs *in, const real_T entry[3],
                                     const real_T dir[3], real_T L, real_T result[3],
                                     const orbitsweep_KernelScratch *scratch,
                                     orbitsweep_TrajectoryOutcome *outcome)
{
  Field f = makeField(in->nSites, in->siteXYZ, in->onesSites, in->siteQ, nullptr,
                      in->Force_const, in->nSites, in->siteXYZ, in->onesSites, in->c6, in->c12);
  run<kAllCharged>(f, in, entry, dir, L, result, scratch, outcome);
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
  orbitsweep_KernelInputs in = gasInputs(domainBounds, dt0, deltatenhance, Force_const, m_gas,
                                         v_c, v_c_t, highQFlag, highQList, nHighQ);
  in.nSites = support_countOrZero(nSites);
  in.siteXYZ = siteXYZ;
  in.siteQ = siteQ;
  in.onesSites = onesSites;
  in.c6 = c6;
  in.c12 = c12;
  orbitsweep_allChargedTrajectory(&in, entry, dir, L, result, scratch, outcome);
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
  orbitsweep_KernelInputs in = gasInputs(domainBounds, dt0, deltatenhance, Force_const, m_gas,
                                         v_c, v_c_t, highQFlag, highQList, nHighQ);
  in.nSites = support_countOrZero(nSites);
  in.siteXYZ = siteXYZ;
  in.siteQ = siteQ;
  in.siteQ2 = siteQ2;
  in.onesSites = onesSites;
  in.nAtoms = nAtoms;
  in.atomXYZ = atomXYZ;
  in.onesAtoms = onesAtoms;
  in.c6 = c6;
  in.c12 = c12;
  orbitsweep_generalTrajectory(&in, entry, dir, L, result, scratch, outcome);
}

void orbitsweep_pointAcceleration(const real_T p[3], real_T nSites, const real_T *siteXYZ,
                                  const real_T *onesSites, const real_T *siteQ,
                                  const real_T *siteQ2, real_T Force_const,
                                  boolean_T singleSiteForm, int32_T nLJ, const real_T *ljXYZ,
                                  const real_T *onesLJ, const real_T *c6, const real_T *c12,
                                  const orbitsweep_KernelScratch *scratch, real_T a[3],
                                  real_T E[3], real_T *m)
{
  Field f = makeField(support_countOrZero(nSites), siteXYZ, onesSites, siteQ, siteQ2, Force_const, nLJ,
                      ljXYZ, onesLJ, c6, c12);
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
