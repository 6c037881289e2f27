// The blocked column sums of module support (the means of the collision-integral
// and projected-area modules): left to right inside blocks of 1024, block sums in
// order, groups of four blocks paired. The grouping decides the rounding, so it
// is checked on columns whose sum depends on it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "blockedsum.h"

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

TEST(BlockedSum, adds_blocks_of_1024_separately)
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
    EXPECT_EQ(support_blockedColumnSum(x.data(), c.n), c.expected) << c.why;
  }
}

TEST(BlockedSum, offset_sum_starts_at_its_first_element)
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

TEST(BlockedSum, pairs_the_four_blocks_of_a_group)
{
  /* Block sums 1, 0, 1/2 ulp, 1/2 ulp: paired (1 + 0) + (1/2 + 1/2 ulp) keeps one
   * ulp, while adding them one after another would lose both halves. */
  std::vector<double> x(4096, 0.0);
  x[0] = 1.0;
  x[2048] = kHalfUlp;
  x[3072] = kHalfUlp;
  EXPECT_EQ(sumColumnB4(x.data(), 1), 1.0 + 2 * kHalfUlp);
  EXPECT_EQ(support_blockedColumnSum(x.data(), 4096), 1.0 + 2 * kHalfUlp);
}

TEST(BlockedSum, long_columns_add_groups_then_the_rest)
{
  /* Two groups of 4096 and a rest of 5: the second group's half ulp is lost
   * against the first group's 1, the two halves of the rest are summed first. */
  const int n = 2 * 4096 + 5;
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  x[0] = 1.0;
  x[4096] = kHalfUlp;
  x[8192] = kHalfUlp;
  x[8193] = kHalfUlp;
  EXPECT_EQ(support_blockedColumnSum(x.data(), n), 1.0 + 2 * kHalfUlp);
  EXPECT_EQ(support_blockedColumnSum(x.data(), 0), 0.0) << "no cycles: the sum is 0";
}

TEST(BlockedSum, whole_columns_in_blocks_of_1024_paired_in_groups_of_4096)
{
  // 2^53 + 1 is not representable: a plain running sum loses every 1 added to
  // 2^53, block sums keep them.
  const double big = 9007199254740992.0;
  struct Case {
    int32_T n;
    std::vector<std::pair<int32_T, double>> set; // index, value; the rest 0
    bool onesFrom;                               // indices >= onesStart are 1
    int32_T onesStart;
    double sum;
    const char *why;
  } cases[] = {
      {3, {{0, 1}, {1, 2}, {2, 3}}, false, 0, 6, "small"},
      {2048, {{0, big}}, true, 1024, big + 1024, "second block summed on its own"},
      {4096, {{0, big}, {1024, 1}, {2048, 1}, {3072, 1}}, false, 0, big + 2,
       "(s1 + s2) + (s3 + s4)"},
      {5000, {{0, big}}, true, 1024, big + 3976, "one block of 4096 and a rest of 904"},
      {8200, {{0, big}, {4096, 1}, {4097, 1}}, true, 8192, big + 2 + 8,
       "two blocks of 4096, their sums added in order, then the rest"},
  };
  for (const Case &c : cases) {
    std::vector<double> x(static_cast<size_t>(c.n), 0.0);
    if (c.onesFrom) {
      for (int32_T k = c.onesStart; k < c.n; k++) {
        x[static_cast<size_t>(k)] = 1.0;
      }
    }
    for (const auto &s : c.set) {
      x[static_cast<size_t>(s.first)] = s.second;
    }
    EXPECT_EQ(support_blockedColumnSum(x.data(), c.n), c.sum) << c.why;
  }
  EXPECT_EQ(support_blockedColumnSum(nullptr, 0), 0.0);
}
