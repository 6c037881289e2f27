// From result rows to mobilities and cross sections: the Mason-Schamp relation
// between a mobility and its cross section, the eigenvalue evaluation of a
// diagonal result matrix, the mean over valid orientations, the NaN test.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "emlrt.h"
#include "results.h"

namespace {
const double kB = 1.380649e-23, amu = 1.66053906660e-27, qe = 1.602176634e-19;
}

// Mason-Schamp: K = (3 z e / 16 N) sqrt(2 pi / (mu k T)) / Omega, with the
// reduced mass mu of ion and gas; K in cm^2/(V s), Omega in Å^2. The engine's
// mobilities carry the gas mass as a factor (its result rows are momentum
// transfers per unit of m_gas / rho_g), so the cross section of m_gas K is Omega.
TEST(OrbitsweepCrossSection, inverts_the_Mason_Schamp_mobility)
{
  struct Row {
    double mGas, mIon, T, rho, z, omega; // amu, amu, K, 1/m^3, charges, Å^2
  } rows[] = {
      {28.0134, 500.0, 300.0, 2.45e25, 1.0, 180.0},
      {4.002602, 1000.0, 30.0, 2.4e26, 2.0, 41.0},
      {39.948, 39.948, 500.0, 1.0e25, 1.0, 60.0},
  };
  for (const Row &r : rows) {
    const double mg = r.mGas * amu, mi = r.mIon * amu;
    const double mu = mg * mi / (mg + mi);
    const double K = 3.0 * r.z * qe / (16.0 * r.rho) * sqrt(2.0 * M_PI / (mu * kB * r.T)) /
                     (r.omega * 1e-20) * 1e4;
    const double g = orbitsweep_massFactor(mg, mi);
    EXPECT_NEAR(orbitsweep_crossSection(mg * K, mg, kB, r.T, g, r.z, qe, r.rho) / r.omega, 1.0,
                1e-12)
        << r.mGas << " " << r.mIon;
  }
}

TEST(OrbitsweepMobilities, diagonal_result_matrix_in_the_axis_mode)
{
  /* D = diag(d1, d2, d3): B = g 3 / (d1 + d2 + d3) z e 1e4, A the mean of the
   * reciprocals times g z e 1e4. */
  const double d[3] = {2.0e-22, 5.0e-22, 8.0e-22};
  std::vector<double> D(9, 0.0);
  for (int k = 0; k < 3; k++) {
    D[static_cast<size_t>(4 * k)] = d[k];
  }
  const double g = 1.03, z = 1.0;
  double lambda[3];
  int32_T n = orbitsweep_eigenvalues(nullptr, D.data(), 3, lambda);
  ASSERT_EQ(n, 3);
  double A, B;
  orbitsweep_axisMobilities(lambda, n, g, z, qe, &A, &B);
  EXPECT_NEAR(B / (g * 3.0 / (d[0] + d[1] + d[2]) * z * qe * 1e4), 1.0, 1e-14);
  EXPECT_NEAR(A / ((1 / d[0] + 1 / d[1] + 1 / d[2]) * g / 3.0 * z * qe * 1e4), 1.0, 1e-14);
}

TEST(OrbitsweepMobilities, empty_axis_mode_has_zero_and_infinite_mobility)
{
  double A, B;
  orbitsweep_axisMobilities(nullptr, 0, 1.0, 1.0, qe, &A, &B);
  EXPECT_EQ(A, 0.0);
  EXPECT_TRUE(isinf(B) && B > 0.0);
}

TEST(OrbitsweepMobilities, random_mode_mean_keeps_only_valid_orientations)
{
  struct Row {
    std::vector<double> mob;
    double mean;
    bool anyNaN;
    const char *why;
  } rows[] = {
      {{}, NAN, false, "no orientation"},
      {{0.0, 0.0}, NAN, false, "every orientation cut off"},
      {{2.5}, 2.5, false, "one orientation"},
      {{1.0, NAN, 0.0, 3.0}, 2.0, true, "NaN and zero left out"},
      {{NAN, NAN}, NAN, true, "all NaN"},
      {{INFINITY, 1.0}, INFINITY, false, "an infinite mobility counts"},
  };
  for (const Row &r : rows) {
    boolean_T anyNaN = !r.anyNaN;
    double K = orbitsweep_meanValidMobility(r.mob.data(), static_cast<int32_T>(r.mob.size()),
                                            &anyNaN);
    if (isnan(r.mean)) {
      EXPECT_TRUE(isnan(K)) << r.why;
    } else {
      EXPECT_EQ(K, r.mean) << r.why;
    }
    EXPECT_EQ(anyNaN, r.anyNaN) << r.why;
  }
}

TEST(OrbitsweepOrientationRow, NaN_in_every_column_is_needed_to_report)
{
  const double n = NAN;
  struct Row {
    std::vector<double> m; // 2 x 3 column-major
    bool report;
  } rows[] = {
      {{n, 1, 2, 3, 4, n}, false}, // two columns
      {{n, 1, 2, n, n, 5}, true},
      {{0, 0, 0, 0, 0, 0}, false},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(orbitsweep_everyColumnHasNaN(r.m.data(), 2), r.report);
  }
  EXPECT_FALSE(orbitsweep_everyColumnHasNaN(nullptr, 0));
}

// Orientation 2 of the axis mode sees the ion with (x, y, z) = old (y, z, x),
// orientation 3 with old (z, x, y): their rows are turned back to the ion's axes.
TEST(OrbitsweepOrientationRow, axis_mode_rows_return_to_the_ion_axes)
{
  const double sums[3] = {10.0, 20.0, 30.0}; /* components along the turned axes */
  struct Row {
    int k;
    bool axis;
    double row[3];
  } rows[] = {
      {1, true, {1.0, 2.0, 3.0}}, {2, true, {3.0, 1.0, 2.0}}, {3, true, {2.0, 3.0, 1.0}},
      {4, true, {1.0, 2.0, 3.0}}, {2, false, {1.0, 2.0, 3.0}},
  };
  for (const Row &r : rows) {
    double out[3];
    orbitsweep_orientationRow(sums, 10.0, r.k, r.axis, out);
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(out[j], r.row[j]) << "k " << r.k << " axis " << r.axis << " j " << j;
    }
  }
}
