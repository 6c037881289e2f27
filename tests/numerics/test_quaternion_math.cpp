// The quaternion arithmetic of module support: the unit products (i j = k and
// its cycle, i^2 = -1), the written bracketing of every component, the division
// by the norm, and rotations with known results (quarter and half turns), with
// NaN and signed zeros where they arise.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "quaternion_math.h"

namespace {

// Exercises quaternions stored as four doubles, scalar part first; a point to rotate is passed
// with a zero scalar part and comes back as three components. Division by the norm takes the
// squared norm as an argument, so support_quatSquaredNorm runs first on the same quaternion. Exact
// equality serves where results are exact, a tolerance where sqrt(0.5) has been rounded, and a
// byte comparison, which also tells +0 from -0, where rounding order is tested.
bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(QuaternionMath, unit_products_follow_i_j_equals_k)
{
  const double one[4] = {1, 0, 0, 0}, i[4] = {0, 1, 0, 0}, j[4] = {0, 0, 1, 0}, k[4] = {0, 0, 0, 1};
  // Both i j and j i are listed because swapping the operands flips the sign of k.
  struct Case {
    const double *u, *w;
    double r[4];
    const char *what;
  } cases[] = {
      {i, j, {0, 0, 0, 1}, "i j = k"},     {j, k, {0, 1, 0, 0}, "j k = i"},
      {k, i, {0, 0, 1, 0}, "k i = j"},     {j, i, {0, 0, 0, -1}, "j i = -k"},
      {i, i, {-1, 0, 0, 0}, "i i = -1"},   {one, k, {0, 0, 0, 1}, "1 is the identity"},
  };
  for (const Case &c : cases) {
    double r[4];
    support_quatProduct(c.u, c.w, r);
    for (int m = 0; m < 4; m++) {
      EXPECT_EQ(r[m], c.r[m]) << c.what << ", part " << m;
    }
  }
}

TEST(QuaternionMath, every_component_keeps_its_written_bracketing)
{
  /* Parts chosen so that another order of the sums rounds differently. */
  const double u[4] = {1e16, 1.0, -1e16, 3.0}, w[4] = {1.0, 1e16, 1.0, -1e16};
  double r[4];
  support_quatProduct(u, w, r);
  // Volatile reads keep the compiler from working out the expected sums in advance, so they are
  // evaluated at run time.
  volatile double a = u[0], b = u[1], c = u[2], d = u[3];
  volatile double e = w[0], f = w[1], g = w[2], h = w[3];
  EXPECT_TRUE(sameBits(r[0], ((a * e - b * f) - c * g) - d * h));
  EXPECT_TRUE(sameBits(r[1], ((a * f + b * e) + c * h) - d * g));
  EXPECT_TRUE(sameBits(r[2], ((a * g - b * h) + c * e) + d * f));
  // Here the order shows: -1e32 + 1 loses the 1, adding 1e32 gives 0, and 3 remains. Cancelling
  // the large terms first would give 4.
  EXPECT_TRUE(sameBits(r[3], ((a * h + b * g) - c * f) + d * e));
  EXPECT_TRUE(sameBits(support_quatSquaredNorm(u), ((a * a + b * b) + c * c) + d * d));
}

TEST(QuaternionMath, division_by_the_norm)
{
  double q[4] = {3, 0, 4, 0};
  support_quatDivideByNorm(q, support_quatSquaredNorm(q));
  // The squared norm is 25, so 3 is divided by 5. Multiplying by a rounded 1/5 would give
  // 0.6000000000000001 and fail.
  EXPECT_EQ(q[0], 0.6);
  EXPECT_EQ(q[2], 0.8);
  double z[4] = {0, 0, 0, 0};
  support_quatDivideByNorm(z, support_quatSquaredNorm(z));
  EXPECT_TRUE(isnan(z[0]) && isnan(z[3])) << "0 / 0";
  double n[4] = {1, NAN, 0, 0};
  support_quatDivideByNorm(n, support_quatSquaredNorm(n));
  EXPECT_TRUE(isnan(n[0])) << "a NaN part spoils every part";
}

TEST(QuaternionMath, rotations_with_known_results)
{
  const double h = sqrt(0.5);
  // The parts hold the cosine and sine of half the angle, so a quarter turn uses sqrt(0.5) twice
  // and a half turn has scalar part 0. Negating q changes nothing because q enters the rotation
  // twice.
  struct Case {
    double q[4], p[3], r[3];
    const char *what;
  } cases[] = {
      {{h, 0, 0, h}, {1, 0, 0}, {0, 1, 0}, "quarter turn about z takes x to y"},
      {{h, h, 0, 0}, {0, 1, 0}, {0, 0, 1}, "quarter turn about x takes y to z"},
      {{0, 0, 1, 0}, {1, 2, 3}, {-1, 2, -3}, "half turn about y"},
      {{1, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}, "identity"},
      {{-1, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}, "-q turns as q"},
  };
  for (const Case &c : cases) {
    const double p[4] = {0.0, c.p[0], c.p[1], c.p[2]};
    double r[3];
    support_quatRotate(c.q, p, r);
    for (int m = 0; m < 3; m++) {
      EXPECT_NEAR(r[m], c.r[m], 1e-15) << c.what << ", component " << m;
    }
  }
  const double q[4] = {1, 0, 0, 0}, nanPoint[4] = {0, NAN, 0, 0};
  double r[3];
  support_quatRotate(q, nanPoint, r);
  EXPECT_TRUE(isnan(r[0]) && isnan(r[1]) && isnan(r[2]))
      << "a NaN coordinate reaches every component through the products with zero parts";
}
