/* The subspace angle of two rows, the one-row singular value decomposition and
 * rank test behind it, and the level-1 routines: the documented cases, the
 * factorisation identity x = U s V(:,1)' with an orthogonal V, and the plane
 * rotation against its definition. */
#include <gtest/gtest.h>
#include <math.h>

#include "subspace.h"

namespace {

const double kHalfPi = 1.5707963267948966;

// The expected angle belongs to the one-row bases, not to the directions in space: perpendicular
// rows such as (1,0,0) and (0,1,0) give 0.
struct AngleCase {
  double a[3], b[3];
  double angle;
  const char *why;
};

} // namespace

TEST(orbitdrift_subspace, angle_of_two_rows_follows_their_one_row_bases)
{
  const double nan = NAN, inf = INFINITY;
  // The order of the arguments matters: a first row that is zero or not finite gives pi/2, while
  // the same defect in the second row gives 0.
  const AngleCase cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 0.0, "two finite non-zero rows: one-row bases agree"},
      {{1, 2, 3}, {-4, 5, 6}, 0.0, "signs of the first elements differ"},
      {{-1, 0, 0}, {1, 0, 0}, 0.0, "opposite rows"},
      {{0, 0, 0}, {1, 2, 3}, kHalfPi, "zero first row: rank 0, no projection"},
      {{1, 2, 3}, {0, 0, 0}, 0.0, "zero second row"},
      {{nan, 1, 1}, {1, 1, 1}, kHalfPi, "NaN in the first row"},
      {{1, 1, 1}, {1, nan, 1}, 0.0, "NaN in the second row"},
      {{inf, 0, 0}, {0, 0, 2}, kHalfPi, "infinite first row"},
      {{0, 0, 0}, {0, 0, 0}, 0.0, "both zero"},
      {{1e-300, 0, 0}, {0, 1e300, 0}, 0.0, "extreme but finite magnitudes"},
  };
  for (const AngleCase &c : cases) {
    // Compared exactly, so the function has to return 0 or this very double, with no rounding
    // slack.
    EXPECT_EQ(subspace(c.a, c.b), c.angle) << c.why;
  }
}

TEST(orbitdrift_subspace, orth_gives_sign_basis_and_rank)
{
  struct {
    // A zero row keeps the basis sign 1 with rank 0, so the rank alone tells it from a usable row;
    // -0.0 counts as not negative.
    double x[3];
    double u;
    int r;
  } cases[] = {{{-2, 0, 0}, -1.0, 1}, {{0, 3, 4}, 1.0, 1}, {{0, 0, 0}, 1.0, 0},
               {{5, -1, 7}, 1.0, 1},  {{-0.0, 0, 1}, 1.0, 1}};
  for (auto &c : cases) {
    double u;
    int32_T r;
    modified_orth(c.x, &u, &r);
    EXPECT_EQ(u, c.u) << c.x[0] << " " << c.x[1] << " " << c.x[2];
    EXPECT_EQ(r, c.r);
  }
  double nanRow[3] = {1, NAN, 0}, u;
  int32_T r;
  modified_orth(nanRow, &u, &r);
  EXPECT_TRUE(isnan(u));
  EXPECT_EQ(r, 0);
}

