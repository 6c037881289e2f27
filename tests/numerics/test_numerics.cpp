// Small numeric routines: the scaled norm, the least-squares division, the cube
// root, the order of sums, the logical reductions and the reuse of result records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "arrays.h"
#include "numerics.h"

namespace {

// Checks numeric routines against tables of inputs and expected results; near() compares them, and
// a tolerance of 0 asks for the exact value. Real and Logical own the array records handed to the
// routines and release them at scope end, so a failed ASSERT that leaves a test early still frees
// them. Output variables often start with a wrong value, so that a routine that writes nothing is
// noticed.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Doubles are 2 apart from here up, so 2^53 + 1 is a tie that rounds back to 2^53. Below it they
// are 1 apart, so -2^53 + 1 is exact; the order tests rest on this difference.
const double kTwo53 = 9007199254740992.0; /* 2^53: adding 1 to it is lost */

/* A double record owned by the test, with the given extents and values. */
struct Real {
  emxArray_real_T *a = nullptr;
  Real(std::vector<int32_T> dims, std::vector<double> values = {})
  {
    // The number of dimensions is fixed here, from the length of dims, so {4} and {4, 1} give
    // different records.
    support_emxInit_real_T(nullptr, &a, (int32_T)dims.size(), false);
    for (size_t d = 0; d < dims.size(); d++) {
      a->size[d] = dims[d];
    }
    // Has to follow the extents, whose product is the number of elements needed, and precede the
    // writes to data.
    support_emxEnsureCapacity_real_T(a, 0);
    // Values go in column-major order and must not outnumber the product of the extents. With
    // fewer values the remaining elements are not set here.
    for (size_t i = 0; i < values.size(); i++) {
      a->data[i] = values[i];
    }
  }
  ~Real() { support_emxFree_real_T(&a); }
  // A copy would hold the same pointer, and both destructors would free it.
  Real(const Real &) = delete;
  Real &operator=(const Real &) = delete;
};

struct Logical {
  emxArray_boolean_T *a = nullptr;
  Logical(std::vector<int32_T> dims, std::vector<int> values = {})
  {
    support_emxInit_boolean_T(nullptr, &a, (int32_T)dims.size(), false);
    for (size_t d = 0; d < dims.size(); d++) {
      a->size[d] = dims[d];
    }
    support_emxEnsureCapacity_boolean_T(a, 0);
    for (size_t i = 0; i < values.size(); i++) {
      // Any nonzero int is stored as true.
      a->data[i] = values[i] != 0;
    }
  }
  ~Logical() { support_emxFree_boolean_T(&a); }
  Logical(const Logical &) = delete;
  Logical &operator=(const Logical &) = delete;
};

/* Equal, or both NaN, or within `ulps` units in the last place of `expected`. */
::testing::AssertionResult near(double got, double expected, double ulps)
{
  // NaN equals nothing, itself included, so this case must come before the comparisons below.
  if (std::isnan(expected)) {
    return std::isnan(got) ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure() << got << " is not NaN";
  }
  // Settles equal infinities, whose difference would be NaN, and takes +0 and -0 as equal.
  if (got == expected) {
    return ::testing::AssertionSuccess();
  }
  // The unit is the gap from |expected| to the next larger double, for example 2^-50 for 4.0. For
  // an infinite expected value it is inf - inf = NaN, so the comparison below fails for a finite
  // result.
  double ulp = std::nextafter(std::fabs(expected), kInf) - std::fabs(expected);
  if (std::isfinite(got) && std::fabs(got - expected) <= ulps * ulp) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << got << " vs expected " << expected;
}

} // namespace

