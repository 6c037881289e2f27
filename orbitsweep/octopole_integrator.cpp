/* Three-site gas trajectory integrator: a rigid linear molecule (centre and two
 * end sites) moved by the Boltzmann-weighted mean of its x, y and z orientation
 * forces through the charged atoms of the ion. Called by the trajectory loop
 * bodies on every thread at once: arithmetic only, no host call, no allocation. */
#include "kernel_passes.h"
#include "trajectory.h"

using namespace orbitsweep_kernel;

namespace {

const real_T kEndSite = ORBITSWEEP_END_SITE;          /* m: centre to end site */
const real_T kThermalEnergy = 2.622e-21;        /* J: fixed kT of the orientation weights */
const real_T kTwelfth = ORBITSWEEP_TWELFTH;           /* 1/12, used as a factor */
const real_T kEnergyCeiling = 1e8;              /* J: start of the smallest-energy search */

/* Centre offsets r_i = atom_i - p and per atom y = 1/rho, z = sqrt(y) and the
 * field weight w = y z q. */
struct CentreScratch {
  real_T *rx, *ry, *rz, *y, *z, *w;
};

CentreScratch carve(real_T *data, int32_T n)
{
  CentreScratch s;
  s.rx = data;
  s.ry = data + n;
  s.rz = data + 2 * n;
  s.y = data + 3 * n;
  s.z = data + 4 * n;
  s.w = data + 5 * n;
  return s;
}

struct Ion {
  int32_T n;
  const real_T *onesAtoms;
  const real_T *atomXYZ; /* n x 3 */
  const real_T *siteQ;
  const real_T *c6;
  const real_T *c12;
  const real_T *ljAttractionEnergy;
  const real_T *scaledCharges;
  const real_T *scaledChargesRow;
  real_T F2;   /* Force_const / 2 */
  real_T F4;   /* Force_const / 4 */
  real_T twoQ; /* charge of the centre site per unit mass */
  real_T m_gas;
  /* The block passes when onesAtoms is all exactly 1.0, else NULL. */
  const orbitsweep_BlockPasses *passes;
};

/* What the centre site sees: field E, induced-dipole acceleration D, the
 * induced-dipole energy per unit mass U_dip and the nearest squared distance. */
struct Centre {
  real_T E[3];
  real_T D[3];
  real_T E2;
  real_T Udip;
  real_T m;
};

/* Sums run in index order from 0.0, as plain row-times-matrix products. */
inline void centreTerms(const Ion &ion, const real_T p[3], const CentreScratch &s, Centre *c)
{
  const orbitsweep_SitePass o = {s.rx, s.ry, s.rz, s.y, s.w, s.z};
  real_T S, T[3], LJ[3];
  if (ion.passes != nullptr) {
    ion.passes->fieldSums(ion.atomXYZ, ion.n, p, ion.siteQ, nullptr, nullptr, &o, c->E, &S, T,
                          LJ, &c->m);
  } else {
    plainFieldSums(ion.atomXYZ, ion.onesAtoms, ion.n, p, ion.siteQ, nullptr, nullptr, o, c->E,
                   &S, T, LJ, &c->m);
  }
  const real_T Ex = c->E[0], Ey = c->E[1], Ez = c->E[2];
  c->D[0] = (T[0] - Ex * S) * ion.F2;
  c->D[1] = (T[1] - Ey * S) * ion.F2;
  c->D[2] = (T[2] - Ez * S) * ion.F2;
  c->E2 = (Ex * Ex + Ey * Ey) + Ez * Ez;
  c->Udip = ion.F4 * c->E2;
}

/* The acceleration and the energy of one orientation from its end-site sums: the
 * force sums F and G of the two end sites, their Lennard-Jones energies and the
 * charge-quadrupole energy sum, with the centre's terms. */
inline void combineOrientation(const Ion &ion, const Centre &c, const real_T Fp[3],
                               const real_T Fm[3], const real_T Gp[3], const real_T Gm[3],
                               real_T ULJp, real_T ULJm, real_T Uq, real_T A[3], real_T *e)
{
  for (int j = 0; j < 3; j++) {
    A[j] = ((c.D[j] + Fp[j]) + Fm[j]) - (c.E[j] * ion.twoQ - (Gm[j] + Gp[j]));
  }
  real_T ULJ = ULJp + ULJm;
  *e = ((Uq - ULJ) - c.Udip) * ion.m_gas;
}

/* Orientation k: acceleration A (3) and energy e (J) of the molecule with its end
 * sites at p +- h e_k. Both end sites are taken in one pass over the atoms; each
 * of the eight sums keeps its own accumulator in index order, so the values are
 * those of separate products. */
inline void orientationTerms(const Ion &ion, const real_T p[3], int k, const CentreScratch &s,
                             const Centre &c, real_T A[3], real_T *e)
{
  const int32_T n = ion.n;
  const real_T *X = ion.atomXYZ;
  real_T pp[3], pm[3];
  for (int j = 0; j < 3; j++) {
    real_T h = (j == k) ? kEndSite : 0.0;
    pp[j] = p[j] + h;
    pm[j] = p[j] - h;
  }
  real_T Fp[3] = {0.0, 0.0, 0.0}, Fm[3] = {0.0, 0.0, 0.0};
  real_T Gp[3] = {0.0, 0.0, 0.0}, Gm[3] = {0.0, 0.0, 0.0};
  real_T ULJp = 0.0, ULJm = 0.0, Uq = 0.0;
  for (int32_T i = 0; i < n; i++) {
    real_T one = ion.onesAtoms[i];
    real_T xi = X[i], yi = X[i + n], zi = X[i + 2 * n];
    real_T c6 = ion.c6[i], c12 = ion.c12[i], lje = ion.ljAttractionEnergy[i];
    real_T sq = ion.scaledCharges[i];

    real_T rpx = xi - pp[0] * one, rpy = yi - pp[1] * one, rpz = zi - pp[2] * one;
    real_T yp = 1.0 / ((rpx * rpx + rpy * rpy) + rpz * rpz);
    real_T zp = muDoubleScalarSqrt(yp);
    real_T tp = zp * yp; /* 1/r^3 */
    real_T up = tp * tp; /* 1/r^6 */
    real_T bp = up * c12;

    real_T rmx = xi - pm[0] * one, rmy = yi - pm[1] * one, rmz = zi - pm[2] * one;
    real_T ym = 1.0 / ((rmx * rmx + rmy * rmy) + rmz * rmz);
    real_T zm = muDoubleScalarSqrt(ym);
    real_T tm = zm * ym;
    real_T um = tm * tm;
    real_T bm = um * c12;

    real_T lp = ((c6 - bp) * up) * yp; /* c6 / r^8 - c12 / r^14 */
    real_T lm = ((c6 - bm) * um) * ym;
    Fp[0] += rpx * lp;
    Fp[1] += rpy * lp;
    Fp[2] += rpz * lp;
    Fm[0] += rmx * lm;
    Fm[1] += rmy * lm;
    Fm[2] += rmz * lm;

    ULJp += (lje - bp * kTwelfth) * up;
    ULJm += (lje - bm * kTwelfth) * um;
    Uq += ((s.z[i] * 2.0 - zp) - zm) * ion.scaledChargesRow[i];

    real_T gp = sq * tp;
    real_T gm = sq * tm;
    Gp[0] += rpx * gp;
    Gp[1] += rpy * gp;
    Gp[2] += rpz * gp;
    Gm[0] += rmx * gm;
    Gm[1] += rmy * gm;
    Gm[2] += rmz * gm;
  }
  combineOrientation(ion, c, Fp, Fm, Gp, Gm, ULJp, ULJm, Uq, A, e);
}

/* The Boltzmann mean of the three orientation accelerations. E_min stays 1e8
 * unless an energy is smaller; a NaN energy never is, and it turns its weight,
 * the sum W and so all of a into NaN. An exponent below about -745 underflows to
 * a zero weight. */
inline void weightedAcceleration(const real_T A[9], const real_T e[3], real_T a[3])
{
  real_T Emin = kEnergyCeiling;
  for (int k = 0; k < 3; k++) {
    if (e[k] < Emin) {
      Emin = e[k];
    }
  }
  real_T w[3];
  for (int k = 0; k < 3; k++) {
    w[k] = -(e[k] - Emin) / kThermalEnergy;
  }
  b_exp(w);
  real_T W = (w[0] + w[1]) + w[2];
  for (int j = 0; j < 3; j++) {
    a[j] = ((w[0] / W) * A[j] + (w[1] / W) * A[3 + j]) + (w[2] / W) * A[6 + j];
  }
}

inline void accelerate(const Ion &ion, const real_T p[3], const CentreScratch &s, Centre *c,
                       real_T A[9], real_T e[3], real_T a[3])
{
  centreTerms(ion, p, s, c);
  if (ion.passes != nullptr) {
    /* All three orientations in one walk over the atoms. */
    const orbitsweep_SitePass o = {s.rx, s.ry, s.rz, s.y, s.w, s.z};
    orbitsweep_MoleculeSums t;
    ion.passes->moleculeSums(ion.atomXYZ, ion.n, p, &o, ion.c6, ion.c12,
                                           ion.ljAttractionEnergy, ion.scaledCharges,
                                           ion.scaledChargesRow, &t);
    for (int k = 0; k < 3; k++) {
      combineOrientation(ion, *c, t.Fp[k], t.Fm[k], t.Gp[k], t.Gm[k], t.ULJp[k], t.ULJm[k],
                         t.Uq[k], A + 3 * k, e + k);
    }
  } else {
    for (int k = 0; k < 3; k++) {
      orientationTerms(ion, p, k, s, *c, A + 3 * k, e + k);
    }
  }
  weightedAcceleration(A, e, a);
}

void setupIon(Ion *ion, const orbitsweep_KernelInputs &in)
{
  ion->n = in.nAtoms > 0 ? in.nAtoms : 0;
  ion->onesAtoms = in.onesAtoms;
  ion->atomXYZ = in.atomXYZ;
  ion->siteQ = in.siteQ;
  ion->c6 = in.c6;
  ion->c12 = in.c12;
  ion->ljAttractionEnergy = in.ljAttractionEnergy;
  ion->scaledCharges = in.scaledCharges;
  ion->scaledChargesRow = in.scaledChargesRow;
  ion->F2 = in.Force_const * 0.5;
  ion->F4 = ion->F2 * 0.5;
  ion->twoQ = in.chargeFactor * 2.0;
  ion->m_gas = in.m_gas;
  ion->passes = support_onesAreOne(in.onesAtoms, ion->n) ? orbitsweep_blockPasses() : nullptr;
}

bool scratchFits(const orbitsweep_KernelScratch *scratch, int32_T n)
{
  return scratchHolds(scratch, (size_t)6 * (size_t)n);
}

/* The three-site molecule's force model for the trajectory skeleton. */
class MoleculeModel {
public:
  static constexpr real_T kDtCeil = 4e-13; /* s */
  static constexpr bool kResultFromFinalVelocity = true;

