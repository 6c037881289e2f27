/* Small ions and shots for the orbitdrift kernel tests: an ion description in
 * the units a user gives (atoms in angstrom, sites in metres, masses, frames)
 * turned into the kernels' input record, a shot, the reduced-speed law the loop
 * bodies sample, and call wrappers. Test code only. */
#ifndef TESTS_ORBITDRIFT_KERNEL_FIXTURES_H
#define TESTS_ORBITDRIFT_KERNEL_FIXTURES_H

#include <math.h>

#include <array>
#include <vector>

#include "integrators.h"
#include "random.h"

namespace dfix {

const double kMgas = 4.6517341e-26; /* kg, N2 */
const double kVct = 421.9;          /* m/s */
const double kVc = 421.9;
const double kForceConst = 1.7e-32;
const double kGasMolar = (kMgas * 6.022e23) * 1000.0; /* g/mol, as the kernel forms it */

typedef std::array<double, 3> Vec3;

enum Kernel { kMoving, kManyCharge };

struct Ion {
  std::vector<Vec3> atoms; /* angstrom */
  std::vector<double> radii; /* angstrom, probe radius included */
  std::vector<Vec3> sites; /* m */
  std::vector<double> q;
  std::vector<double> masses;            /* g/mol; empty: every atom 1e30 */
  std::vector<std::vector<Vec3>> frames; /* empty: two copies of the atoms */
  double cfactor = 1.0;
  double highQFlag = 0.0;
  std::vector<double> highQList;
  int siteNumberRows = 1;
  double box[6] = {-1e-9, 1e-9, -1e-9, 1e-9, -1e-9, 1e-9};
  double dt0 = 1e-16;
  double deltatenhance = 10.0;
  double random_C = 0.0;
  double diffusive = 1.0;
  double a = 1.0;
  double v_c2 = 0.0;
  double v_c_return = kVct;
  double multiplier = 20.0;
  double Force_const = kForceConst;

  /* Arrays in the kernels' layout, filled by build(). */
  std::vector<double> atomXYZ, r, r2, ones, tmpl, siteXYZ, siteQ2, onesSites, mass, move;
  orbitdrift_KernelInputs in{};