TEST(NumericsNorm, scaled_norm_neither_overflows_nor_underflows)
{
  // A plain root of the sum of squares would give infinity for 1e300, whose square is 1e600, and 0
  // for 1e-200, whose square is 1e-400. The NaN rows vary its position because comparisons with
  // NaN are false, so a search for the largest element can lose it.
  struct Case {
    double x[3];
    double expected;
    double ulps;
    const char *why;
  } cases[] = {
      {{0, 0, 0}, 0.0, 0, "zero vector"},
      {{3, 4, 0}, 5.0, 0, "3-4-5"},
      {{-3, 0, -4}, 5.0, 0, "signs do not matter"},
      {{1e300, 1e300, 0}, 1e300 * std::sqrt(2.0), 1, "squares beyond the largest double"},
      {{1e-200, 1e-200, 0}, 1e-200 * std::sqrt(2.0), 2, "squares below the smallest double"},
      {{1e-170, 1e200, 1e-170}, 1e200, 0, "small terms next to a huge one"},
      {{kInf, 0, 0}, kInf, 0, "an infinite element"},
      {{kNaN, 0, 0}, kNaN, 0, "NaN first"},
      {{1, 2, kNaN}, kNaN, 0, "NaN last"},
      {{kNaN, 1e300, 0}, kNaN, 0, "NaN followed by a larger element stays NaN"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(near(norm(c.x), c.expected, c.ulps)) << c.why;
  }
}

TEST(NumericsNorm, xnrm2_reads_elements_two_and_three_only)
{
  // Elements two and three give sqrt(9 + 16) = 5; the 100 would dominate the result if it were
  // read.
  const double a[3] = {100.0, 3.0, 4.0};
  const double b[3] = {kNaN, 1e300, 1e300};
  EXPECT_EQ(xnrm2(a), 5.0);
  EXPECT_TRUE(near(xnrm2(b), 1e300 * std::sqrt(2.0), 1)) << "first element (NaN) ignored";
}

TEST(NumericsMrdivide, least_squares_scalar_and_rank_test)
{
  // The expected value is the x that minimises |x b - a|, which is (a.b)/(b.b) for ordinary b: {2,
  // 4, 6} over {1, 2, 3} gives 28/14 = 2. That formula cannot serve the 1e-300 row, where both
  // products underflow and leave 0/0.
  struct Case {
    double a[3], b[3];
    double expected;
    double ulps;
    const char *why;
  } cases[] = {
      {{1, 2, 3}, {0, 0, 0}, 0.0, 0, "b = 0: minimum-norm solution 0, no division by zero"},
      {{4, 1, 1}, {2, 0, 0}, 2.0, 0, "only b1 set: the residual in a2, a3 is ignored"},
      {{0.3, -1.7, 2.9}, {0.3, -1.7, 2.9}, 1.0, 2, "b = a"},
      {{2, 4, 6}, {1, 2, 3}, 2.0, 2, "exact multiple"},
      {{-6, 8, 0}, {-3, 4, 0}, 2.0, 2, "negative leading element"},
      {{1, 0, 0}, {1, 1, 0}, 0.5, 2, "projection (a.b)/(b.b)"},
      {{0, 0, 5}, {0, 0, 1}, 5.0, 2, "zero leading element"},
      {{3e-300, 0, 3e-300}, {1e-300, 0, 1e-300}, 3.0, 4, "reflection shorter than 2^-970"},
      {{2e-310, 2e-310, 0}, {1e-310, 1e-310, 0}, 2.0, 8,
       "subnormal b: without rescaling 1 / (alpha - beta) overflows"},
      {{1, 2, 3}, {kInf, 0, 0}, 0.0, 0, "infinite r fails the rank test"},
      {{1, 2, 3}, {kNaN, 0, 0}, kNaN, 0, "NaN r passes the rank test and gives NaN, not 0"},
      {{1, 2, 3}, {1, kNaN, 0}, kNaN, 0, "NaN in the reflected part"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(near(mrdivide(c.a, c.b), c.expected, c.ulps)) << c.why;
  }
}

TEST(NumericsNthroot, real_cube_root_of_special_values)
{
  struct Case {
    double x, expected;
    const char *why;
  } cases[] = {
      {-8.0, -2.0, "negative argument gives the negative root"},
      {0.0, 0.0, "zero"},
      {-kInf, -kInf, "minus infinity"},
      {kInf, kInf, "infinity"},
      {kNaN, kNaN, "NaN"},
      {64.0, 4.0, "x^0.3333333333333333 gives 3.9999999999999996; the correction fixes it"},
      {-27.0, -3.0, "negative exact cube"},
      {0.125, 0.5, "fraction"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(near(nthroot(c.x), c.expected, 0)) << c.why;
  }
  // near() accepts -0 for 0, so the sign of the zero needs its own check.
  EXPECT_FALSE(std::signbit(nthroot(0.0)));
}

TEST(NumericsNthroot, exact_cubes_give_exact_roots)
{
  // The first estimate misses almost every one of these by an ulp or more.
  for (int k = 1; k <= 1000; k++) {
    // The cast makes the product double arithmetic. The largest cube is 1e9, far below 2^53, so x
    // is exact and its root is exactly k.
    double x = (double)k * k * k;
    ASSERT_EQ(nthroot(x), (double)k) << k << "^3";
    ASSERT_EQ(nthroot(-x), -(double)k) << "-" << k << "^3";
  }
}

TEST(NumericsSums, sums_run_left_to_right_without_compensation)
{
  struct Case {
    std::vector<double> x;
    double expected;
    const char *why;
  } cases[] = {
      {{}, 0.0, "no element"},
      {{7.5}, 7.5, "one element"},
      {{kTwo53, 1.0, -kTwo53}, 0.0, "the 1 is lost in the first addition"},
      {{-kTwo53, 1.0, kTwo53}, 1.0, "reversed order keeps it"},
      {{1.0, kNaN, 2.0}, kNaN, "NaN propagates"},
  };
  for (const Case &c : cases) {
    // A one-dimensional record, with extent 0 for the empty row. The cast is needed because braces
    // do not allow size_t to narrow to int32_T.
    Real col({(int32_T)c.x.size()}, c.x);
    EXPECT_TRUE(near(sum(col.a), c.expected, 0)) << "sum: " << c.why;
    double y = -1.0;
    // Starts at 0 so that the 1 x 1 shape must come from b_sum, also when the input is empty.
    int32_T ysz[2] = {0, 0};
    b_sum(col.a, &y, ysz);
    EXPECT_TRUE(near(y, c.expected, 0)) << "b_sum: " << c.why;
    EXPECT_EQ(ysz[0], 1);
    EXPECT_EQ(ysz[1], 1);
  }
}

TEST(NumericsSums, column_sums_of_n_by_3)
{
  Real empty({0, 3});
  // The nines show that c_sum stores a zero for a column without rows instead of leaving y alone.
  double y[3] = {9, 9, 9};
  c_sum(empty.a, y);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(y[2], 0.0);

  // Column-major [1 2 2^53; 4 5 1; 2 -1 1]. Column 3 shows the order: top to
  // bottom each 1 is lost against 2^53; bottom to top they would add to 2 first.
  Real m({3, 3}, {1, 4, 2, 2, 5, -1, kTwo53, 1, 1});
  c_sum(m.a, y);
  EXPECT_EQ(y[0], 7.0);
  EXPECT_EQ(y[1], 6.0);
  // Bottom to top the result would be 2^53 + 2, which is representable, so exact equality tells
  // the two orders apart.
  EXPECT_EQ(y[2], kTwo53);
}

TEST(NumericsMean, running_sum_divided_by_count)
{
  // The extents are given apart from the values because rows and one-dimensional records are both
  // tried. In the 2^53 row a compensated sum would recover the 1 and give 1/3 instead of 0.
  struct Case {
    std::vector<int32_T> dims;
    std::vector<double> x;
    double expected;
    const char *why;
  } cases[] = {
      {{1, 0}, {}, kNaN, "empty row: 0/0"},
      {{0}, {}, kNaN, "empty one-dimensional record"},
      {{1, 1}, {-3.25}, -3.25, "one element is itself"},
      {{1, 4}, {1, 2, 3, 4}, 2.5, "plain mean"},
      {{1, 3}, {kTwo53, 1.0, -kTwo53}, 0.0, "one running sum, no pairwise or compensated sum"},
      {{3}, {1, 2, 6}, 3.0, "one-dimensional record"},
  };
  for (const Case &c : cases) {
    Real row(c.dims, c.x);
    EXPECT_TRUE(near(mean(row.a), c.expected, 0)) << c.why;
  }
}

TEST(NumericsLogical, reductions_and_their_empty_cases)
{
  // With no rows the expected answer is false, not the vacuous true usual for "all" of nothing.
  Logical empty3({0, 3});
  Logical allSet({2, 3}, {1, 1, 1, 1, 1, 1});
  // The clear element is the last one, so a scan that stops short would wrongly return true;
  // lastSet below does the same for c_any.
  Logical oneClear({2, 3}, {1, 1, 1, 1, 1, 0});
  EXPECT_FALSE(all(empty3.a)) << "0 x 3 is false";
  EXPECT_TRUE(all(allSet.a));
  EXPECT_FALSE(all(oneClear.a));

  Logical emptyCol({0});
  Logical emptyRow({1, 0});
  Logical lastSet({1, 4}, {0, 0, 0, 1});
  Logical noneSet({1, 4}, {0, 0, 0, 0});
  EXPECT_FALSE(c_any(emptyRow.a));
  EXPECT_TRUE(c_any(lastSet.a));
  EXPECT_FALSE(c_any(noneSet.a));

  // Starts true so that the false for an empty column must be written by any().
  boolean_T flag = true;
  int32_T sz[2] = {0, 0};
  any(emptyCol.a, &flag, sz);
  EXPECT_FALSE(flag) << "any of nothing";
  EXPECT_EQ(sz[0], 1);
  EXPECT_EQ(sz[1], 1);
  EXPECT_FALSE(ifWhileCond(flag));
  any(lastSet.a, &flag, sz);
  EXPECT_TRUE(ifWhileCond(flag));

  const boolean_T three[3] = {true, true, true};
  const boolean_T middleClear[3] = {true, false, true};
  EXPECT_TRUE(b_all(three));
  EXPECT_FALSE(b_all(middleClear));

  // Columns of a 3 x 3: only column 2 has a set element (row 3).
  Logical cols({3, 3}, {0, 0, 0, 0, 0, 1, 0, 0, 0});
  // Holds the opposite of each expected result, so every entry has to be written. The set element
  // has index 5 = 2 + 3 * 1, row 3 of column 2.
  boolean_T y[3] = {true, false, true};
  b_any(cols.a, y);
  EXPECT_FALSE(y[0]);
  EXPECT_TRUE(y[1]);
  EXPECT_FALSE(y[2]);
  // y[1] is still true from the previous call, so this shows that an input without rows clears it.
  b_any(empty3.a, y);
  EXPECT_FALSE(y[0] || y[1] || y[2]);
}

TEST(NumericsRepmat, count_is_truncated_and_rows_repeat_the_vector)
{
  const double v[3] = {1.5, -2.0, 7.0};
  // Fractions are cut off, not rounded: 2.9 gives 2 rows and 0.5 gives none. Negative and NaN
  // counts give an empty result too.
  struct Case {
    double count;
    int32_T rows;
  } cases[] = {{2.9, 2}, {3.0, 3}, {0.5, 0}, {0.0, 0}, {-2.0, 0}, {kNaN, 0}};
  for (const Case &c : cases) {
    Real b({5, 3}); /* a previous, larger result is reused */
    repmat(v, c.count, b.a);
    // Stops the test on a wrong row count, since the loop below indexes data with c.rows.
    ASSERT_EQ(b.a->size[0], c.rows) << "count " << c.count;
    ASSERT_EQ(b.a->size[1], 3);
    for (int j = 0; j < 3; j++) {
      for (int i = 0; i < c.rows; i++) {
        // The column stride is the new row count, not the old 5: with two rows, v[1] sits at
        // indices 2 and 3.
        EXPECT_EQ(b.a->data[i + c.rows * j], v[j]);
      }
    }
  }
}

TEST(NumericsElementwise, results_take_their_shapes_and_reuse_the_record)
{
  Real x({4}, {4.0, -0.5, 0.0, 2.25});
  Real y1({20}); /* one dimension, larger than needed */
  Real y2({0, 0}); /* two dimensions, fresh */

  // The output has a single extent here, while further down b_sqrt fills the two-dimensional y2,
  // where it must also set the second extent to 1.
  b_sqrt(x.a, y1.a);
  ASSERT_EQ(y1.a->size[0], 4);
  EXPECT_EQ(y1.a->data[0], 2.0);
  EXPECT_TRUE(std::isnan(y1.a->data[1])) << "square root of a negative";
  EXPECT_EQ(y1.a->data[3], 1.5);

  // Squares each element: (-0.5)^2 = 0.25.
  b_power(x.a, y2.a);
  ASSERT_EQ(y2.a->size[0], 4);
  ASSERT_EQ(y2.a->size[1], 1) << "n x 1";
  EXPECT_EQ(y2.a->data[1], 0.25);

  c_abs(x.a, y2.a);
  ASSERT_EQ(y2.a->size[0], 4);
  EXPECT_EQ(y2.a->data[1], 0.5);

  // Takes reciprocals: 1/4 = 0.25, 1/-0.5 = -2, and 1/0 gives infinity rather than an error.
  rdivide(x.a, y1.a);
  ASSERT_EQ(y1.a->size[0], 4);
  EXPECT_EQ(y1.a->data[0], 0.25);
  EXPECT_EQ(y1.a->data[1], -2.0);
  EXPECT_EQ(y1.a->data[2], kInf);

  Real row({1, 3}, {2.0, 4.0, 8.0});
  // y2 was n x 1 until now, so both extents have to change to 1 x 3.
  rdivide(row.a, y2.a);
  ASSERT_EQ(y2.a->size[0], 1) << "a row stays a row";
  ASSERT_EQ(y2.a->size[1], 3);
  EXPECT_EQ(y2.a->data[2], 0.125);

  // Growing a reused record keeps nothing stale and writes past nothing (the
  // sanitizer build checks the second part).
  Real big({40});
  for (int i = 0; i < 40; i++) {
    // Squares up to 39 * 39 = 1521 are exact, so their roots can be compared without a tolerance.
    big.a->data[i] = (double)(i * i);
  }
  b_sqrt(big.a, y2.a);
  ASSERT_EQ(y2.a->size[0], 40);
  ASSERT_EQ(y2.a->size[1], 1);
  // Earlier results in y2 had at most 4 elements, so this call has to ensure room for 40.
  ASSERT_GE(y2.a->allocatedSize, 40);
  for (int i = 0; i < 40; i++) {
    EXPECT_EQ(y2.a->data[i], (double)i);
  }

  // Works in place: element 39 goes from 1521 to 39.
  c_sqrt(big.a);
  EXPECT_EQ(big.a->data[39], 39.0);

  double s = 6.25;
  d_sqrt(&s);
  EXPECT_EQ(s, 2.5);

  double e[3] = {0.0, 1.0, -kInf};
  // Replaces the three values in place; exp(-inf) is exactly 0.
  b_exp(e);
  EXPECT_EQ(e[0], 1.0);
  EXPECT_EQ(e[1], std::exp(1.0));
  EXPECT_EQ(e[2], 0.0);

  double a = 0.0;
  int32_T asz[2] = {0, 0};
  b_abs(-3.5, &a, asz);
  EXPECT_EQ(a, 3.5);
  EXPECT_EQ(asz[0], 1);
  EXPECT_EQ(asz[1], 1);

  double blk[18], ablk[18];
  for (int i = 0; i < 18; i++) {
    // Even indices stay positive and odd ones turn negative, so index 17 holds -17 and the result
    // is simply the index.
    blk[i] = (i % 2 ? -1.0 : 1.0) * i;
  }
  d_abs(blk, ablk);
  for (int i = 0; i < 18; i++) {
    EXPECT_EQ(ablk[i], (double)i);
  }
}
