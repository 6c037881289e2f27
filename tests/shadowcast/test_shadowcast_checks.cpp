// The failing side of the run-time checks: which conditions raise, with which
// identifier, and that the message names the site (function, line, column, array).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "emlrt_checks.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The third and fourth values are the line and column that the message is expected to show, and
// the text after them is the array name.
const emlrtBCInfo kBounds = {-1, -1, 31, 30, "rad", "shadowcast", "driver.cpp", 0};
const emlrtDCInfo kInteger = {10, 12, "shadowcast", "driver.cpp", 1};
const emlrtDCInfo kNonNeg = {44, 5, "shadowcast", "driver.cpp", 4};
const emlrtRTEInfo kLoop = {18, 7, "shadowcast", "driver.cpp"};
const emlrtECInfo kSubAssign = {-1, 20, 5, "shadowcast", "driver.cpp"};
const emlrtECInfo kOperands = {2, 45, 22, "quaternioncg/times", "quaternion.cpp"};

struct Raised {
  bool raised = false;
  std::string id, message;
};

// Runs a piece of code and reports what it raised. The pending error is cleared first so that an
// earlier one cannot be mistaken for this one, and the texts are copied before the final clear.
// Exceptions of another type pass through.
template <class F>
Raised run(F f)
{
  Raised r;
  emlrtClearPendingError();
  try {
    f();
  } catch (const emlrtRunTimeUnwind &) {
    r.raised = true;
    r.id = emlrtPendingErrorId();
    r.message = emlrtPendingErrorMessage();
  }
  emlrtClearPendingError();
  return r;
}

} // namespace

