// Physical limits of orbitsweep_mex: for a single Lennard-Jones atom and a gas
// without induced dipole, the returned cross section is the gas-kinetic
// momentum-transfer cross section pi sigma^2 Omega(1,1)*(T*) of the 12-6 potential;
// a point charge in a repulsive core in a polarisable gas gives the collision
// integral of the (12, 4) potential, computed here by quadrature of the orbit
// integral; a pure r^-12 repulsion scales exactly as T^(-1/6); and the axis mode of a
// spherical ion agrees with the random mode.
#include <gtest/gtest.h>
#include <math.h>

#include "orbitsweep_case.h"
#include "reference/classical_collision.h"

using os::Case;
using os::Module;

namespace {

// Reduced collision integral Omega(1,1)* of the 12-6 potential, from the fit of
// P. D. Neufeld, A. R. Janzen and R. A. Aziz, J. Chem. Phys. 57, 1100 (1972),
// eq. (7) with the Omega(1,1) constants of their Table I (fit error below 0.07 %
// for 0.3 <= T* <= 100). For comparison, Hirschfelder, Curtiss and Bird tabulate
// 1.439, 1.075 and 0.8422 at T* = 1, 2 and 5.
double omega11(double T)
{
  const double A = 1.06036, B = 0.15610, C = 0.19300, D = 0.47635;
  const double E = 1.03587, F = 1.52996, G = 1.76474, H = 3.89411;
  return A / pow(T, B) + C / exp(D * T) + E / exp(F * T) + G / exp(H * T);
}

const double kSigma = 3.0;  // Å
const double kEpsK = 30.0;  // K
const double kHelium = 4.002602;
// The injection sphere reaches 3 sigma: the cross section beyond it is lost in the
// noise (over twelve seeds at 4e5 trajectories the mean deviation from the fit was
// 0.00 % at T* = 1 and -0.03 % at T* = 5, standard error 0.2 %).
const double kReach = 3.0 * kSigma;

// Relative standard deviation of one cross section at 1e6 trajectories, measured
// over twelve seeds (seedn = 11 ... 22): 0.31 %, 0.40 % and 0.44 % at T* = 1, 2
// and 5; the means lay within 0.2 % of the fit.
double relativeError(double Tstar, double trajectories)
{
  const double at1e6 = Tstar < 1.5 ? 0.0031 : (Tstar < 3.0 ? 0.0040 : 0.0044);
  return at1e6 * sqrt(1e6 / trajectories);
}

// A point charge +1 inside a repulsive core c12 / r^12 in nitrogen (polarisability
// volume 1.71 A^3) at 300 K: V = c12 / r^12 - C4 / r^4 with C4 = m_gas Force_const / 4
// (the induced-dipole energy per unit mass is Force_const |E|^2 / 4, |E| = 1 / r^2
// for one elementary charge), and the core where both terms are equal at 2.5 A:
// well depth 12 kT, capture radius (4 C4 / kT)^(1/4) = 6.6 A. The charge may be
// split over `atoms` coincident atoms (each with its share of the charge and of
// c12), which takes the general form of the induced-dipole force (two atoms) or
// the all-charged integrator (three) instead of the closed form for one site.
const double kCore = 2.5;                // Å
const double kPolarisability = 1.71e-30; // m^3
const double kChargedReach = 40.0;       // Å

Case chargedCore(int atoms, double trajectories)
{
  Case c = os::singleAtom(1.0, 300.0, kSigma, 28.0134, kChargedReach);
  const double m = c[os::m_gas];
  c[os::Force_const] = 2.0 * kPolarisability * os::e2k / m;
  /* The field-strength search of several sites reaches only 10 A beyond them. */
  c[os::Kappa] = 0.0;
  c[os::N_total] = trajectories;
  const double C4 = m * c[os::Force_const] / 4.0;
  const double c12 = C4 * pow(kCore * 1e-10, 8.0);
  const double eps = 100.0 * os::kB;
  c.resizeAtoms(atoms, atoms == 1 ? 4 : 5);
  for (int i = 0; i < atoms; i++) {
    c.atom(i, 3) = kChargedReach - 2.0;
    if (atoms > 1) {
      c.atom(i, 4) = 1.0 / atoms;
    }
    c.eps[static_cast<size_t>(i)] = eps;
    c.sig6[static_cast<size_t>(i)] = 0.0;
    c.sig12[static_cast<size_t>(i)] = c12 / (4.0 * eps) / atoms; /* 4 eps sigma2 = c12 */
  }
  return c;
}

} // namespace

