// The largest impact parameter of a charged ion. Its deflection function passes
// through zero (and, where the particle can orbit, many times) well inside the
// range where collisions still deflect; the search must find the tail, whatever
// it starts from: a start near the ion and one far outside give the same
// integrals, the transport cross section is that of the classical deflection
// integral, and quadrature rules of 8 and 16 energies agree.
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>

#include "spintrace_case.h"
#include "spintrace_kernels/deflection.h"

using namespace spintrace_test;

namespace {

/* One atom of charge +1 (Lennard-Jones epsilon 6e-22 J, sigma 3.4 angstrom) with
 * the induced dipole of nitrogen, in a single-site gas at 300 K, at one reduced
 * energy per call (weight 1). cmin 1e-3 widens the gaps around the zeros of
 * 1 - cos(chi) that a search can stop in. */
const double kEps = 6e-22, kSig = 3.4e-10, kDipol = 2.0075e-58;

Case chargedIon(double rad, const std::vector<double> &gst)
{
  Case c;
  c.itn = 1;
  c.imp = 20;
  c.gst = gst;
  c.w.assign(gst.size(), 1.0);
  c.inp = static_cast<double>(gst.size());
  c.setLJ(4 * kEps * pow(kSig, 6), 4 * kEps * pow(kSig, 12));
  c.rad = {rad};
  c.dipol = kDipol;
  c.pcharge = {1.0};
  c.t = 300;
  c.mu = 28 * 1.66053907e-27 * 100 / 128;
  c.cmin = 1e-3;
  c.rr = 1;
  c.Numthreads = omp_get_num_procs();
  return c;
}

double potential(double r)
{
  const double x6 = pow(kSig / r, 6.0);
  return 4 * kEps * (x6 * x6 - x6) - kDipol / (r * r * r * r);
}

} // namespace

TEST(SpintraceLargestImpact, charged_ion_search_from_near_and_far_agree_at_every_energy)
{
  /* rad 1.7 starts the search at sigma, inside the well; rad 15 beyond the tail.
   * Started inside, the search used to stop where the deflection passes through
   * a zero and lose three quarters of the cross section at some energies (0.0515,
   * 0.093, 0.0987, 0.1836 among them). Both searches step on the same values of b
   * up to rounding, so the integrals agree to rounding. */
  Module mod;
  for (double g : {0.05, 0.0515, 0.093, 0.0987, 0.1836, 0.3, 0.5, 1.0, 2.0, 5.0}) {
    std::vector<double> near = mod.run(chargedIon(1.7, {g}));
    std::vector<double> far = mod.run(chargedIon(15.0, {g}));
    ASSERT_EQ(near.size(), 1u);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NEAR(near[0] / far[0], 1.0, 1e-9) << "reduced energy " << g;
  }
}

TEST(SpintraceLargestImpact, transport_cross_section_is_that_of_the_deflection_integral)
{
  /* With one energy and weight 1, omegaMean(1,1) = gst^2 Q / 2, Q the transport
   * cross section pi b2max <1 - cos chi> over b uniform in b^2. The quadrature
   * integrates pi (1 - cos theta(b)) over b^2 with theta from the deflection
   * integral (midpoints of 3000 intervals: within 0.4 % of 12000, a tenth of
   * the Monte Carlo spread). The search that stopped in a zero gave a quarter
   * of Q at 0.0987. */
  Module mod;
  const double kT = 1.380649e-23 * 300;
  for (double g : {0.0987, 0.5}) {
    const double E = kT * g;
    const int nb = 3000;
    const double bTop = 5e-9; /* beyond the tail at both energies */
    std::vector<double> s(nb), d(nb);
    double edge = 0.0;
    for (int k = 0; k < nb; k++) {
      s[k] = (k + 0.5) / nb * bTop * bTop;
      const double b = sqrt(s[k]);
      d[k] = 1.0 - cos(deflection_test::outerDeflection(potential, E, b, 4e-8, 4000));
      if (d[k] > 1e-3) {
        edge = b;
      }
    }
    /* Quadrature of Q; mean and spread of 1 - cos inside the searched disc. */
    double Q = 0.0, m1 = 0.0, m2 = 0.0;
    int inside = 0;
    for (int k = 0; k < nb; k++) {
      Q += M_PI * d[k] * (bTop * bTop / nb);
      if (s[k] <= edge * edge) {
        m1 += d[k];
        m2 += d[k] * d[k];
        inside++;
      }
    }
    m1 /= inside;
    m2 /= inside;
    Case c = chargedIon(1.7, {g});
    c.imp = 20000;
    std::vector<double> om = mod.run(c);
    ASSERT_EQ(om.size(), 1u);
    const double Qmc = 2.0 * om[0] / (g * g);
    const double sigma = M_PI * edge * edge * sqrt((m2 - m1 * m1) / c.imp);
    EXPECT_NEAR(Qmc, Q, 4.0 * sigma + 0.004 * Q) << "reduced energy " << g << ": Q " << Q << ", MC " << Qmc
                                     << ", standard deviation " << sigma;
  }
}

TEST(SpintraceLargestImpact, rules_of_8_and_16_energies_agree_for_a_charged_ion)
{
  /* Each search of a rule starts from the b of the energy above it, so a search
   * that stops early shows as a disagreement of the rules. The rules' own
   * difference, from the deflection integral at their nodes, is 0.7 %
   * (9.027e-19 and 9.092e-19); over seeds omegaMean(1,1) spreads by 0.9 % (8
   * energies) and 1.0 % (16) at 4 cycles of 2000 trajectories, 1.35 % for the
   * difference. Tolerance: four of those plus the rule's difference. */
  Module mod;
  double om[2];
  for (int k = 0; k < 2; k++) {
    const int n = k == 0 ? 8 : 16;
    Case c = chargedIon(1.7, {});
    gaussLaguerre(n, c.gst, c.w);
    c.inp = n;
    c.itn = 4;
    c.imp = 2000;
    std::vector<double> r = mod.run(c);
    ASSERT_EQ(r.size(), 1u);
    om[k] = r[0];
  }
  EXPECT_NEAR(om[1] / om[0], 1.0, 4 * 0.0135 + 0.007) << om[0] << " and " << om[1];
}