TEST(ShadowcastRunTimeChecks, bounds_error_names_array_index_range_and_site)
{
  // The arguments are the index, then the lowest and highest allowed values; both ends are
  // allowed, so 5 passes below and 0 fails.
  Raised r = run([] { emlrtDynamicBoundsCheckR2012b(6, 1, 5, &kBounds, nullptr); });
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.id, "EMLRT:runTime:IndexOutOfBounds");
  EXPECT_NE(r.message.find("Index value 6"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("[1-5]"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("'rad'"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("shadowcast, line 31, column 30"), std::string::npos) << r.message;

  EXPECT_FALSE(run([] { emlrtDynamicBoundsCheckR2012b(5, 1, 5, &kBounds, nullptr); }).raised);
  EXPECT_TRUE(run([] { emlrtDynamicBoundsCheckR2012b(0, 1, 5, &kBounds, nullptr); }).raised);
  EXPECT_TRUE(run([] { emlrtDynamicBoundsCheckR2012b(1, 1, 0, &kBounds, nullptr); }).raised)
      << "any index of an empty array";
}

TEST(ShadowcastRunTimeChecks, integer_and_non_negative_values)
{
  // Each value goes through both checks, which are independent: 2.5 fails only the integer check
  // and -1.0 only the sign check, while NaN fails both. Whole numbers must also fit 32 bits, so
  // 2147483647 passes and 2147483648 does not. Negative zero counts as non-negative.
  struct Case {
    double v;
    bool integerFails, nonNegativeFails;
  } cases[] = {
      {3.0, false, false},   {0.0, false, false},   {-0.0, false, false},
      {2.5, true, false},    {-1.0, false, true},   {kNaN, true, true},
      {kInf, true, false},   {-kInf, true, true},   {2147483647.0, false, false},
      {2147483648.0, true, false}, {1e300, true, false},
  };
  for (const Case &c : cases) {
    Raised i = run([&] { emlrtIntegerCheckR2012b(c.v, &kInteger, nullptr); });
    Raised n = run([&] { emlrtNonNegativeCheckR2012b(c.v, &kNonNeg, nullptr); });
    EXPECT_EQ(i.raised, c.integerFails) << c.v;
    EXPECT_EQ(n.raised, c.nonNegativeFails) << c.v;
    if (i.raised) {
      EXPECT_EQ(i.id, "EMLRT:runTime:NonIntegerValue");
      EXPECT_NE(i.message.find("line 10, column 12"), std::string::npos) << i.message;
    }
    if (n.raised) {
      EXPECT_EQ(n.id, "EMLRT:runTime:NegativeValue");
      EXPECT_NE(n.message.find("line 44, column 5"), std::string::npos) << n.message;
    }
  }
}

TEST(ShadowcastRunTimeChecks, loop_ranges)
{
  // The loop runs from 1 in steps of 1 to end, and n is the count the caller worked out. An end of
  // 2.5 gives 2 passes; an end of 5 with n = 4 is a mismatch. An end of 3e9 fails as too large
  // even though n is capped at the 32-bit maximum.
  struct Case {
    double end;
    int32_T n;
    const char *id; // null: passes
  } cases[] = {
      {5.0, 5, nullptr},
      {0.0, 0, nullptr},
      {-1.0, -1, nullptr},
      {kNaN, 0, nullptr},
      {2.5, 2, nullptr},
      {2147483647.0, 2147483647, nullptr},
      {5.0, 4, "EMLRT:runTime:LoopCountMismatch"},
      {3e9, 2147483647, "EMLRT:runTime:LoopRangeTooLarge"},
      {kInf, 2147483647, "EMLRT:runTime:LoopRangeTooLarge"},
  };
  for (const Case &c : cases) {
    Raised r = run([&] {
      emlrtForLoopVectorCheckR2021a(1.0, 1.0, c.end, mxDOUBLE_CLASS, c.n, &kLoop, nullptr);
    });
    EXPECT_EQ(r.raised, c.id != nullptr) << c.end;
    if (c.id != nullptr) {
      EXPECT_EQ(r.id, c.id);
      EXPECT_NE(r.message.find("line 18, column 7"), std::string::npos) << r.message;
    }
  }
}

TEST(ShadowcastRunTimeChecks, sub_assignment_compares_sizes_without_singletons)
{
  // Sizes of 1 are dropped before comparing: {1, 5, 3} and {5, 3} both leave 5, 3. Order still
  // matters, so {3, 5} fails. A 1x1 source fits any of these targets with elements, and a 0 is not
  // dropped, so {1, 0, 3} does not accept {1, 3}.
  struct Case {
    int32_T target[3];
    int32_T source[2];
    bool ok;
  } cases[] = {
      {{1, 5, 3}, {5, 3}, true},  {{1, 1, 3}, {1, 3}, true},  {{1, 0, 3}, {0, 3}, true},
      {{1, 5, 3}, {4, 3}, false}, {{1, 5, 3}, {3, 5}, false}, {{1, 1, 3}, {3, 1}, true},
      {{1, 5, 3}, {1, 1}, true},  {{1, 0, 3}, {1, 3}, false},
  };
  for (const Case &c : cases) {
    Raised r = run([&] { emlrtSubAssignSizeCheckR2012b(c.target, 3, c.source, 2, &kSubAssign, nullptr); });
    EXPECT_EQ(r.raised, !c.ok) << c.target[1] << " <- " << c.source[0] << "x" << c.source[1];
    if (r.raised) {
      EXPECT_EQ(r.id, "EMLRT:runTime:SubAssignSizeMismatch");
      EXPECT_NE(r.message.find("line 20, column 5"), std::string::npos) << r.message;
    }
  }
}

TEST(ShadowcastRunTimeChecks, operand_sizes_must_be_equal)
{
  // Both shapes hold four elements, but here orientation counts: 4x1 against 1x4 raises, since no
  // singleton is dropped.
  const int32_T a[2] = {4, 1}, b[2] = {4, 1}, c[2] = {1, 4};
  EXPECT_FALSE(run([&] { emlrtSizeEqCheckNDR2012b(a, b, &kOperands, nullptr); }).raised);
  Raised r = run([&] { emlrtSizeEqCheckNDR2012b(a, c, &kOperands, nullptr); });
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.id, "EMLRT:runTime:OperandSizeMismatch");
  EXPECT_NE(r.message.find("quaternioncg/times, line 45, column 22"), std::string::npos);
}

TEST(ShadowcastRunTimeChecks, break_request_raises_user_break)
{
  // No flag is consulted in this call; calling the function is itself enough to raise.
  Raised r = run([] { emlrtBreakCheckR2012b(nullptr); });
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.id, "EMLRT:runTime:UserBreak");
}