TEST(OrbitsweepValidation, reference_quadrature_reproduces_the_tabulated_collision_integral)
{
  /* The orbit-integral quadrature the (12, 4) check relies on, on the 12-6
   * potential truncated at 3 sigma as the single-atom case is: within 0.1 % of the
   * fit (it lies 0.05 % below, the part beyond 3 sigma). */
  const double eps = kEpsK * os::kB, s = kSigma * 1e-10;
  const reference::Potential lj{4.0 * eps * pow(s, 12.0), 4.0 * eps * pow(s, 6.0), 0.0};
  for (double Tstar : {1.0, 2.0, 5.0}) {
    const double om = reference::omega11(lj, Tstar * eps, 3.0 * s, s, 80, 600);
    EXPECT_NEAR(om / (M_PI * s * s) / omega11(Tstar), 1.0, 1e-3) << "T* " << Tstar;
  }
}

TEST(OrbitsweepValidation, single_atom_cross_section_is_the_tabulated_collision_integral)
{
  Module mod;
  struct Row {
    double Tstar, trajectories;
  } rows[] = {
      /* The tight check: 2e6 trajectories give a bound of 1.2 %. */
      {1.0, os::scaledCount(2e6, 1e5)},
      {2.0, os::scaledCount(1e6, 1e5)},
      {5.0, os::scaledCount(1e6, 1e5)},
  };
  for (const Row &row : rows) {
    /* Four standard deviations, and 0.3 % for the fit, the truncation at the
     * sphere and the finite time step. */
    const double tol = 4.0 * relativeError(row.Tstar, row.trajectories) + 0.003;
    Case c = os::singleAtom(row.Tstar, kEpsK, kSigma, kHelium, kReach);
    c[os::N_total] = row.trajectories;
    Module::Outcome r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    const double expected = M_PI * kSigma * kSigma * omega11(row.Tstar);
    EXPECT_NEAR(r[8] / expected, 1.0, tol) << "T* " << row.Tstar << ": " << r[8] << " vs "
                                           << expected << ", bound " << tol;
    EXPECT_EQ(r[8], r[10]);
    EXPECT_EQ(r[6], row.trajectories);
  }
}

TEST(OrbitsweepValidation, charge_in_a_repulsive_core_gives_the_12_4_collision_integral)
{
  /* The reference: Omega(1,1) of V = c12 / r^12 - C4 / r^4 by quadrature of the
   * orbit integral over impact parameters up to the sphere radius (orbiting
   * included; converged to 0.1 %). The sphere reaches 40 A, where C4 / r^4 is
   * 0.08 % of kT: nearer spheres miss the deflection outside them (-0.7 % at
   * 20 A, -1.3 % at 14 A); at 40 A the mean over eight seeds at 4e6 trajectories
   * was -0.004 % with a standard error of 0.2 %. The wide sphere makes the
   * estimate noisy (core and capture radius fill a fiftieth of it): the relative
   * standard deviation, measured over sixteen seeds at 2.5e5 and eight at 4e6
   * trajectories, is 1.0 % at 1e6 and falls as 1/sqrt(count). Tolerance: four
   * standard deviations, and 0.3 % for the quadrature and the time step; 1.7 % at
   * 8e6 trajectories for the closed form of one site, 3.1 % at 2e6 for the general
   * and the all-charged forms. The induced dipole makes most of this cross section
   * (88 A^2 against 20 A^2 for the bare core), so a wrong factor in the dipole
   * force, its energy or the entry speed it raises shows at once; a relative
   * error d in Force_const alone moves the result by about d / 2. */
  const Case probe = chargedCore(1, 1.0);
  const double kT = os::kB * probe[os::T0];
  const double C4 = probe[os::m_gas] * probe[os::Force_const] / 4.0;
  const reference::Potential v124{C4 * pow(kCore * 1e-10, 8.0), 0.0, C4};
  const double expected =
      reference::omega11(v124, kT, kChargedReach * 1e-10, kCore * 1e-10, 80, 1200) * 1e20;

  Module mod;
  struct Row {
    int atoms;
    double trajectories;
    const char *why;
  } rows[] = {
      {1, os::scaledCount(8e6, 2e5), "one site: closed form"},
      {2, os::scaledCount(2e6, 1e5), "two half charges: general form"},
      {3, os::scaledCount(2e6, 1e5), "three third charges: every atom a site"},
  };
  for (const Row &row : rows) {
    const double tol = 4.0 * 0.010 * sqrt(1e6 / row.trajectories) + 0.003;
    Module::Outcome r = mod.call(chargedCore(row.atoms, row.trajectories));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NEAR(r[8] / expected, 1.0, tol)
        << row.why << ": " << r[8] << " vs " << expected << ", bound " << tol;
  }
}

