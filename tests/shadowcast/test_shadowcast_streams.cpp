// Where shadowcast's numbers come from: the standalone host's generator behind
// "rng", "rand" and "randn" (the reference MT19937 and ziggurat sequences), the
// host paths of b_rand and randn, and the checked uniform of the thread streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "emx.h"
#include "mexhost.h"
#include "quaternion.h"
#include "random.h"
#include "sites.h"
#include "streams.h"

namespace {

// Seeding again with the same value restarts the host sequence, which lets the tests below draw
// the same numbers twice: once through the code under test and once through hostDraw.
void hostRng(double seed)
{
  mxArray *arg = mexhost_scalar(seed);
  ASSERT_EQ(mexhost_callBuiltin("rng", 0, nullptr, 1, &arg), 0);
  mxDestroyArray(arg);
}

// Asks the builtin for an n-by-1 result and copies the values into a vector before the host arrays
// are destroyed, so the caller has nothing to release. The status check is an EXPECT because
// gtest's ASSERT macros only compile in functions returning void.
std::vector<double> hostDraw(const char *fn, int n)
{
  mxArray *args[2] = {mexhost_scalar(n), mexhost_scalar(1)};
  mxArray *out = nullptr;
  EXPECT_EQ(mexhost_callBuiltin(fn, 1, &out, 2, args), 0);
  std::vector<double> v = mexhost_values(out);
  mxDestroyArray(args[0]);
  mxDestroyArray(args[1]);
  mxDestroyArray(out);
  return v;
}

} // namespace

TEST(ShadowcastStandaloneGenerator, reproduces_the_reference_sequences_after_seeding)
{
  hostRng(5489);
  std::vector<double> u = hostDraw("rand", 1);
  ASSERT_EQ(u.size(), 1u);
  // EXPECT_EQ on doubles allows no tolerance, so a generator that differs only in the last bit
  // fails here.
  EXPECT_EQ(u[0], 0.8147236863931789);

  hostRng(0); // seed 0 is replaced by 5489
  std::vector<double> g = hostDraw("randn", 4);
  const double ref[4] = {0.5376671395461072, 1.8338850145950867, -2.258846861003652,
                         0.8621733203681259};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(g[static_cast<size_t>(k)], ref[k]) << k;
  }
}

TEST(ShadowcastStandaloneGenerator, refuses_what_it_does_not_know)
{
  mxArray *text = mexhost_char("shuffle");
  EXPECT_NE(mexhost_callBuiltin("rng", 0, nullptr, 1, &text), 0);
  mxDestroyArray(text);
  mxArray *neg = mexhost_scalar(-2);
  mxArray *out = nullptr;
  EXPECT_NE(mexhost_callBuiltin("rand", 1, &out, 1, &neg), 0);
  mxDestroyArray(neg);
  EXPECT_NE(mexhost_callBuiltin("no_such_function", 0, nullptr, 0, nullptr), 0);
}

// (rng itself, which hands the host a seed array, is driven through the module:
// outside a call the standalone host would not release that array.)
TEST(ShadowcastHostDraws, randn_randrot_and_b_rand_draw_from_the_host_generator_outside_a_region)
{
  emlrtStack st = {nullptr, nullptr, nullptr};
  hostRng(42);
  double g[4];
  randn(&st, g);
  // Seeded again because randn has already advanced the generator; without this, ref would hold
  // later deviates than g.
  hostRng(42);
  std::vector<double> ref = hostDraw("randn", 4);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(g[k], ref[static_cast<size_t>(k)]);
  }

  // randrot: the same four deviates, divided by their norm.
  hostRng(42);
  double q[4];
  randrot(&st, q);
  // ref still holds the deviates of seed 42. The comparison is exact, so the order of this sum and
  // the division by the root both matter: another grouping, or multiplying by a reciprocal, could
  // round differently.
  double s = ((ref[0] * ref[0] + ref[1] * ref[1]) + ref[2] * ref[2]) + ref[3] * ref[3];
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(q[k], ref[static_cast<size_t>(k)] / std::sqrt(s));
  }

  emxArray_real_T *u = nullptr;
  shadowcast_emxInit_real_T(&st, &u, 2, &q_emlrtRTEI);
  hostRng(7);
  // A count of 3.9 gives a 3-by-1 array, so three reference draws cover all of it.
  b_rand(&st, 3.9, u);
  ASSERT_EQ(u->size[0], 3) << "the count is truncated";
  ASSERT_EQ(u->size[1], 1);
  hostRng(7);
  std::vector<double> ur = hostDraw("rand", 3);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(u->data[k], ur[static_cast<size_t>(k)]);
  }
  shadowcast_emxFree_real_T(&st, &u);
  EXPECT_EQ(u, nullptr);
}

TEST(ShadowcastThreadStream, uniform_draws_in_place_from_the_state_given)
{
  uint32_T state[SUPPORT_MT_WORDS];
  support_mtSeed(state, 5489U);
  // The same value that "rand" gives after hostRng(5489), so the thread stream and the host
  // generator agree for this seed.
  EXPECT_EQ(genrandu(nullptr, state), 0.8147236863931789);
  EXPECT_EQ(state[624], 2U) << "two words used, in the state itself";
}

TEST(ShadowcastThreadStream, invalid_state_is_refused_instead_of_drawing_zeros_for_ever)
{
  uint32_T state[SUPPORT_MT_WORDS];
  std::memset(state, 0, sizeof state);
  // Must follow the memset, which clears this word too. The position is then the only nonzero word
  // of the state.
  state[624] = 624U;
  // Drops any error left pending earlier, so that the identifier read below comes from this draw.
  emlrtClearPendingError();
  bool raised = false;
  try {
    genrandu(nullptr, state);
  } catch (const emlrtRunTimeUnwind &) {
    raised = true;
  }
  ASSERT_TRUE(raised);
  EXPECT_STREQ(emlrtPendingErrorId(), "Coder:MATLAB:rand_invalidTwisterState");
  EXPECT_NE(std::string(emlrtPendingErrorMessage()).find("genrandu, line 158"), std::string::npos);
  emlrtClearPendingError();
}

TEST(ShadowcastThreadStream, negative_or_nan_counts_fail_the_check_of_their_generator)
{
  // NaN needs its own case: it compares false with everything, so a check written as n < 0 would
  // let it pass. Both counts must give the same identifier and site.
  struct Case {
    double n;
    const char *site;
  } cases[] = {{-1.0, "rand, line 100, column 34"}, {NAN, "rand, line 100, column 34"}};
  for (const Case &c : cases) {
    emlrtStack st = {nullptr, nullptr, nullptr};
    // Declared outside the try block so that the pointer can still be inspected after the unwind.
    // Each case starts with a fresh stack and array.
    emxArray_real_T *u = nullptr;
    shadowcast_emxInit_real_T(&st, &u, 2, &q_emlrtRTEI);
    emlrtClearPendingError();
    bool raised = false;
    try {
      b_rand(&st, c.n, u);
    } catch (const emlrtRunTimeUnwind &) {
      raised = true; // the unwind has freed u
    }
    ASSERT_TRUE(raised);
    EXPECT_EQ(u, nullptr) << "the record was released by the unwind";
    EXPECT_STREQ(emlrtPendingErrorId(), "EMLRT:runTime:NegativeValue");
    EXPECT_NE(std::string(emlrtPendingErrorMessage()).find(c.site), std::string::npos);
    emlrtClearPendingError();
  }
}
