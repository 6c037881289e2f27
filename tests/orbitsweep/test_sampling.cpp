// Trajectory starts: the reduced-speed law, the laws of the face samplers, the
// sphere sampler's inward directions and mirrored second half, the per-trajectory
// seed and the choice of integrator.
#include <gtest/gtest.h>
#include <math.h>

#include "engine.h"
#include "random.h"
#include "sampling.h"

namespace {

struct Stream {
  uint32_T st[SUPPORT_MT_WORDS];
  explicit Stream(uint32_T seed) { support_mtSeed(st, seed); }
};

double dot(const double a[3], const double b[3]) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

} // namespace

// Density proportional to L^4 exp(-L^2) on [0, 5): mean Gamma(3)/Gamma(5/2) and
// mean square Gamma(7/2)/Gamma(5/2) = 5/2 (the tail beyond 5 is below 1e-9).
TEST(OrbitsweepReducedSpeed, follows_the_flux_weighted_speed_law)
{
  Stream s(11U);
  const int n = 200000;
  double m1 = 0.0, m2 = 0.0;
  for (int i = 0; i < n; i++) {
    double L = orbitsweep_reducedSpeed(s.st);
    ASSERT_GE(L, 0.0);
    ASSERT_LT(L, 5.0);
    m1 += L;
    m2 += L * L;
  }
  m1 /= n;
  m2 /= n;
  const double mean = 2.0 / (0.75 * sqrt(M_PI));
  /* Standard deviations of the two means: 0.0012 and 0.0035. */
  EXPECT_NEAR(m1, mean, 0.006);
  EXPECT_NEAR(m2, 2.5, 0.018);
}

// On the x faces c^3 is uniform on (-1, 1): E|c| = 3/4. On the y and z faces
// |c| = sqrt(1 - u^(2/3)): E|c| = 3 pi / 16. The start lies on the face the
// direction enters through, the other two coordinates uniform over the face.
TEST(OrbitsweepFaceSampler, normal_component_laws_and_entry_faces)
{
  const double lo[3] = {-2.0, -3.0, -4.0};
  const double hi[3] = {2.0, 3.5, 5.0};
  const double len[3] = {4.0, 6.5, 9.0};
  const double expected[3] = {0.75, 3.0 * M_PI / 16.0, 3.0 * M_PI / 16.0};
  for (int axis = 0; axis < 3; axis++) {
    Stream s(100U + static_cast<uint32_T>(axis));
    const int n = 100000;
    double meanAbs = 0.0, meanSigned = 0.0;
    double across[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; i++) {
      orbitsweep_Start st;
      orbitsweep_sampleFace(s.st, axis, lo, hi, len, &st);
      double c = st.dir[axis];
      ASSERT_NEAR(dot(st.dir, st.dir), 1.0, 1e-15);
      ASSERT_EQ(st.entry[axis], c >= 0.0 ? lo[axis] : hi[axis]);
      for (int j = 0; j < 3; j++) {
        if (j != axis) {
          ASSERT_GE(st.entry[j], lo[j]);
          ASSERT_LE(st.entry[j], hi[j]);
          across[j] += (st.entry[j] - lo[j]) / len[j];
        }
      }
      meanAbs += fabs(c);
      meanSigned += c;
    }
    EXPECT_NEAR(meanAbs / n, expected[axis], 0.004) << "axis " << axis;
    EXPECT_NEAR(meanSigned / n, 0.0, 0.006) << "axis " << axis;
    for (int j = 0; j < 3; j++) {
      if (j != axis) {
        EXPECT_NEAR(across[j] / n, 0.5, 0.004) << "axis " << axis << " coordinate " << j;
      }
    }
  }
}

// Accepted sphere directions point inward, with the cosine law of an isotropic
// gas crossing a surface: the mean cosine to the inward normal is 2/3.
TEST(OrbitsweepSphereSampler, directions_enter_with_the_cosine_law)
{
  const double centre[3] = {1.0, -2.0, 3.0};
  const double R = 7.5;
  const int n = 60000;
  double meanCos = 0.0;
  int counted = 0;
  for (int i = 0; i < n; i++) {
    Stream s(5000U + static_cast<uint32_T>(i));
    orbitsweep_Start st;
    double tries = 0.0;
    orbitsweep_sampleSphere(s.st, i, 2.0 * n, centre, R, &st, &tries);
    double p[3];
    for (int k = 0; k < 3; k++) {
      p[k] = (st.entry[k] - centre[k]) / R;
    }
    ASSERT_NEAR(dot(p, p), 1.0, 1e-14);
    ASSERT_NEAR(dot(st.dir, st.dir), 1.0, 1e-14);
    ASSERT_GE(tries, 1.0);
    ASSERT_LE(tries, ORBITSWEEP_SPHERE_TRIES);
    if (tries < ORBITSWEEP_SPHERE_TRIES) {
      ASSERT_LE(dot(st.dir, p), 1e-15) << "trajectory " << i << " leaves at once";
      meanCos += -dot(st.dir, p);
      counted++;
    }
  }
  EXPECT_NEAR(meanCos / counted, 2.0 / 3.0, 0.005);
}