TEST(OrbitsweepValidation, pure_repulsion_scales_as_the_minus_sixth_power_of_temperature)
{
  Module mod;
  const double N = os::scaledCount(4e5, 1e5);
  /* The same seeds at both temperatures: the ratio is less noisy than each value
   * (0.24 % at 4e5 trajectories, measured over ten seeds). */
  const double tol = 4.0 * 0.0024 * sqrt(4e5 / N);
  double cs[2];
  const double T[2] = {1.0, 8.0};
  for (int k = 0; k < 2; k++) {
    Case c = os::singleAtom(T[k], kEpsK, kSigma, kHelium, kReach);
    c.sig6[0] = 0.0; /* no attraction */
    c[os::N_total] = N;
    Module::Outcome r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    cs[k] = r[8];
  }
  EXPECT_NEAR((cs[1] / cs[0]) / pow(T[1] / T[0], -1.0 / 6.0), 1.0, tol)
      << cs[0] << " " << cs[1];
}

// Two atoms 40 Å apart along x are two independent scatterers: the cross section
// along each axis is twice the single atom's. The elongated ion is shot at
// through the faces of its box (smaller than its sphere), so this checks the face
// samplers, the face counts and the box normalisation against the same integral.
TEST(OrbitsweepValidation, two_distant_atoms_through_the_box_faces_scatter_twice)
{
  Module mod;
  const double N = os::scaledCount(4e5, 1e5);
  /* Four standard deviations (0.8 % at 4e5, measured over four seeds), and 1 % for
   * the incidence directions within 0.15 rad of the axis, where one atom shadows
   * the other. */
  const double tol = 4.0 * 0.008 * sqrt(4e5 / N) + 0.01;
  Case c = os::singleAtom(1.0, kEpsK, kSigma, kHelium, kReach);
  c.resizeAtoms(2, 4);
  for (int i = 0; i < 2; i++) {
    c.atom(i, 0) = i == 0 ? -20.0 : 20.0;
    c.atom(i, 3) = 7.0;
    c.setLJ(i, kEpsK * os::kB, kSigma);
  }
  c[os::ClassicHS] = 0; /* the three axes in turn */
  c[os::n_rotations] = 3;
  c[os::N_total] = N;
  Module::Outcome r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  const double expected = 2.0 * M_PI * kSigma * kSigma * omega11(1.0);
  EXPECT_NEAR(r[10] / expected, 1.0, tol) << r[10] << " vs " << expected;
  /* The face shares round up: the count is not exactly N_total. */
  EXPECT_NEAR(r[6], N, 3.0);
}

// A single atom at the centre looks the same along every axis: the axis mode's
// three rows are the random mode's row cyclically permuted, so the trace gives
// exactly the random mode's mobility, and the eigenvalue form of mobility A
// differs from it only by the small transverse components.
TEST(OrbitsweepValidation, axis_mode_of_a_spherical_ion_matches_the_random_mode)
{
  Module mod;
  Case c = os::singleAtom(1.0, kEpsK, kSigma, kHelium, kReach);
  c[os::N_total] = os::scaledCount(40000, 10000);
  c[os::n_rotations] = 1;
  Module::Outcome rnd = mod.call(c);
  c[os::ClassicHS] = 0;
  c[os::n_rotations] = 3;
  Module::Outcome axis = mod.call(c);
  ASSERT_TRUE(rnd.ok && axis.ok);
  EXPECT_NEAR(axis[11] / rnd[9], 1.0, 1e-12);
  EXPECT_NEAR(axis[9] / rnd[9], 1.0, 0.02);
  const std::vector<double> &m = axis.values[15];
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(m[static_cast<size_t>(k + 3 * k)], m[0]) << "diagonal " << k;
  }
}