  MoleculeModel(const Ion &ion, const CentreScratch &s, const orbitsweep_KernelInputs &in)
      : ion_(ion), s_(s), list_(in.highQList), nList_(in.nHighQ),
        dipole_((in.Force_const * 2.0) / 4.0)
  {
  }
  real_T stepBase(real_T v_c) const { return ((1.0 / v_c) * kAngstrom) * kPerSquareAngstrom; }
  real_T dipoleFactor() const { return dipole_; }
  real_T entryField2(const real_T p[3])
  {
    centreTerms(ion_, p, s_, &c_);
    return c_.E2;
  }
  real_T accelerate(const real_T p[3], real_T a[3])
  {
    ::accelerate(ion_, p, s_, &c_, A_, e_, a);
    return c_.m;
  }
  real_T refine(real_T dtp) const
  {
    return refineByList(s_.rx, s_.ry, s_.rz, ion_.siteQ, ion_.n, list_, nList_, dtp);
  }
  /* The centre's field of the last evaluation, at this p. */
  void exitField(real_T E[3]) const
  {
    E[0] = c_.E[0];
    E[1] = c_.E[1];
    E[2] = c_.E[2];
  }

private:
  const Ion &ion_;
  CentreScratch s_;
  const real_T *list_;
  int32_T nList_;
  real_T dipole_;
  Centre c_;
  real_T A_[9], e_[3];
};


} // namespace

