// The entry contract of spintrace_mex through the standalone host: argument
// counts, host checks naming the input, shapes of the output, inputs that are
// not read, and the quadrature's edges (no cycles, no orders, orders past the
// factorial table, a fractional trajectory count).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "spintrace_case.h"

using namespace spintrace_test;

namespace {

/* A case small enough to run in milliseconds. */
Case quick()
{
  Case c;
  c.imp = 10;
  // setRule also sets inp to 3, which keeps it equal to the lengths of gst and w. rr stays at its
  // default of 2, so a result has 2 x 2 = 4 elements.
  c.setRule(3);
  return c;
}

// Stricter than ==: 0.0 and -0.0 differ here, while NaNs with the same bits match. The sizes are
// compared first so that memcmp stays within both vectors.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
  return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST(SpintraceEntry, refuses_wrong_argument_counts)
{
  Module mod;
  std::vector<mxArray *> in = quick().build();
  // Kept aside so that the first call gets 36 inputs, then put back, both to complete the list for
  // the later calls and to let release() free it.
  mxArray *last = in.back();
  in.pop_back();
  mexhost_Result r = mod.call(in);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "EMLRT:runTime:WrongNumberOfInputs");
  EXPECT_NE(r.message.find("37"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("spintrace"), std::string::npos) << r.message;
  in.push_back(last);
  r = mod.call(in, 2);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "EMLRT:runTime:TooManyOutputArguments");
  r = mod.call(in, 0);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.outputs.size(), 1u) << "nargout 0 still returns the matrix";
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 4u);
  mxDestroyArray(r.outputs[0]);
  release(in);
}

TEST(SpintraceEntry, host_checks_refuse_malformed_inputs_naming_them)
{
  Module mod;
  // Hides the outer Case inside this test; quick() still builds the outer one. input is the
  // zero-based position in host order, as inputName() takes it.
  struct Case {
    int input;
    mxArray *(*make)();
    const char *id;
  } cases[] = {
      {9, [] { return mexhost_matrix(1, 150001); }, "EMLRT:runTime:SizeMismatch"},
      {10, [] { return mexhost_matrix(2, 1); }, "EMLRT:runTime:SizeMismatch"},
      {21, [] { return mexhost_matrix(0, 0); }, "EMLRT:runTime:SizeMismatch"},
      {7, [] { return mexhost_matrix(101, 1); }, "EMLRT:runTime:SizeMismatch"},
      {12, [] { return mexhost_matrix(1, 3); }, "EMLRT:runTime:SizeMismatch"},
      {0, [] { return mexhost_matrix(1, 2); }, "EMLRT:runTime:SizeMismatch"},
      {6, [] { return mexhost_complexScalar(300, 1); }, "EMLRT:runTime:ComplexMismatch"},
      {33, [] { return mexhost_typed(mxSINGLE_CLASS, 1, 1); }, "EMLRT:runTime:ClassMismatch"},
      {36, [] { return mexhost_char("2"); }, "EMLRT:runTime:ClassMismatch"},
      {25, [] { return mexhost_sparse(1, 1); }, "EMLRT:runTime:SparseInput"},
  };
  for (const Case &c : cases) {
    std::vector<mxArray *> in = quick().build();
    // The replaced array is destroyed here because release() will see only its replacement. make()
    // runs anew for each case, since release() destroys what it returned.
    mxDestroyArray(in[static_cast<size_t>(c.input)]);
    in[static_cast<size_t>(c.input)] = c.make();
    mexhost_Result r = mod.call(in);
    std::string name = inputName(c.input);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.id, c.id) << name;
    // The quotes are part of the search: input 6 is called t, and a bare t would be found in
    // almost any message.
    EXPECT_NE(r.message.find("'" + name + "'"), std::string::npos) << r.message;
    release(in);
  }
}

TEST(SpintraceEntry, unread_inputs_leave_the_result_alone)
{
  Module mod;
  Case base = quick();
  std::vector<double> reference = mod.run(base);
  ASSERT_EQ(reference.size(), 4u);
  Case other = base;
  other.ifail = -17;
  // NaN spreads through arithmetic, so a calculation that used ifailc would show it in the result.
  // The two angle rows change length as well as content.
  other.ifailc = NAN;
  other.azimuth = {};
  other.elevation = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(sameBits(mod.run(other), reference));
}

TEST(SpintraceEntry, empty_rows_pass_where_nothing_reads_them)
{
  Module mod;
  Case c = quick();
  c.const_k = {};  /* single-site model: the charge factors are not read */
  c.azimuth = {};
  EXPECT_EQ(mod.run(c).size(), 4u);
  // gst and w keep their three entries, so inp alone decides how many energies are used. It must
  // be 0 before rad is emptied.
  c.inp = 0;       /* no energy point: the radius guess is never made */
  c.rad = {};
  std::vector<double> none = mod.run(c);
  ASSERT_EQ(none.size(), 4u);
  // itn is still 1, so an empty sum is divided by one cycle and gives 0, unlike the case of no
  // cycles, which gives NaN.
  EXPECT_EQ(none[0], 0.0) << "no energies: the integrals are 0";
}