TEST(orbitdrift_subspace, svd_of_a_row_factors_it_with_an_orthogonal_right_factor)
{
  const double rows[][3] = {{0, 3, 4},     {-2, 0, 0},   {1, 2, 3},         {-1, -2, 5},
                            {3, 0, -4},    {1e-200, 1, 0}, {1e300, 1e300, 1e300},
                            {-7, 1e-20, 0}, {0, 0, -2},  {0, 0, 0}};
  for (const auto &x : rows) {
    double U, s, V[9];
    xzsvdc(x, &U, &s, V);
    // Dividing by the largest magnitude first keeps the squares finite: 1e300 squared would
    // overflow and 1e-200 squared would vanish.
    double scale = fmax(fabs(x[0]), fmax(fabs(x[1]), fabs(x[2])));
    double n = 0.0;
    if (scale > 0) {
      double a = x[0] / scale, b = x[1] / scale, c = x[2] / scale;
      n = scale * sqrt(a * a + b * b + c * c);
    }
    EXPECT_EQ(U, x[0] < 0 ? -1.0 : 1.0);
    EXPECT_GE(s, 0.0);
    // The tolerance is relative, so for the zero row it is 0 and s must be exactly 0.
    EXPECT_NEAR(s, n, 4e-16 * n);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        double g = 0;
        for (int k = 0; k < 3; k++) {
          // V is stored by columns, so this is the dot product of columns i and j; it must hold
          // for the zero row too.
          g += V[k + 3 * i] * V[k + 3 * j];
        }
        EXPECT_NEAR(g, i == j ? 1.0 : 0.0, 1e-15) << "V'V at " << i << "," << j;
      }
      if (s > 0) {
        EXPECT_NEAR(U * s * V[i], x[i], 1e-15 * n) << "x = U s V(:,1)'";
      }
    }
  }
}

TEST(orbitdrift_subspace, rotation_generator_zeroes_the_second_element)
{
  const double pairs[][2] = {{3, 4}, {-3, 4}, {4, -3}, {0, 5}, {5, 0}, {1e300, 1.5e300},
                             {-1e-300, 2e-300}};
  for (const auto &p : pairs) {
    double a = p[0], b = p[1], c, s;
    // The call overwrites a with r, hence the checks below read the inputs from p.
    xrotg(&a, &b, &c, &s);
    EXPECT_NEAR(c * c + s * s, 1.0, 1e-15);
    // Scaling makes 1e-15 a relative tolerance; unscaled, the 1e-300 pair would pass with any
    // result.
    double scale = fmax(fabs(p[0]), fabs(p[1]));
    EXPECT_NEAR((c * p[0] + s * p[1]) / scale, a / scale, 1e-15) << "r = c a + s b";
    EXPECT_NEAR((c * p[1] - s * p[0]) / scale, 0.0, 1e-15) << "c b - s a = 0";
    // Only the size of r is fixed here, for (3, 4) it is 5; its sign is tied to c and s by the
    // first identity.
    EXPECT_NEAR(fabs(a) / scale, hypot(p[0] / scale, p[1] / scale), 1e-15);
  }
}

TEST(orbitdrift_subspace, level_one_routines_on_one_based_positions)
{
  double x[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  xscal(2.0, x, 4);
  EXPECT_EQ(x[3], 8.0);
  EXPECT_EQ(x[5], 12.0);
  EXPECT_EQ(x[6], 7.0);
  xscal(2.0, x, 2147483646); /* no position: untouched, nothing read */
  // Uses the values scaled above: positions 2 and 3 hold 2 and 3, positions 5 and 6 hold 10 and
  // 12.
  EXPECT_EQ(xdotc(2, x, 2, x, 5), 2.0 * 10.0 + 3.0 * 12.0);
  EXPECT_EQ(xdotc(0, x, 1, x, 1), 0.0);
  double y[3] = {1, 1, 1};
  // Adds 3 * (1, 2) to positions 2 and 3 of y, giving 4 and 7.
  xaxpy(2, 3.0, x, 1, y, 2);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 4.0);
  EXPECT_EQ(y[2], 7.0);
  xaxpy(2, 0.0, x, 1, y, 1);
  EXPECT_EQ(y[0], 1.0);
  double V[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  xswap(V, 1, 7);
  EXPECT_EQ(V[0], 7.0);
  EXPECT_EQ(V[8], 3.0);
  // With c = 0 and s = 1 the columns starting at 1 and 4 trade places, the second negated: (7, 4)
  // becomes (4, -7).
  xrot(V, 4, 0.0, 1.0);
  EXPECT_EQ(V[0], 4.0);
  EXPECT_EQ(V[3], -7.0);
  double z = 0.5;
  b_acos(&z);
  EXPECT_EQ(z, acos(0.5));
  z = 2.0;
  b_acos(&z);
  EXPECT_TRUE(isnan(z));
}
