// The blocked column sums of the mean over cycles, and the factorial table of the
// quadrature: the grouping decides the rounding, so it is checked on columns
// whose sum depends on it.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "sums.h"

namespace {

const double kHalfUlp = 1.1102230246251565e-16; /* 2^-53: lost when added to 1 alone */

/* 1 followed by n - 1 halves of an ulp of 1. */
std::vector<double> oneThenHalfUlps(int n)
{
  std::vector<double> x(static_cast<size_t>(n), kHalfUlp);
  x[0] = 1.0;
  return x;
}

} // namespace

TEST(SpintraceColumnSum, adds_blocks_of_1024_separately)
{
  struct Case {
    int n;
    double expected;
    const char *why;
  } cases[] = {
      {1, 1.0, "a single element"},
      {1024, 1.0, "one block: every half ulp is lost against the running 1"},
      {1025, 1.0, "the second block holds one half ulp, still lost"},
      {1026, 1.0 + 2 * kHalfUlp, "two half ulps of the second block add up first"},
      {2048, 1.0 + 1024 * kHalfUlp, "a full second block"},
      {3000, 1.0 + 1976 * kHalfUlp, "a full block and a rest of 952 after the first"},
  };
  for (const Case &c : cases) {
    std::vector<double> x = oneThenHalfUlps(c.n);
    EXPECT_EQ(sumColumnB(x.data(), c.n), c.expected) << c.why << " (n = " << c.n << ")";
    EXPECT_EQ(spintrace_columnSum(x.data(), c.n), c.expected) << c.why;
  }
}

TEST(SpintraceColumnSum, offset_sum_starts_at_its_first_element)
{
  std::vector<double> x(3100, 0.0);
  x[999] = 1.0; /* element 1000, counted from 1 */
  for (int k = 1000; k < 3100; k++) {
    x[static_cast<size_t>(k)] = kHalfUlp;
  }
  /* From element 1000: 1 and 1023 half ulps (lost), a full block of 1024 half
   * ulps (kept), a rest of one half ulp (lost against the total). */
  EXPECT_EQ(b_sumColumnB(x.data(), 2049, 1000), 1.0 + 1024 * kHalfUlp);
  EXPECT_EQ(b_sumColumnB(x.data(), 1, 1000), 1.0);
}

TEST(SpintraceColumnSum, pairs_the_four_blocks_of_a_group)
{
  /* Block sums 1, 0, 1/2 ulp, 1/2 ulp: paired (1 + 0) + (1/2 + 1/2 ulp) keeps one
   * ulp, while adding them one after another would lose both halves. */
  std::vector<double> x(4096, 0.0);
  x[0] = 1.0;
  x[2048] = kHalfUlp;
  x[3072] = kHalfUlp;
  EXPECT_EQ(sumColumnB4(x.data(), 1), 1.0 + 2 * kHalfUlp);
  EXPECT_EQ(spintrace_columnSum(x.data(), 4096), 1.0 + 2 * kHalfUlp);
}

TEST(SpintraceColumnSum, long_columns_add_groups_then_the_rest)
{
  /* Two groups of 4096 and a rest of 5: the second group's half ulp is lost
   * against the first group's 1, the two halves of the rest are summed first. */
  const int n = 2 * 4096 + 5;
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  x[0] = 1.0;
  x[4096] = kHalfUlp;
  x[8192] = kHalfUlp;
  x[8193] = kHalfUlp;
  EXPECT_EQ(spintrace_columnSum(x.data(), n), 1.0 + 2 * kHalfUlp);
  EXPECT_EQ(spintrace_columnSum(x.data(), 0), 0.0) << "no cycles: the sum is 0";
}

TEST(SpintraceFactorialTable, holds_the_rounded_running_products)
{
  struct Case {
    int n;
    double expected;
  } cases[] = {{1, 1.0},
               {2, 2.0},
               {5, 120.0},
               {20, 2432902008176640000.0},
               {170, 7.257415615307994e+306}};
  for (const Case &c : cases) {
    EXPECT_EQ(spintrace_factorial(c.n), c.expected) << "t(" << c.n << ")";
  }
  double t = 1.0;
  for (int n = 2; n <= 170; n++) {
    t = t * n;
    ASSERT_EQ(spintrace_factorial(n), t) << n;
  }
}
