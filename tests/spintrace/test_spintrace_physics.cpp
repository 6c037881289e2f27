// A physical limit of spintrace_mex: for one Lennard-Jones site, no induced dipole
// and a Gauss-Laguerre rule for the energies, omegaMean(l, s) / (pi sigma^2) is
// the reduced collision integral Omega(l,s)*(T*) of the 12-6 potential. Checked
// against the fit of Neufeld, Janzen and Aziz, J. Chem. Phys. 57, 1100 (1972),
// accurate to about 0.1 % for 0.3 <= T* <= 100.
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>

#include "spintrace_case.h"

using namespace spintrace_test;

namespace {

double omega11Star(double T)
{
  return 1.06036 / pow(T, 0.15610) + 0.19300 / exp(0.47635 * T) + 1.03587 / exp(1.52996 * T) +
         1.76474 / exp(3.89411 * T);
}

double omega22Star(double T)
{
  return 1.16145 / pow(T, 0.14874) + 0.52487 / exp(0.77320 * T) + 2.16178 / exp(2.43787 * T) -
         6.435e-4 * pow(T, 0.14874) * sin(18.0323 * pow(T, -0.76830) - 7.27371);
}

} // namespace

TEST(SpintracePhysics, lennard_jones_site_gives_the_tabulated_reduced_integrals)
{
  /* Monte Carlo error of omegaMean: over eight seeds, 128000 trajectories per
   * temperature (4 cycles x 16 energies x 2000) scattered with a relative
   * standard deviation of 1.9 % for Omega(1,1)* and 1.4 % for Omega(2,2)*, and
   * their means agreed with the fit to 0.3 %. The error falls as 1/sqrt(count);
   * the tolerance is four standard deviations at the count run here. */
  Module mod;
  const double itn = 4, inp = 16, imp = 4000;
  const double spread = 0.019 * sqrt(128000.0 / (itn * inp * imp));
  const double tolerance = 4 * spread;
  const double area = M_PI * kSigma * kSigma;
  for (double tstar : {1.0, 2.0, 5.0}) {
    Case c;
    c.itn = itn;
    c.imp = imp;
    c.setRule(static_cast<int>(inp));
    c.setReducedTemperature(tstar);
    c.rr = 2;
    c.Numthreads = omp_get_num_procs();
    std::vector<double> om = mod.run(c);
    ASSERT_EQ(om.size(), 4u);
    EXPECT_NEAR(om[0] / area / omega11Star(tstar), 1.0, tolerance) << "Omega(1,1)* at T* = " << tstar;
    EXPECT_NEAR(om[3] / area / omega22Star(tstar), 1.0, tolerance) << "Omega(2,2)* at T* = " << tstar;
    EXPECT_EQ(om[1], 0.0) << "(2,1) lies below the diagonal";
    /* Omega(1,2)* is the s = 2 moment: below Omega(1,1)* where Omega* falls with T. */
    EXPECT_LT(om[2], om[0]) << "T* = " << tstar;
  }
}

TEST(SpintracePhysics, integrals_do_not_depend_on_where_the_atom_sits)
{
  /* An atom 5 angstrom off the origin is turned about the origin every cycle and
   * the searches see it off-centre, yet the collision integrals of one site are
   * those of the centred atom. The larger b2max spreads the estimate: sampling
   * a disc about 2.4 times the area raises the standard deviation by ~1.6. */
  Module mod;
  const double itn = 4, inp = 16, imp = 4000, tstar = 2.0;
  const double tolerance = 4 * 1.6 * 0.019 * sqrt(128000.0 / (itn * inp * imp));
  const double area = M_PI * kSigma * kSigma;
  Case c;
  c.itn = itn;
  c.imp = imp;
  c.setRule(static_cast<int>(inp));
  c.setReducedTemperature(tstar);
  c.fx = {3e-10};
  c.fy = {-2e-10};
  c.fz = {3.46e-10};
  c.Numthreads = omp_get_num_procs();
  c.i2 = 11;
  std::vector<double> om = mod.run(c);
  ASSERT_EQ(om.size(), 4u);
  EXPECT_NEAR(om[0] / area / omega11Star(tstar), 1.0, tolerance);
  EXPECT_NEAR(om[3] / area / omega22Star(tstar), 1.0, tolerance);
}
