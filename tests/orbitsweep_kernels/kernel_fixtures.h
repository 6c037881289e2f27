/* Small ions and shots for the trajectory-integrator tests: builders for the
 * arrays the loop bodies hand the kernels, the potentials the kernels' forces
 * must derive from (written from the physics, not from the kernels), and thin
 * call wrappers. Test code only. */
#ifndef TESTS_ORBITSWEEP_KERNEL_FIXTURES_H
#define TESTS_ORBITSWEEP_KERNEL_FIXTURES_H

#include <math.h>

#include <array>
#include <vector>

#include "integrators.h"

namespace kfix {

/* Nitrogen-like gas at room temperature. */
const double kMgas = 4.6517341e-26; /* kg */
const double kVct = 421.9;          /* m/s, sqrt(2 kB T / m) near 300 K */
const double kVc = 421.9;           /* m/s, speed scale of the time step */
const double kForceConst = 1.7e-32; /* polarisability term per unit mass */

typedef std::array<double, 3> Vec3;

/* 24 eps sigma^6 / m and 48 eps sigma^12 / m: the Lennard-Jones force
 * coefficients per unit mass of a pair with well depth eps and size sigma. */
inline double c6Of(double eps, double sigma) { return 24.0 * eps * pow(sigma, 6) / kMgas; }
inline double c12Of(double eps, double sigma) { return 48.0 * eps * pow(sigma, 12) / kMgas; }

/* Column-major n x 3 from rows. */
inline std::vector<double> columns(const std::vector<Vec3> &rows)
{
  size_t n = rows.size();
  std::vector<double> m(3 * n);
  for (size_t i = 0; i < n; i++) {
    for (size_t j = 0; j < 3; j++) {
      m[i + j * n] = rows[i][j];
    }
  }
  return m;
}

/* An ion as the point-particle kernels see it. */
struct PointIon {
  std::vector<Vec3> sites; /* m */
  std::vector<double> q;
  std::vector<Vec3> atoms; /* m */
  std::vector<double> c6, c12;
  double Force_const = kForceConst;
  double highQFlag = 0.0;
  std::vector<double> highQList;

  /* Arrays in the kernels' layout, rebuilt by prepare(). */
  std::vector<double> siteXYZ, siteQ2, onesSites, atomXYZ, onesAtoms;
  void prepare()
  {
    siteXYZ = columns(sites);
    atomXYZ = columns(atoms);
    siteQ2.assign(q.size(), 0.0);
    for (size_t k = 0; k < q.size(); k++) {
      siteQ2[k] = q[k] * q[k];
    }
    onesSites.assign(sites.size(), 1.0);
    onesAtoms.assign(atoms.size(), 1.0);
  }
};

/* An ion for the three-site molecule: the charges sit on the atoms. */
struct MoleculeIon {
  std::vector<Vec3> atoms; /* m */
  std::vector<double> q, c6, c12;
  double chargeFactor = 1.1189573200754354e-28 / kMgas;
  double Force_const = kForceConst;
  double highQFlag = 0.0;
  std::vector<double> highQList;

