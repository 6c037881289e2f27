// The orbitdrift evaluation on its own: the tensor mode against an isotropic
// tensor (every projection is the tensor's value), its dependence on the serial
// stream, the average mode's treatment of zero and NaN mobilities, and the strict
// order of the 2000-value mean.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "random.h"
#include "results.h"
#include "routines.h"

namespace {

const double kMgas = 28.0134 * 1.66053906660e-27;
const double kMw = 500.0 * 1.66053906660e-27;
const double kE = 1.602176634e-19;

double massFactor() { return sqrt(kMgas / kMw + 1.0); }

} // namespace

TEST(OrbitdriftTensor, isotropic_tensor_gives_its_own_value_in_every_direction)
{
  const double mu = 3.7e-3;
  const double M[9] = {mu, 0, 0, 0, mu, 0, 0, 0, mu};
  rng(11.0);
  orbitdrift_Evaluation ev;
  orbitdrift_tensorMobilities(nullptr, M, kMgas, kMw, 2.0, kE, &ev);
  const double K = massFactor() * 2.0 * kE * 10000.0 / mu;
  for (int j = 0; j < 3; j++) {
    EXPECT_DOUBLE_EQ(ev.lambda[j], mu);
  }
  // n stays a unit vector through 2000 turns, so n M n' = mu up to rounding.
  EXPECT_NEAR(ev.projectionMean, mu, 1e-13 * mu);
  EXPECT_NEAR(ev.mobilityA, K, 1e-12 * K);
  EXPECT_NEAR(ev.mobilityB, K, 1e-12 * K);
}

TEST(OrbitdriftTensor, directions_come_from_the_serial_stream_only_for_mobility_B)
{
  const double M[9] = {1.0, 0.2, 0.0, 0.2, 2.0, 0.1, 0.0, 0.1, 4.0};
  orbitdrift_Evaluation a, b, c;
  rng(1.0);
  orbitdrift_tensorMobilities(nullptr, M, kMgas, kMw, 1.0, kE, &a);
  rng(2.0);
  orbitdrift_tensorMobilities(nullptr, M, kMgas, kMw, 1.0, kE, &b);
  rng(1.0);
  orbitdrift_tensorMobilities(nullptr, M, kMgas, kMw, 1.0, kE, &c);
  EXPECT_EQ(a.mobilityA, b.mobilityA);
  EXPECT_NE(a.mobilityB, b.mobilityB);
  EXPECT_EQ(a.mobilityB, c.mobilityB);
  // The mean projection of random directions lies between the extreme eigenvalues
  // and near their mean (trace / 3).
  EXPECT_GT(a.projectionMean, 0.9);
  EXPECT_LT(a.projectionMean, 4.1);
  EXPECT_NEAR(a.projectionMean, 7.0 / 3.0, 0.15);
}

TEST(OrbitdriftTensor, projection_is_the_quadratic_form)
{
  const double M[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // column-major
  const double n[3] = {0.5, -1.0, 2.0};
  double expect = 0.0;
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) {
      expect += n[k] * M[k + 3 * i] * n[i];
    }
  }
  EXPECT_DOUBLE_EQ(orbitdrift_projection(M, n), expect);
}

TEST(OrbitdriftAverage, zero_mobilities_are_left_out_and_nan_is_kept)
{
  struct Row {
    std::vector<double> mobility;
    double expect;
    const char *why;
  } rows[] = {
      {{0.0, 2.0, 4.0}, 3.0, "a zero orientation does not count"},
      {{NAN, 2.0}, NAN, "a NaN orientation makes the mean NaN"},
      {{0.0, 0.0}, NAN, "nothing collected"},
      {{}, NAN, "no orientation"},
      {{5.0}, 5.0, "one orientation is its own mean"},
  };
  for (const Row &r : rows) {
    orbitdrift_Evaluation ev;
    orbitdrift_averageMobilities(r.mobility.data(), static_cast<int>(r.mobility.size()), &ev);
    if (isnan(r.expect)) {
      EXPECT_TRUE(isnan(ev.mobilityA)) << r.why;
    } else {
      EXPECT_EQ(ev.mobilityA, r.expect) << r.why;
    }
    EXPECT_EQ(isnan(ev.mobilityA), isnan(ev.mobilityB)) << r.why;
    if (!isnan(r.expect)) {
      EXPECT_EQ(ev.mobilityA, ev.mobilityB) << r.why;
    }
  }
}

TEST(OrbitdriftRoutines, mean2000_adds_strictly_in_index_order)
{
  // 1e16 + 1 rounds back to 1e16: added one by one, the 1999 ones vanish; a
  // reordered or pairwise sum would keep them.
  std::vector<double> p(2000, 1.0);
  p[0] = 1e16;
  EXPECT_EQ(mean2000(p.data()), 1e16 / 2000.0);
  std::vector<double> q(2000, 0.25);
  EXPECT_EQ(mean2000(q.data()), 0.25);
}
