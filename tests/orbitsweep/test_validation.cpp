// Physical limits of orbitsweep_mex: for a single Lennard-Jones atom and a gas
// without induced dipole, the returned cross section is the gas-kinetic
// momentum-transfer cross section pi sigma^2 Omega(1,1)*(T*) of the 12-6 potential;
// a pure r^-12 repulsion scales exactly as T^(-1/6); and the axis mode of a
// spherical ion agrees with the random mode.
#include <gtest/gtest.h>
#include <math.h>

#include "orbitsweep_case.h"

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

// Relative standard deviation of one cross section, measured over twelve seeds at
// 4e5 trajectories (0.6 to 0.8 %), scaled to the count.
double relativeError(double trajectories) { return 0.008 * sqrt(4e5 / trajectories); }

} // namespace

TEST(OrbitsweepValidation, single_atom_cross_section_is_the_tabulated_collision_integral)
{
  Module mod;
  const double N = os::scaledCount(1e6, 1e5);
  /* Four standard deviations, and 0.3 % for the truncation at the sphere and the
   * finite time step. */
  const double tol = 4.0 * relativeError(N) + 0.003;
  for (double Tstar : {1.0, 2.0, 5.0}) {
    Case c = os::singleAtom(Tstar, kEpsK, kSigma, kHelium, kReach);
    c[os::N_total] = N;
    Module::Outcome r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    const double expected = M_PI * kSigma * kSigma * omega11(Tstar);
    EXPECT_NEAR(r[8] / expected, 1.0, tol) << "T* " << Tstar << ": " << r[8] << " vs "
                                           << expected;
    EXPECT_EQ(r[8], r[10]);
    EXPECT_EQ(r[6], N);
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