extern "C" {

void orbitsweep_threeSiteTrajectory(const orbitsweep_KernelInputs *in, const real_T entry[3],
                                    const real_T dir[3], real_T L, real_T result[3],
                                    const orbitsweep_KernelScratch *scratch,
                                    orbitsweep_TrajectoryOutcome *outcome)
{
  Ion ion;
  setupIon(&ion, *in);
  if (!scratchFits(scratch, ion.n)) {
    refuseShortScratch(result, outcome);
    return;
  }
  MoleculeModel model(ion, carve(scratch->data, ion.n), *in);
  runTrajectory(model, *in, entry, dir, L, result, outcome);
}

void mompolsimpGUIFreeLJparforoctopole(const real_T *onesAtoms, int32_T nAtoms,
                                       real_T deltatenhance, const real_T domainBounds[6],
                                       real_T Force_const, const real_T *siteQ, real_T dt0,
                                       real_T L, real_T m_gas, real_T v_c,
                                       const real_T entry[3], const real_T dir[3],
                                       real_T v_c_t, const real_T *c6, const real_T *atomXYZ,
                                       const real_T *c12, real_T highQFlag,
                                       const real_T *highQList, int32_T nHighQ,
                                       const real_T *ljAttractionEnergy, real_T chargeFactor,
                                       const real_T *scaledCharges,
                                       const real_T *scaledChargesRow, real_T result[3],
                                       const orbitsweep_KernelScratch *scratch,
                                       orbitsweep_TrajectoryOutcome *outcome)
{
  orbitsweep_KernelInputs in = gasInputs(domainBounds, dt0, deltatenhance, Force_const, m_gas,
                                         v_c, v_c_t, highQFlag, highQList, nHighQ);
  in.siteQ = siteQ;
  in.nAtoms = nAtoms;
  in.atomXYZ = atomXYZ;
  in.onesAtoms = onesAtoms;
  in.c6 = c6;
  in.c12 = c12;
  in.ljAttractionEnergy = ljAttractionEnergy;
  in.chargeFactor = chargeFactor;
  in.scaledCharges = scaledCharges;
  in.scaledChargesRow = scaledChargesRow;
  orbitsweep_threeSiteTrajectory(&in, entry, dir, L, result, scratch, outcome);
}

void orbitsweep_octopoleAcceleration(const real_T p[3], int32_T nAtoms,
                                     const real_T *onesAtoms, const real_T *atomXYZ,
                                     const real_T *siteQ, const real_T *c6, const real_T *c12,
                                     const real_T *ljAttractionEnergy, real_T chargeFactor,
                                     const real_T *scaledCharges, const real_T *scaledChargesRow,
                                     real_T Force_const, real_T m_gas,
                                     const orbitsweep_KernelScratch *scratch, real_T A[9],
                                     real_T e[3], real_T a[3], real_T *m)
{
  orbitsweep_KernelInputs in = {};
  in.siteQ = siteQ;
  in.nAtoms = nAtoms;
  in.atomXYZ = atomXYZ;
  in.onesAtoms = onesAtoms;
  in.c6 = c6;
  in.c12 = c12;
  in.ljAttractionEnergy = ljAttractionEnergy;
  in.chargeFactor = chargeFactor;
  in.scaledCharges = scaledCharges;
  in.scaledChargesRow = scaledChargesRow;
  in.Force_const = Force_const;
  in.m_gas = m_gas;
  Ion ion;
  setupIon(&ion, in);
  if (!scratchFits(scratch, ion.n)) {
    for (int j = 0; j < 9; j++) {
      A[j] = NAN;
    }
    for (int j = 0; j < 3; j++) {
      e[j] = NAN;
      a[j] = NAN;
    }
    *m = NAN;
    return;
  }
  Centre c;
  accelerate(ion, p, carve(scratch->data, ion.n), &c, A, e, a);
  *m = c.m;
}

} // extern "C"