TEST(SpintraceEntry, output_is_rr_by_rr_upper_triangle)
{
  Module mod;
  // The trailing underscore keeps the outer Case visible, as the loop below needs it. An rr of 3.9
  // is truncated to 3 rows.
  struct Case_ {
    double rr;
    size_t rows;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {3.9, 3}};
  for (const Case_ &k : cases) {
    Case c = quick();
    c.rr = k.rr;
    mexhost_Result r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    const mxArray *out = r.outputs[0];
    ASSERT_EQ(mxGetNumberOfDimensions(out), 2);
    EXPECT_EQ(static_cast<size_t>(mxGetDimensions(out)[0]), k.rows) << "rr " << k.rr;
    EXPECT_EQ(static_cast<size_t>(mxGetDimensions(out)[1]), k.rows) << "rr " << k.rr;
    std::vector<double> v = mexhost_values(out);
    for (size_t s = 0; s < k.rows; s++) {
      for (size_t l = 0; l < k.rows; l++) {
        // Column-major: l is the row and s the column. With 3 rows, l = 2 and s = 0 give element
        // 2, the bottom of the first column, below the diagonal.
        double x = v[l + k.rows * s];
        if (l > s) {
          EXPECT_EQ(x, 0.0) << "below the diagonal (" << l + 1 << "," << s + 1 << ")";
          // EXPECT_EQ takes -0.0 as equal to 0.0, so the sign is checked separately.
          EXPECT_FALSE(signbit(x));
        } else {
          EXPECT_GT(x, 0.0) << "(" << l + 1 << "," << s + 1 << ")";
        }
      }
    }
    mxDestroyArray(r.outputs[0]);
  }
}

TEST(SpintraceEntry, no_cycles_leave_zero_over_zero_on_and_above_the_diagonal)
{
  Module mod;
  Case c = quick();
  // With no cycles the averages become 0 / 0, which is NaN. Elements below the diagonal are not
  // averaged and stay 0, so the two halves tell computed elements from untouched ones.
  c.itn = 0;
  c.rr = 3;
  std::vector<double> v = mod.run(c);
  ASSERT_EQ(v.size(), 9u);
  for (int s = 0; s < 3; s++) {
    for (int l = 0; l < 3; l++) {
      double x = v[static_cast<size_t>(l + 3 * s)];
      if (l > s) {
        EXPECT_EQ(x, 0.0);
      } else {
        EXPECT_TRUE(isnan(x)) << "(" << l + 1 << "," << s + 1 << ") is " << x;
      }
    }
  }
}

TEST(SpintraceEntry, orders_past_the_factorial_table_add_nothing)
{
  /* s + 1 = 170 is the last tabulated factorial; beyond it the term divides by
   * infinity. */
  Module mod;
  Case c = quick();
  c.rr = 171;
  std::vector<double> v = mod.run(c);
  ASSERT_EQ(v.size(), 171u * 171u);
  // One-based row l and column s, as in the formulas. at(1, 169) is element 171 * 168 = 28728, and
  // its factorial, 170, is still in the table; at(1, 170) needs 171 and is 0.
  auto at = [&](int l, int s) { return v[static_cast<size_t>((l - 1) + 171 * (s - 1))]; };
  EXPECT_GT(at(1, 169), 0.0);
  EXPECT_TRUE(isfinite(at(1, 169)));
  EXPECT_EQ(at(1, 170), 0.0);
  EXPECT_EQ(at(171, 171), 0.0);
  Case small = c;
  small.rr = 2;
  std::vector<double> two = mod.run(small);
  EXPECT_EQ(at(1, 1), two[0]) << "the low orders do not depend on rr";
  // In the 2-by-2 result (2,2) is element 3, while in the 171-by-171 one it is element 172.
  EXPECT_EQ(at(2, 2), two[3]);
}

TEST(SpintraceEntry, fractional_trajectory_count_divides_by_itself)
{
  /* 10.5 runs the same ten trajectories as 10 (the same draws) but divides the
   * cross sections by 10.5. */
  Module mod;
  Case c = quick();
  std::vector<double> ten = mod.run(c);
  c.imp = 10.5;
  std::vector<double> more = mod.run(c);
  ASSERT_EQ(more.size(), ten.size());
  // Element 1 is skipped: it is (2,1), below the diagonal, where both runs hold 0 and the ratio
  // would be NaN.
  for (size_t k : {size_t(0), size_t(2), size_t(3)}) {
    // The expected ratio is 10 / 10.5, about 0.952. A small tolerance is needed because the two
    // divisors round differently.
    EXPECT_NEAR(more[k] / ten[k], 10.0 / 10.5, 1e-13) << k;
  }
}
