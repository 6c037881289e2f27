/* The point-particle integrators: forces against the gradient of the potential,
 * a head-on bounce, the step refinement near strong charges, the speed rules of
 * the result, and the two forms agreeing where they describe the same ion. */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel_fixtures.h"

using namespace kfix;

namespace {

const double kEps = 1.34e-21;   /* J */
const double kSigma = 3.4e-10;  /* m */

PointIon ionWith(std::vector<Vec3> sites, std::vector<double> q, std::vector<Vec3> atoms)
{
  PointIon ion;
  ion.sites = sites;
  ion.q = q;
  ion.atoms = atoms;
  for (size_t i = 0; i < atoms.size(); i++) {
    ion.c6.push_back(c6Of(kEps * (1.0 + 0.3 * i), kSigma * (1.0 - 0.05 * i)));
    ion.c12.push_back(c12Of(kEps * (1.0 + 0.3 * i), kSigma * (1.0 - 0.05 * i)));
  }
  ion.prepare();
  return ion;
}

/* The acceleration of a point particle at p through the kernels' evaluator. */
Vec3 kernelAcceleration(const PointIon &ion, bool allCharged, bool singleSite, const Vec3 &p)
{
  std::vector<double> buf = scratchFor(ion.sites.size(), ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Vec3 a;
  double E[3], m;
  const double *ljXYZ = allCharged ? ion.siteXYZ.data() : ion.atomXYZ.data();
  const double *onesLJ = allCharged ? ion.onesSites.data() : ion.onesAtoms.data();
  int32_T nLJ = (int32_T)(allCharged ? ion.sites.size() : ion.atoms.size());
  orbitsweep_pointAcceleration(p.data(), (double)ion.sites.size(), ion.siteXYZ.data(),
                               ion.onesSites.data(), ion.q.data(), ion.siteQ2.data(),
                               ion.Force_const, singleSite, nLJ, ljXYZ, onesLJ, ion.c6.data(),
                               ion.c12.data(), &scratch, a.data(), E, &m);
  return a;
}

} // namespace

TEST(orbitsweep_lj_integrator, acceleration_is_minus_gradient_of_potential_per_mass)
{
  struct Layout {
    const char *name;
    PointIon ion;
    bool allCharged, singleSite;
  };
  const Layout layouts[] = {
      {"three sites, four atoms",
       ionWith({{{0.0, 0.0, 0.0}}, {{2e-10, 1e-10, 0.0}}, {{-1e-10, 0.0, 1.5e-10}}},
               {1.0, -0.4, 0.7},
               {{{0.0, 0.0, 0.0}}, {{2e-10, 1e-10, 0.0}}, {{-1e-10, 0.0, 1.5e-10}},
                {{1e-10, -2e-10, -1e-10}}}),
       false, false},
      {"one site in closed form, two atoms",
       ionWith({{{0.5e-10, 0.0, 0.0}}}, {2.0}, {{{0.0, 0.0, 0.0}}, {{1.5e-10, 0.5e-10, 0.0}}}),
       false, true},
      {"one site in the general form", ionWith({{{0.5e-10, 0.0, 0.0}}}, {2.0},
                                               {{{0.0, 0.0, 0.0}}, {{1.5e-10, 0.5e-10, 0.0}}}),
       false, false},
      {"all atoms charged",
       ionWith({{{0.0, 0.0, 0.0}}, {{2e-10, 1e-10, 0.0}}, {{-1e-10, 0.0, 1.5e-10}}},
               {0.5, 0.5, -1.0},
               {{{0.0, 0.0, 0.0}}, {{2e-10, 1e-10, 0.0}}, {{-1e-10, 0.0, 1.5e-10}}}),
       true, false},
  };
  /* Points from the repulsive wall (about 3 angstrom) to the weak tail. */
  const Vec3 points[] = {{{3.1e-10, 2.2e-10, -0.4e-10}}, {{-2.0e-10, 2.5e-10, 3.0e-10}},
                         {{0.5e-10, -4.0e-10, 1.0e-10}}, {{6.0e-10, 5.0e-10, 4.0e-10}},
                         {{-9.0e-10, 1.0e-10, -3.0e-10}}};
  for (const Layout &l : layouts) {
    const std::vector<Vec3> &centres = l.allCharged ? l.ion.sites : l.ion.atoms;
    for (const Vec3 &p : points) {
      SCOPED_TRACE(l.name);
      SCOPED_TRACE(testing::Message() << "p " << p[0] << " " << p[1] << " " << p[2]);
      Vec3 a = kernelAcceleration(l.ion, l.allCharged, l.singleSite, p);
      Vec3 g = minusGradient([&](const Vec3 &x) { return pointPotential(l.ion, centres, x); },
                             p, 1e-15);
      Vec3 diff = {{a[0] - g[0], a[1] - g[1], a[2] - g[2]}};
      EXPECT_LE(norm3(diff), 1e-6 * norm3(g)) << "a " << a[0] << " " << a[1] << " " << a[2]
                                              << " fd " << g[0] << " " << g[1] << " " << g[2];
    }
  }
}

TEST(orbitsweep_lj_integrator, head_on_bounce_transfers_twice_the_momentum)
{
  /* Straight at one atom along x: the particle stops on the repulsive wall and
   * leaves the way it came, at the speed it came with. */
  PointIon ion = ionWith({{{0.0, 0.0, 0.0}}}, {0.0}, {{{0.0, 0.0, 0.0}}});
  for (double L : {0.5, 1.0, 2.0}) {
    Shot s;
    s.entry = {{-20.0, 0.0, 0.0}};
    s.L = L;
    s.deltatenhance = 200.0;
    Flight r = runGeneral(ion, s);
    SCOPED_TRACE(testing::Message() << "L " << L);
    ASSERT_TRUE(r.outcome.left);
    double p = s.m_gas * L * s.v_c_t;
    EXPECT_NEAR(r.result[0], 2.0 * p, 2e-3 * p);
    EXPECT_EQ(r.result[1], 0.0);
    EXPECT_EQ(r.result[2], 0.0);
  }
}

TEST(orbitsweep_lj_integrator, step_is_refined_near_strongly_charged_sites)
{
  /* No force acts (dipole factor 0, the only Lennard-Jones atom far away), so the
   * particle flies straight along x and the unrefined step length stays near
   * 1e-13 s; passing listed sites within 4.7 angstrom multiplies it by 2/q^2 per
   * site. The smallest step of the flight shows the factor. */
  struct Case {
    const char *why;
    std::vector<Vec3> sites;
    std::vector<double> q;
    double flag;
    std::vector<double> list;
    double factor;
  };
  const Case cases[] = {
      {"flag off: never refined", {{{0.0, 3e-10, 0.0}}}, {2.0}, 0.0, {1.0}, 1.0},
      {"one site is tested without looking at the list", {{{0.0, 3e-10, 0.0}}}, {2.0}, 1.0,
       {}, 0.5},
      {"one site farther than 4.7 angstrom", {{{0.0, 5e-10, 0.0}}}, {2.0}, 1.0, {1.0}, 1.0},
      {"two listed sites both close: divided twice",
       {{{0.0, 3e-10, 0.0}}, {{0.0, -3e-10, 0.0}}}, {2.0, 3.0}, 1.0, {1.0, 2.0},
       0.5 * 2.0 / 9.0},
      {"only listed sites count", {{{0.0, 3e-10, 0.0}}, {{0.0, -3e-10, 0.0}}}, {2.0, 3.0}, 1.0,
       {2.0}, 2.0 / 9.0},
      {"a site not listed is passed over", {{{0.0, 3e-10, 0.0}}, {{0.0, -3e-10, 0.0}}},
       {2.0, 3.0}, 1.0, {}, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    PointIon ion = ionWith(c.sites, c.q, {{{0.0, 1e-6, 0.0}}});
    ion.Force_const = 0.0;
    ion.highQFlag = c.flag;
    ion.highQList = c.list;
    Shot s;
    s.entry = {{-20.0, 0.0, 0.0}};
    s.dt0 = 1e-13;
    /* base * m = (1e-10 / v_c) * 1e20 * (1e-6 m)^2: divide down to 1e-13 s. */
    s.deltatenhance = (1e-10 / s.v_c) * 1e20 * 1e-12 / 1e-13;
    Flight r = runGeneral(ion, s);
    ASSERT_TRUE(r.outcome.left);
    EXPECT_NEAR(r.outcome.dtMin / 1e-13, c.factor, 0.01 * c.factor);
  }
}

TEST(orbitsweep_lj_integrator, refined_step_is_clamped_to_the_floor)
{
  /* Unrefined step 2e-16 s; q = 3 divides it by 4.5, below the floor of 1e-16 s. */
  PointIon ion = ionWith({{{0.0, 3e-10, 0.0}}}, {3.0}, {{{0.0, 1e-6, 0.0}}});
  ion.Force_const = 0.0;
  Shot s;
  s.entry = {{-5.0, 0.0, 0.0}};
  s.box[0] = -5e-10;
  s.box[1] = 5e-10;
  s.dt0 = 2e-16;
  s.deltatenhance = (1e-10 / s.v_c) * 1e20 * 1e-12 / 2e-16;
  Flight plain = runGeneral(ion, s);
  ion.highQFlag = 1.0;
  ion.highQList = {1.0};
  Flight refined = runGeneral(ion, s);
  ASSERT_TRUE(plain.outcome.left);
  ASSERT_TRUE(refined.outcome.left);
  EXPECT_NEAR(plain.outcome.dtMin, 2e-16, 0.01 * 2e-16);
  EXPECT_EQ(refined.outcome.dtMin, 1e-16);
  EXPECT_GT(refined.outcome.steps, plain.outcome.steps);
}

TEST(orbitsweep_lj_integrator, all_charged_form_matches_general_form_on_the_same_atoms)
{
  /* With the sites as the atoms both forms take the same sums in the same order. */
  std::vector<Vec3> atoms = {{{0.0, 0.0, 0.0}}, {{2e-10, 1e-10, 0.0}},
                             {{-1e-10, 0.0, 1.5e-10}}, {{1e-10, -2e-10, -1e-10}}};
  PointIon ion = ionWith(atoms, {1.0, -0.4, 2.2, 0.2}, atoms);
  ion.highQFlag = 1.0;
  ion.highQList = {3.0};
  const Vec3 entries[] = {{{-20.0, 1.0, 2.0}}, {{-20.0, -3.0, 0.5}}, {{-20.0, 0.2, -4.0}}};
  for (const Vec3 &e : entries) {
    Shot s;
    s.entry = e;
    Flight g = runGeneral(ion, s);
    Flight pc = runAllCharged(ion, s);
    ASSERT_TRUE(g.outcome.left);
    EXPECT_EQ(pc.outcome.steps, g.outcome.steps);
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(pc.result[j], g.result[j]);
    }
  }
}

namespace {

/* Two opposite charges 4 angstrom apart on the y axis: a strong field at their
 * midpoint with no force there. A slow particle entering 3 angstrom from the
 * midpoint, moving away, is pulled back; one long first step puts it beside the
 * midpoint, just outside the box. */
PointIon dipolePair(double forceConst)
{
  PointIon ion = ionWith({{{0.0, 2e-10, 0.0}}, {{0.0, -2e-10, 0.0}}}, {1.0, -1.0},
                         {{{1e-5, 0.0, 0.0}}});
  ion.c6 = {0.0};
  ion.c12 = {0.0};
  ion.Force_const = forceConst;
  return ion;
}

Shot pulledBack(double L, double dt0)
{
  Shot s;
  s.entry = {{3.0, 0.0, 0.0}};
  s.dir = {{1.0, 0.0, 0.0}};
  s.L = L;
  s.dt0 = dt0;
  s.box[0] = 1e-10;
  s.box[1] = 1e-8;
  s.box[2] = s.box[4] = -1e-8;
  s.box[3] = s.box[5] = 1e-8;
  return s;
}

} // namespace

TEST(orbitsweep_lj_integrator, speed_fallback_keeps_a_returning_particle_returning)
{
  /* The particle leaves moving back (-x) with less kinetic energy than the
   * induced-dipole energy at its exit point, so the speed at infinity has no real
   * value and the projection of L v_c_t |vn| d onto vn stands in. The projection
   * is negative here; taken as it is, it would send the particle out forward,
   * as if it had passed undeflected. */
  PointIon ion = dipolePair(2e-34);
  Shot s = pulledBack(0.05, 0.0);
  auto kernel = [&](const Shot &x) { return runGeneral(ion, x); };
  s.dt0 = findFirstStep(ion, s, 1e-12, 2e-11, kernel, [](const Vec3 &vn, double s2) {
    return vn[0] < 0.0 && s2 < -0.1 * vn[0] * vn[0];
  });
  ASSERT_GT(s.dt0, 0.0) << "no first step comes back below the dipole energy";

  Flight r = runGeneral(ion, s);
  ASSERT_TRUE(r.outcome.left);
  Vec3 out = outgoingVelocity(r, s);
  EXPECT_LT(out[0], 0.0);
  EXPECT_NEAR(norm3(out), s.L * s.v_c_t, 1e-9 * s.L * s.v_c_t);
  EXPECT_NEAR(r.result[0], 2.0 * s.m_gas * s.L * s.v_c_t, 1e-9 * s.m_gas * s.L * s.v_c_t);
}

TEST(orbitsweep_lj_integrator, implausibly_fast_exit_keeps_the_incoming_speed)
{
  /* A long first step lands beside the pair with a large kick: an exit speed
   * above 5 v_c_t. The result then uses the incoming speed along the velocity at
   * the start of the last step, here the incoming direction itself, so nothing
   * is transferred although the kick turned the final velocity toward +y. */
  PointIon ion = dipolePair(2e-34);
  Shot s = pulledBack(0.05, 0.0);
  s.entry[1] = 0.3;
  auto kernel = [&](const Shot &x) { return runGeneral(ion, x); };
  s.dt0 = findFirstStep(ion, s, 1e-12, 2e-11, kernel, [&](const Vec3 &vn, double s2) {
    return s2 > 30.0 * s.v_c_t * s.v_c_t && vn[1] > 0.01 * norm3(vn);
  });
  ASSERT_GT(s.dt0, 0.0) << "no first step exits fast with a transverse kick";

  Flight r = runGeneral(ion, s);
  ASSERT_TRUE(r.outcome.left);
  for (int j = 0; j < 3; j++) {
    EXPECT_LE(fabs(r.result[j]), 1e-12 * s.m_gas * s.L * s.v_c_t);
  }
}

TEST(orbitsweep_lj_integrator, short_scratch_block_gives_nan_and_takes_no_step)
{
  PointIon ion = ionWith({{{0.0, 0.0, 0.0}}, {{2e-10, 0.0, 0.0}}}, {1.0, 1.0},
                         {{{0.0, 0.0, 0.0}}});
  std::vector<double> buf(2 * 5 - 1);
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Shot s;
  Flight r;
  mompolsimpGUIFreeLJparfor(ion.onesAtoms.data(), 1, 2.0, s.deltatenhance, s.box,
                            ion.Force_const, ion.q.data(), ion.siteQ2.data(), s.dt0,
                            ion.siteXYZ.data(), s.L, s.m_gas, s.v_c, s.entry.data(),
                            s.dir.data(), s.v_c_t, ion.c6.data(), ion.atomXYZ.data(),
                            ion.c12.data(), ion.onesSites.data(), 0.0, nullptr, 0, r.result,
                            &scratch, &r.outcome);
  EXPECT_EQ(r.outcome.steps, 0);
  for (int j = 0; j < 3; j++) {
    EXPECT_TRUE(isnan(r.result[j]));
  }
}

TEST(orbitsweep_lj_integrator, nearest_distance_skips_nan_entries)
{
  /* The step length follows the smallest squared distance to an atom; an atom
   * whose distance is not a number is passed over, and only an ion with no
   * number at all gives NaN. Atoms sit on the x axis, the particle at 0. */
  struct Case {
    const char *why;
    std::vector<double> x; /* atom positions, m */
    double m;              /* expected smallest squared distance */
  };
  const double nan = NAN, inf = INFINITY;
  const Case cases[] = {
      {"NaN first", {nan, 4e-10, 2e-10, 3e-10}, 4e-20},
      {"NaN last", {5e-10, 3e-10, nan}, 9e-20},
      {"all NaN", {nan, nan}, nan},
      {"infinite and NaN", {inf, nan}, inf},
      {"one atom", {6e-10}, 36e-20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<Vec3> atoms;
    for (double x : c.x) {
      atoms.push_back({{x, 0.0, 0.0}});
    }
    for (bool allCharged : {false, true}) {
      PointIon ion = ionWith(atoms, std::vector<double>(atoms.size(), 0.0), atoms);
      std::vector<double> buf = scratchFor(ion.sites.size(), ion.atoms.size());
      orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
      double p[3] = {0.0, 0.0, 0.0}, a[3], E[3], m;
      const double *lj = allCharged ? ion.siteXYZ.data() : ion.atomXYZ.data();
      const double *ones = allCharged ? ion.onesSites.data() : ion.onesAtoms.data();
      orbitsweep_pointAcceleration(p, (double)atoms.size(), ion.siteXYZ.data(),
                                   ion.onesSites.data(), ion.q.data(), ion.siteQ2.data(),
                                   ion.Force_const, false, (int32_T)atoms.size(), lj, ones,
                                   ion.c6.data(), ion.c12.data(), &scratch, a, E, &m);
      if (isnan(c.m)) {
        EXPECT_TRUE(isnan(m));
      } else {
        EXPECT_DOUBLE_EQ(m, c.m);
      }
    }
  }
}
