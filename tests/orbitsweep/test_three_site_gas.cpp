// The three-site gas molecule of orbitsweep_mex against that of spintrace_mex: the
// two engines share the model (a rigid linear molecule with a centre site and two
// end sites, Lennard-Jones on the ends, charges +2 and -1 -1 on the sites, the
// induced dipole at the centre, three axis orientations weighted by their
// energies) but not the code, and one integrates trajectories through an
// injection sphere with sampled speeds while the other sums scattering angles
// over impact parameters and a quadrature of energies. For the same ion and gas
// both must give the same Omega(1,1).
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>

#include "orbitsweep_case.h"
#include "spintrace/spintrace_case.h"

namespace {

// A singly charged Lennard-Jones atom in nitrogen at 300 K, the gas molecule
// carrying the end-site Lennard-Jones parameters below.
const double kT0 = 300.0;
const double kGasAmu = 28.0134;
const double kPolarisability = 1.71e-30; // m^3
const double kEps = 1.2e-21;             // J, per end site
const double kSigmaA = 3.3;              // Å
const double kReach = 40.0;              // Å: the r^-4 tail is 0.1 % of kT there
// orbitsweep's charge factor of the molecule's sites, times the gas mass: the
// charge energy per elementary charge of the ion is kSiteCharge (2/r - 1/r+ - 1/r-).
const double kSiteCharge = 1.1189573200754354e-28; // J m

os::Case orbitsweepCase(double trajectories)
{
  os::Case c = os::singleAtom(1.0, kT0, kSigmaA, kGasAmu, kReach);
  c[os::qpol] = 1.0;
  c[os::Force_const] = 2.0 * kPolarisability * os::e2k / c[os::m_gas];
  c[os::N_total] = trajectories;
  c[os::seedn] = 5.0;
  c.resizeAtoms(1, 5);
  c.atom(0, 3) = kReach - 2.0;
  c.atom(0, 4) = 1.0; /* every atom a charge site, as the three-site integrator needs */
  c.setLJ(0, kEps, kSigmaA);
  return c;
}

spintrace_test::Case spintraceCase(double imp, const os::Case &o)
{
  spintrace_test::Case c;
  const double m = o[os::m_gas];
  c.mu = m; /* the ion of orbitsweep does not move: the reduced mass is the gas mass */
  c.t = kT0;
  c.xk = os::kB;
  c.itn = 1;
  c.imp = imp;
  c.setRule(16);
  c.cmin = 1e-3;
  c.dipol = m * o[os::Force_const] / 4.0; /* energy -dipol |E|^2 = -m Force_const |E|^2 / 4 */
  const double s6 = pow(kSigmaA * 1e-10, 6.0);
  c.setLJ(4.0 * kEps * s6, 4.0 * kEps * s6 * s6);
  c.pcharge = {1.0};
  c.qpol_calc = 1;
  c.const_k = {kSiteCharge * 1.0};
  c.const1 = kSiteCharge;        /* end sites: charge -1 in units of the site charge */
  c.const12 = 2.0 * kSiteCharge; /* centre: +2 */
  c.rr = 1;
  c.i2 = 5;
  c.Numthreads = omp_get_num_procs();
  return c;
}

} // namespace

TEST(ThreeSiteGas, orbitsweep_and_spintrace_give_the_same_collision_integral)
{
  /* Over six seeds (1 ... 6) orbitsweep at 1e6 trajectories gave 100.65 A^2 with a
   * relative standard deviation of 0.61 %, spintrace at 640000 (16 energies x
   * 40000) 100.65 A^2 with 0.40 %: the means agree to 0.01 %. The bound is four
   * standard deviations of the difference at the counts run here, and 0.3 % for
   * the truncations (sphere, largest impact parameter) and the energy rule:
   * 2.7 % at 1.5e6 and 960000 trajectories. The orientation weights matter here:
   * the charge-quadrupole energies near the atom are several times the thermal
   * energy of the weights. */
  const double N = os::scaledCount(1.5e6, 1e5);
  const double imp = os::scaledCount(60000, 4000);
  const double sdO = 0.0061 * sqrt(1e6 / N), sdS = 0.0040 * sqrt(640000.0 / (16 * imp));
  const double tol = 4.0 * sqrt(sdO * sdO + sdS * sdS) + 0.003;

  const os::Case oc = orbitsweepCase(N);
  os::Module orbitsweep;
  os::Module::Outcome r = orbitsweep.call(oc);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r[6], N);

  spintrace_test::Module spintrace;
  std::vector<double> om = spintrace.run(spintraceCase(imp, oc));
  ASSERT_EQ(om.size(), 1u);
  const double omega = om[0] * 1e20; /* Å^2 */
  EXPECT_NEAR(r[8] / omega, 1.0, tol) << "orbitsweep " << r[8] << " A^2, spintrace " << omega
                                       << " A^2, bound " << tol;
}