// The second half of a sphere region repeats the first half's draws mirrored in
// x: same draws, x of the entry point and of the direction negated.
TEST(OrbitsweepSphereSampler, second_half_is_the_mirror_of_the_first)
{
  const double centre[3] = {0.5, 0.25, -1.0};
  const double R = 6.0;
  const double N_total = 9.0; /* odd: 1-based trajectory 5 is already mirrored */
  struct Row {
    int i;
    bool mirrored;
  } rows[] = {{0, false}, {3, false}, {4, true}, {8, true}};
  for (const Row &r : rows) {
    Stream a(77U), b(77U);
    orbitsweep_Start first, other;
    orbitsweep_sampleSphere(a.st, 0, N_total, centre, R, &first, nullptr);
    orbitsweep_sampleSphere(b.st, r.i, N_total, centre, R, &other, nullptr);
    const double sx = r.mirrored ? -1.0 : 1.0;
    EXPECT_NEAR(other.entry[0] - centre[0], sx * (first.entry[0] - centre[0]), 1e-14) << r.i;
    EXPECT_NEAR(other.dir[0], sx * first.dir[0], 1e-15) << r.i;
    for (int k = 1; k < 3; k++) {
      EXPECT_EQ(other.entry[k], first.entry[k]) << r.i;
      EXPECT_EQ(other.dir[k], first.dir[k]) << r.i;
    }
    EXPECT_EQ(other.L, first.L) << r.i;
  }
}

TEST(OrbitsweepSeeds, seed_base_from_the_seed_input)
{
  struct Row {
    double seedn, N_total, base;
    const char *why;
  } rows[] = {
      {0.0, 100.0, 1.0, "sin 0 = 0"},
      /* sin^2 = 1 puts the base at the top of the range: moved down by 2 N_total. */
      {1.5707963267948966e-9, 1000.0, 4294800001.0 - 2000.0, "top of the range"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(orbitsweep_seedBase(r.seedn, r.N_total), r.base) << r.why;
  }
  /* Whatever the seed, the region's trajectory seeds stay below 2^32 - 1, so rng
   * never saturates two trajectories onto the same stream. */
  for (double seedn = 0.0; seedn < 50.0; seedn += 0.37) {
    double base = orbitsweep_seedBase(seedn, 1e6);
    EXPECT_GE(base, 1.0);
    EXPECT_LT(base + 1e6, 4294967295.0) << seedn;
  }
}

TEST(OrbitsweepIntegratorChoice, by_gas_model_and_charge_layout)
{
  struct Row {
    double qpol;
    int nSites;
    double atoms;
    orbitsweep_Integrator choice;
    const char *why;
  } rows[] = {
      {1.0, 1, 5.0, ORBITSWEEP_INTEGRATOR_THREE_SITE, "three-site gas whatever the layout"},
      {1.0, 5, 5.0, ORBITSWEEP_INTEGRATOR_THREE_SITE, "three-site gas, all charged"},
      {0.0, 5, 5.0, ORBITSWEEP_INTEGRATOR_ALL_CHARGED, "every atom charged"},
      {0.0, 3, 3.0, ORBITSWEEP_INTEGRATOR_ALL_CHARGED, "three atoms, all charged"},
      {0.0, 2, 2.0, ORBITSWEEP_INTEGRATOR_GENERAL, "two atoms, all charged: general form"},
      {0.0, 1, 1.0, ORBITSWEEP_INTEGRATOR_GENERAL, "one charged atom"},
      {0.0, 3, 5.0, ORBITSWEEP_INTEGRATOR_GENERAL, "some atoms uncharged"},
      {NAN, 5, 5.0, ORBITSWEEP_INTEGRATOR_ALL_CHARGED, "qpol NaN is not 1"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(orbitsweep_integratorChoice(r.qpol, r.nSites, r.atoms), r.choice) << r.why;
  }
}
