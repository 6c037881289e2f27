// A physical limit of spintrace_mex: for one Lennard-Jones site, no induced dipole
// and a Gauss-Laguerre rule for the energies, omegaMean(l, s) / (pi sigma^2) is
// the reduced collision integral Omega(l,s)*(T*) of the 12-6 potential. Checked
// against the fit of Neufeld, Janzen and Aziz, J. Chem. Phys. 57, 1100 (1972),
// accurate to about 0.1 % for 0.3 <= T* <= 100.
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>

#include "spintrace_case.h"
#include "test_build.h"

using namespace spintrace_test;

namespace {

double omega11Star(double T)
{
  return 1.06036 / pow(T, 0.15610) + 0.19300 / exp(0.47635 * T) + 1.03587 / exp(1.52996 * T) +
         1.76474 / exp(3.89411 * T);
}

double omega11StarSlope(double T)
{
  return -0.15610 * 1.06036 / pow(T, 1.15610) - 0.47635 * 0.19300 / exp(0.47635 * T) -
         1.52996 * 1.03587 / exp(1.52996 * T) - 3.89411 * 1.76474 / exp(3.89411 * T);
}

double omega22Star(double T)
{
  return 1.16145 / pow(T, 0.14874) + 0.52487 / exp(0.77320 * T) + 2.16178 / exp(2.43787 * T) -
         6.435e-4 * pow(T, 0.14874) * sin(18.0323 * pow(T, -0.76830) - 7.27371);
}

// The ratio C* = Omega(1,2)* / Omega(1,1)*. Differentiating the thermal average
// Omega(1,s) = ((s+1)!)^-1 (kT)^-(s+2) int exp(-E/kT) E^(s+1) Q(E) dE under the
// integral sign gives Omega(1,2)* = Omega(1,1)* + (T*/3) dOmega(1,1)*/dT* for any
// potential, so C* follows from the same fit: 0.8367, 0.8841 and 0.9308 at
// T* = 1, 2 and 5 (the slope of a fit good to 0.07 % moves C* by less than 0.2 %).
double cStar(double T) { return 1.0 + (T / 3.0) * omega11StarSlope(T) / omega11Star(T); }

} // namespace

TEST(SpintracePhysics, lennard_jones_site_gives_the_tabulated_reduced_integrals)
{
  /* Monte Carlo error, measured over eight seeds (i2 = 11 ... 18) at 640000
   * trajectories per temperature (1 cycle x 16 energies x 40000): relative
   * standard deviations of at most 0.55 % for Omega(1,1)*, 0.28 % for Omega(2,2)*
   * and 0.17 % for C* (Omega(1,2)* and Omega(1,1)* come from the same angles, so
   * their ratio is steadier than either); the means lay within 0.3 % of the fit.
   * The errors fall as 1/sqrt(count); each tolerance is four standard deviations
   * at the count run here plus 0.3 % for the fit, the energy rule and the
   * truncation at 1 - cos chi = 1e-3. At the optimised build's count the bounds
   * are 1.4 %, 0.9 % and 0.6 %. */
  Module mod;
  const double itn = 1, inp = 16, imp = test_build::scaledCount(160000, 10000);
  const double scale = sqrt(640000.0 / (itn * inp * imp));
  const double tol11 = 4 * 0.0055 * scale + 0.003;
  const double tol22 = 4 * 0.0028 * scale + 0.003;
  const double tolC = 4 * 0.0017 * scale + 0.003;
  const double area = M_PI * kSigma * kSigma;
  for (double tstar : {1.0, 2.0, 5.0}) {
    Case c;
    c.itn = itn;
    c.imp = imp;
    /* Only impact parameters with 1 - cos chi above 1e-3 are sampled: the far
     * tail adds less than 0.1 % and sampling it spreads the estimate. */
    c.cmin = 1e-3;
    c.setRule(static_cast<int>(inp));
    c.setReducedTemperature(tstar);
    c.rr = 2;
    c.Numthreads = omp_get_num_procs();
    std::vector<double> om = mod.run(c);
    ASSERT_EQ(om.size(), 4u);
    EXPECT_NEAR(om[0] / area / omega11Star(tstar), 1.0, tol11) << "Omega(1,1)* at T* = " << tstar;
    EXPECT_NEAR(om[3] / area / omega22Star(tstar), 1.0, tol22) << "Omega(2,2)* at T* = " << tstar;
    EXPECT_NEAR((om[2] / om[0]) / cStar(tstar), 1.0, tolC) << "C* at T* = " << tstar;
    EXPECT_EQ(om[1], 0.0) << "(2,1) lies below the diagonal";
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