  const orbitdrift_KernelInputs *build()
  {
    const size_t N = atoms.size(), m = sites.size();
    atomXYZ.assign(3 * N, 0.0);
    for (size_t i = 0; i < N; i++) {
      for (size_t k = 0; k < 3; k++) {
        atomXYZ[i + k * N] = atoms[i][k];
      }
    }
    r = radii;
    r2.resize(N);
    for (size_t i = 0; i < N; i++) {
      r2[i] = r[i] * r[i];
    }
    ones.assign(N, 1.0);
    tmpl.assign(N + 1, 1000.0);
    siteXYZ.assign(3 * m, 0.0);
    siteQ2.resize(m);
    for (size_t i = 0; i < m; i++) {
      for (size_t k = 0; k < 3; k++) {
        siteXYZ[i + k * m] = sites[i][k];
      }
      siteQ2[i] = q[i] * q[i];
    }
    onesSites.assign(m, 1.0);
    mass = masses.empty() ? std::vector<double>(N, 1e30) : masses;
    std::vector<std::vector<Vec3>> fr = frames;
    if (fr.empty()) {
      fr = {atoms, atoms};
    }
    const size_t rows = fr.size() * N;
    move.assign(3 * rows, 0.0);
    for (size_t f = 0; f < fr.size(); f++) {
      for (size_t i = 0; i < N; i++) {
        for (size_t k = 0; k < 3; k++) {
          move[f * N + i + k * rows] = fr[f][i][k];
        }
      }
    }
    double total = 0.0;
    for (double x : mass) {
      total += x;
    }
    in.nAtoms = (int32_T)N;
    in.atomXYZ = atomXYZ.data();
    in.radii = r.data();
    in.radii2 = r2.data();
    in.onesAtoms = ones.data();
    in.contactTemplate = tmpl.data();
    in.nSites = (int32_T)m;
    in.siteXYZ = siteXYZ.data();
    in.siteQ = q.data();
    in.siteQ2 = siteQ2.data();
    in.onesSites = onesSites.data();
    in.siteNumberRows = siteNumberRows;
    /* The ion's extent around a lone site: the farthest atom surface. */
    double reach = 0.0;
    if (m == 1) {
      for (size_t i = 0; i < N; i++) {
        double dx = sites[0][0] * 1e10 - atoms[i][0], dy = sites[0][1] * 1e10 - atoms[i][1],
               dz = sites[0][2] * 1e10 - atoms[i][2];
        reach = fmax(reach, sqrt(dx * dx + dy * dy + dz * dz) + radii[i]);
      }
    }
    in.singleSiteReach = reach * 1e-10;
    in.highQFlag = highQFlag;
    in.highQList = highQList.data();
    in.nHighQ = (int32_T)highQList.size();
    in.massarray = mass.data();
    in.massTotal = total;
    in.movePos = move.data();
    in.moveRows = (int32_T)rows;
    in.cfactor = cfactor;
    in.domainBounds = box;
    in.dt0 = dt0;
    in.deltatenhance = deltatenhance;
    in.random_C = random_C;
    in.diffusive = diffusive;
    in.Force_const = Force_const;
    in.a = a;
    in.m_gas = kMgas;
    in.v_c = kVc;
    in.v_c2 = v_c2;
    in.v_c_return = v_c_return;
    in.v_c_t = kVct;
    in.multiplier = multiplier;
    return &in;
  }
};

/* One hard sphere of radius a (angstrom) at the origin, no field: a lone site of
 * charge 0 at the centre, or `nSites` such sites. */
inline Ion hardSphere(double a, int nSites = 1)
{
  Ion ion;
  ion.atoms = {{{0.0, 0.0, 0.0}}};
  ion.radii = {a};
  for (int i = 0; i < nSites; i++) {
    ion.sites.push_back({{0.0, 0.0, 0.0}});
    ion.q.push_back(0.0);
  }
  double half = (a + 2.0) * 1e-10;
  for (int k = 0; k < 6; k++) {
    ion.box[k] = (k % 2 == 0 ? -1.0 : 1.0) * half;
  }
  return ion;
}

struct Traj {
  double result[3];
  orbitdrift_TrajectoryOutcome outcome;
  orbitdrift_Shot shot; /* as the kernel left it */
};

/* Per-thread scratch and one kernel call, as a loop body makes it. */
struct Runner {
  std::vector<double> contact, sites;
  Traj run(Kernel k, const orbitdrift_KernelInputs *in, const orbitdrift_Shot &shot,
          uint32_T *state)
  {
    contact.assign(in->contactTemplate, in->contactTemplate + in->nAtoms + 1);
    sites.resize(orbitdrift_siteScratchLength(in->nSites));
    orbitdrift_KernelScratch scratch = {contact.data(), contact.size(), sites.data(),
                                        sites.size()};
    Traj r;
    r.shot = shot;
    if (k == kMoving) {
      mompoloptGUIFreeparforMD(in, &r.shot, state, &scratch, r.result, &r.outcome);
    } else {
      mompolsimpGUIFree20parfor(in, &r.shot, state, &scratch, r.result, &r.outcome);
    }
    return r;
  }
};

inline orbitdrift_Shot shotAt(Vec3 entry, Vec3 dir, double L)
{
  orbitdrift_Shot s;
  double n = sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  for (int k = 0; k < 3; k++) {
    s.entry[k] = entry[k];
    s.dir[k] = dir[k] / n;
  }
  s.L = L;
  return s;
}

/* The reduced speeds of the injected particles: density proportional to
 * L^4 exp(-L^2) (the Maxwell flux weighted once more by the speed), sampled by
 * rejection under its maximum 4 exp(-2). */
inline double sampleL(uint32_T *state)
{
  for (;;) {
    double L = 5.0 * genrandu(state);
    if (genrandu(state) * 4.0 * exp(-2.0) <= pow(L, 4) * exp(-L * L)) {
      return L;
    }
  }
}

} // namespace dfix

#endif