  std::vector<double> atomXYZ, onesAtoms, lje, scaled;
  void prepare()
  {
    atomXYZ = columns(atoms);
    onesAtoms.assign(atoms.size(), 1.0);
    lje.assign(atoms.size(), 0.0);
    scaled.assign(atoms.size(), 0.0);
    for (size_t i = 0; i < atoms.size(); i++) {
      lje[i] = c6[i] / 6.0;
      scaled[i] = chargeFactor * q[i];
    }
  }
};

/* One trajectory's launch: entry in angstrom, box in metres. */
struct Shot {
  Vec3 entry{{0.0, 0.0, 0.0}};
  Vec3 dir{{1.0, 0.0, 0.0}};
  double L = 1.0;
  double dt0 = 1e-14;
  double deltatenhance = 10.0;
  double box[6] = {-2e-9, 2e-9, -2e-9, 2e-9, -2e-9, 2e-9};
  double m_gas = kMgas;
  double v_c = kVc;
  double v_c_t = kVct;
};

struct Flight {
  double result[3];
  orbitsweep_TrajectoryOutcome outcome;
};

inline std::vector<double> scratchFor(size_t nSites, size_t nAtoms)
{
  return std::vector<double>(orbitsweep_scratchLength((int32_T)nSites, (int32_T)nAtoms));
}

/* The kernels' input record for a point-particle ion and a shot; the all-charged
 * form reads the sites only. */
// The near-charge list, the domain, the step and the gas of a shot, for either ion.
template <class Ion>
inline void shotInputs(const Ion &ion, const Shot &s, orbitsweep_KernelInputs *in)
{
  in->refineNearCharges = ion.highQFlag == 1.0;
  in->highQList = ion.highQList.data();
  in->nHighQ = (int32_T)ion.highQList.size();
  in->domainBounds = s.box;
  in->dt0 = s.dt0;
  in->deltatenhance = s.deltatenhance;
  in->Force_const = ion.Force_const;
  in->m_gas = s.m_gas;
  in->v_c = s.v_c;
  in->v_c_t = s.v_c_t;
}

inline orbitsweep_KernelInputs pointInputs(const PointIon &ion, const Shot &s)
{
  orbitsweep_KernelInputs in = {};
  in.nSites = (int32_T)ion.sites.size();
  in.siteXYZ = ion.siteXYZ.data();
  in.siteQ = ion.q.data();
  in.siteQ2 = ion.siteQ2.data();
  in.onesSites = ion.onesSites.data();
  in.nAtoms = (int32_T)ion.atoms.size();
  in.atomXYZ = ion.atomXYZ.data();
  in.onesAtoms = ion.onesAtoms.data();
  in.c6 = ion.c6.data();
  in.c12 = ion.c12.data();
  shotInputs(ion, s, &in);
  return in;
}

inline orbitsweep_KernelInputs moleculeInputs(const MoleculeIon &ion, const Shot &s)
{
  orbitsweep_KernelInputs in = {};
  in.siteQ = ion.q.data();
  in.nAtoms = (int32_T)ion.atoms.size();
  in.atomXYZ = ion.atomXYZ.data();
  in.onesAtoms = ion.onesAtoms.data();
  in.c6 = ion.c6.data();
  in.c12 = ion.c12.data();
  in.ljAttractionEnergy = ion.lje.data();
  in.chargeFactor = ion.chargeFactor;
  in.scaledCharges = ion.scaled.data();
  in.scaledChargesRow = ion.scaled.data();
  shotInputs(ion, s, &in);
  return in;
}

inline Flight runGeneral(const PointIon &ion, const Shot &s)
{
  std::vector<double> buf = scratchFor(ion.sites.size(), ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  orbitsweep_KernelInputs in = pointInputs(ion, s);
  Flight r;
  orbitsweep_trajectory(ORBITSWEEP_INTEGRATOR_GENERAL, &in, s.entry.data(), s.dir.data(), s.L,
                        r.result, &scratch, &r.outcome);
  return r;
}

/* The all-charged form: the sites are the atoms, c6 and c12 per site. */
inline Flight runAllCharged(const PointIon &ion, const Shot &s)
{
  std::vector<double> buf = scratchFor(ion.sites.size(), 0);
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  orbitsweep_KernelInputs in = pointInputs(ion, s);
  Flight r;
  orbitsweep_trajectory(ORBITSWEEP_INTEGRATOR_ALL_CHARGED, &in, s.entry.data(), s.dir.data(),
                        s.L, r.result, &scratch, &r.outcome);
  return r;
}

inline Flight runMolecule(const MoleculeIon &ion, const Shot &s)
{
  std::vector<double> buf = scratchFor(0, ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  orbitsweep_KernelInputs in = moleculeInputs(ion, s);
  Flight r;
  orbitsweep_trajectory(ORBITSWEEP_INTEGRATOR_THREE_SITE, &in, s.entry.data(), s.dir.data(), s.L,
                        r.result, &scratch, &r.outcome);
  return r;
}

/* The same three through the integrators' own names and argument lists. */
inline Flight runGeneralByName(const PointIon &ion, const Shot &s)
{
  std::vector<double> buf = scratchFor(ion.sites.size(), ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Flight r;
  mompolsimpGUIFreeLJparfor(ion.onesAtoms.data(), (int32_T)ion.atoms.size(),
                            (double)ion.sites.size(), s.deltatenhance, s.box, ion.Force_const,
                            ion.q.data(), ion.siteQ2.data(), s.dt0, ion.siteXYZ.data(), s.L,
                            s.m_gas, s.v_c, s.entry.data(), s.dir.data(), s.v_c_t, ion.c6.data(),
                            ion.atomXYZ.data(), ion.c12.data(), ion.onesSites.data(),
                            ion.highQFlag, ion.highQList.data(), (int32_T)ion.highQList.size(),
                            r.result, &scratch, &r.outcome);
  return r;
}

inline Flight runAllChargedByName(const PointIon &ion, const Shot &s)
{
  std::vector<double> buf = scratchFor(ion.sites.size(), 0);
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Flight r;
  mompolsimpGUIFreeLJparforpc((double)ion.sites.size(), s.deltatenhance, s.box, ion.Force_const,
                              ion.q.data(), s.dt0, ion.siteXYZ.data(), s.L, s.m_gas, s.v_c,
                              s.entry.data(), s.dir.data(), s.v_c_t, ion.c6.data(), ion.c12.data(),
                              ion.onesSites.data(), ion.highQFlag, ion.highQList.data(),
                              (int32_T)ion.highQList.size(), r.result, &scratch, &r.outcome);
  return r;
}

inline Flight runMoleculeByName(const MoleculeIon &ion, const Shot &s)
{
  std::vector<double> buf = scratchFor(0, ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Flight r;
  mompolsimpGUIFreeLJparforoctopole(
      ion.onesAtoms.data(), (int32_T)ion.atoms.size(), s.deltatenhance, s.box, ion.Force_const,
      ion.q.data(), s.dt0, s.L, s.m_gas, s.v_c, s.entry.data(), s.dir.data(), s.v_c_t, ion.c6.data(),
      ion.atomXYZ.data(), ion.c12.data(), ion.highQFlag, ion.highQList.data(),
      (int32_T)ion.highQList.size(), ion.lje.data(), ion.chargeFactor, ion.scaled.data(),
      ion.scaled.data(), r.result, &scratch, &r.outcome);
  return r;
}

/* The three integrators, for rules they share. */
enum Kernel { kGeneral, kAllCharged, kMolecule };

inline const char *kernelName(Kernel k)
{
  return k == kGeneral ? "general" : (k == kAllCharged ? "all-charged" : "three-site");
}

/* Charged Lennard-Jones atoms, turned into the layout each kernel expects: the
 * general form gets every atom as a site too, the all-charged form the sites
 * only, the three-site form the atoms with their charges. */
struct Scene {
  std::vector<Vec3> atoms;
  std::vector<double> q, c6, c12;
  double Force_const = kForceConst;
  double chargeFactor = 1.1189573200754354e-28 / kMgas;
  double highQFlag = 0.0;
  std::vector<double> highQList;
};

inline PointIon pointIonOf(const Scene &sc)
{
  PointIon ion;
  ion.sites = sc.atoms;
  ion.q = sc.q;
  ion.atoms = sc.atoms;
  ion.c6 = sc.c6;
  ion.c12 = sc.c12;
  ion.Force_const = sc.Force_const;
  ion.highQFlag = sc.highQFlag;
  ion.highQList = sc.highQList;
  ion.prepare();
  return ion;
}

inline MoleculeIon moleculeIonOf(const Scene &sc)
{
  MoleculeIon ion;
  ion.atoms = sc.atoms;
  ion.q = sc.q;
  ion.c6 = sc.c6;
  ion.c12 = sc.c12;
  ion.chargeFactor = sc.chargeFactor;
  ion.Force_const = sc.Force_const;
  ion.highQFlag = sc.highQFlag;
  ion.highQList = sc.highQList;
  ion.prepare();
  return ion;
}

inline Flight shoot(Kernel k, const Scene &sc, const Shot &s)
{
  if (k == kMolecule) {
    return runMolecule(moleculeIonOf(sc), s);
  }
  PointIon ion = pointIonOf(sc);
  return k == kGeneral ? runGeneral(ion, s) : runAllCharged(ion, s);
}

inline Flight shootByName(Kernel k, const Scene &sc, const Shot &s)
{
  if (k == kMolecule) {
    return runMoleculeByName(moleculeIonOf(sc), s);
  }
  PointIon ion = pointIonOf(sc);
  return k == kGeneral ? runGeneralByName(ion, s) : runAllChargedByName(ion, s);
}

/* One uncharged, weakly bound atom far outside the box: nothing acts on the
 * particle to speak of, and the nearest distance keeps the step at its ceiling. */
inline Scene farAtom()
{
  Scene sc;
  sc.atoms = {{{1e-6, 0.0, 0.0}}};
  sc.q = {0.0};
  sc.c6 = {c6Of(1.34e-21, 3.4e-10)};
  sc.c12 = {c12Of(1.34e-21, 3.4e-10)};
  return sc;
}

inline double dist2(const Vec3 &a, const Vec3 &b)
{
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

/* Lennard-Jones energy per unit mass of a point at p: c12/(12 r^12) - c6/(6 r^6). */
inline double ljPotential(const std::vector<Vec3> &atoms, const std::vector<double> &c6,
                          const std::vector<double> &c12, const Vec3 &p)
{
  double V = 0.0;
  for (size_t i = 0; i < atoms.size(); i++) {
    double r6 = pow(dist2(atoms[i], p), 3);
    V += c12[i] / (12.0 * r6 * r6) - c6[i] / (6.0 * r6);
  }
  return V;
}

/* |E|^2 of the field sum_k q_k (s_k - p) / |s_k - p|^3. */
inline double fieldSquared(const std::vector<Vec3> &sites, const std::vector<double> &q,
                           const Vec3 &p)
{
  double E[3] = {0.0, 0.0, 0.0};
  for (size_t k = 0; k < sites.size(); k++) {
    double r2 = dist2(sites[k], p);
    double f = q[k] / (r2 * sqrt(r2));
    for (int j = 0; j < 3; j++) {
      E[j] += f * (sites[k][j] - p[j]);
    }
  }
  return E[0] * E[0] + E[1] * E[1] + E[2] * E[2];
}

/* Energy per unit mass of the point particle: Lennard-Jones plus the induced
 * dipole, -(Force_const / 4) |E|^2. */
inline double pointPotential(const PointIon &ion, const std::vector<Vec3> &ljCentres,
                             const Vec3 &p)
{
  return ljPotential(ljCentres, ion.c6, ion.c12, p) -
         (ion.Force_const / 4.0) * fieldSquared(ion.sites, ion.q, p);
}

const double kEndSite = 5.488e-11; /* m, centre to end site of the molecule */

/* Energy (J) of the three-site molecule centred at p along axis k: Lennard-Jones on
 * the two end sites, charges -1, +2, -1 (in units of chargeFactor) on end, centre,
 * end, and the induced dipole on the centre. */
inline double moleculeEnergy(const MoleculeIon &ion, const Vec3 &p, int k)
{
  Vec3 plus = p, minus = p;
  plus[k] += kEndSite;
  minus[k] -= kEndSite;
  double V = ljPotential(ion.atoms, ion.c6, ion.c12, plus) +
             ljPotential(ion.atoms, ion.c6, ion.c12, minus);
  for (size_t i = 0; i < ion.atoms.size(); i++) {
    double zc = 1.0 / sqrt(dist2(ion.atoms[i], p));
    double zp = 1.0 / sqrt(dist2(ion.atoms[i], plus));
    double zm = 1.0 / sqrt(dist2(ion.atoms[i], minus));
    V += ion.chargeFactor * ion.q[i] * (2.0 * zc - zp - zm);
  }
  V -= (ion.Force_const / 4.0) * fieldSquared(ion.atoms, ion.q, p);
  return V * kMgas;
}

/* -grad f by central differences with step h (m). */
template <class F> Vec3 minusGradient(F f, const Vec3 &p, double h)
{
  Vec3 g;
  for (int j = 0; j < 3; j++) {
    Vec3 a = p, b = p;
    a[j] += h;
    b[j] -= h;
    g[j] = -(f(a) - f(b)) / (2.0 * h);
  }
  return g;
}

inline double norm3(const Vec3 &v) { return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/* Outgoing velocity recovered from a result: result = -m (v_out - v_in) sign(d_x). */
inline Vec3 outgoingVelocity(const Flight &r, const Shot &s)
{
  double sx = s.dir[0] > 0 ? 1.0 : -1.0;
  Vec3 v;
  for (int j = 0; j < 3; j++) {
    v[j] = s.L * s.dir[j] * s.v_c_t - r.result[j] * sx / s.m_gas;
  }
  return v;
}

/* The exit state of a one-step flight, replayed with the kernels' evaluator:
 * the final velocity and the square of the speed at infinity. */
inline void replayFirstStep(const PointIon &ion, const Shot &s, Vec3 *vn, double *s2)
{
  std::vector<double> buf = scratchFor(ion.sites.size(), ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  auto eval = [&](const Vec3 &p, Vec3 *a, double E[3]) {
    double m;
    orbitsweep_pointAcceleration(p.data(), (double)ion.sites.size(), ion.siteXYZ.data(),
                                 ion.onesSites.data(), ion.q.data(), ion.siteQ2.data(),
                                 ion.Force_const, false, (int32_T)ion.atoms.size(),
                                 ion.atomXYZ.data(), ion.onesAtoms.data(), ion.c6.data(),
                                 ion.c12.data(), &scratch, a->data(), E, &m);
  };
  Vec3 p0 = {{s.entry[0] * 1e-10, s.entry[1] * 1e-10, s.entry[2] * 1e-10}}, a0, a1, p1;
  double E0[3], E1[3];
  eval(p0, &a0, E0);
  double E02 = E0[0] * E0[0] + E0[1] * E0[1] + E0[2] * E0[2];
  double Lv = s.L * s.v_c_t;
  double sigma = sqrt(ion.Force_const / 2 * E02 / (Lv * Lv) + 1.0);
  Vec3 vh;
  for (int j = 0; j < 3; j++) {
    vh[j] = a0[j] * s.dt0 * 0.5 + s.dir[j] * Lv * sigma;
    p1[j] = p0[j] + vh[j] * s.dt0;
  }
  eval(p1, &a1, E1);
  for (int j = 0; j < 3; j++) {
    (*vn)[j] = vh[j] + a1[j] * s.dt0 * 0.5;
  }
  *s2 = norm3(*vn) * norm3(*vn) - ion.Force_const / 2 * (E1[0] * E1[0] + E1[1] * E1[1] + E1[2] * E1[2]);
}

/* The first dt0 on a grid from lo to hi (ratio 1.01) for which accept(vn, s2)
 * holds on the replay and the kernel's flight takes exactly one step; 0 if none. */
template <class Kern, class Accept>
double findFirstStep(const PointIon &ion, Shot s, double lo, double hi, Kern kernel,
                     Accept accept)
{
  for (double dt0 = lo; dt0 < hi; dt0 *= 1.01) {
    s.dt0 = dt0;
    Vec3 vn;
    double s2;
    replayFirstStep(ion, s, &vn, &s2);
    if (accept(vn, s2) && kernel(s).outcome.steps == 1) {
      return dt0;
    }
  }
  return 0.0;
}

} // namespace kfix

#endif
