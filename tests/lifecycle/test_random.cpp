// The twister core against its reference outputs, rng's seed conversion, and the
// streams a module holds after its first call.
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>
#include <string.h>

#include "mexhost.h"
#include "random.h"

TEST(Twister, reference_outputs_after_seed_5489)
{
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, 5489U);
  EXPECT_EQ(support_mtNext(st), 3499211612U);
  EXPECT_EQ(support_mtNext(st), 581869302U);
  support_mtSeed(st, 5489U);
  EXPECT_EQ(genrandu(st), 0.8147236863931789);
  /* Across the regeneration of the 624-word block: the 10000th output of the
   * reference generator seeded with 5489. */
  support_mtSeed(st, 5489U);
  uint32_T y = 0;
  for (int i = 0; i < 10000; i++) {
    y = support_mtNext(st);
  }
  EXPECT_EQ(y, 4123659995U);
}

TEST(Twister, zero_draw_is_drawn_again_from_the_next_two_words)
{
  /* The draw is 0 only when both words have their used high bits clear (one in
   * 2^53), which no run of draws meets. Tempering maps 0 to 0, so two zero state
   * words in front of the index give exactly that draw: it must be replaced by
   * the draw of the two words after them. */
  uint32_T st[SUPPORT_MT_WORDS], ref[SUPPORT_MT_WORDS];
  support_mtSeed(st, 1U);
  support_mtNext(st); /* the block is generated; the index now runs inside it */
  st[624] = 10U;
  st[10] = 0U;
  st[11] = 0U;
  memcpy(ref, st, sizeof st);
  ref[624] = 12U;
  const double next = genrandu(ref);
  ASSERT_GT(next, 0.0);
  EXPECT_EQ(genrandu(st), next);
  EXPECT_EQ(st[624], 14U) << "four words consumed";
}

TEST(Twister, rng_seed_conversion)
{
  struct Case {
    double seed;
    uint32_T expected;
  } cases[] = {{0.0, 5489U},         {-3.0, 5489U},        {NAN, 5489U},
               {0.5, 5489U},         {1e10, 4294967295U},  {INFINITY, 4294967295U},
               {-INFINITY, 5489U},   {42.9, 42U},          {7.8, 7U},
               {4294967295.5, 4294967295U}};
  for (const Case &c : cases) {
    EXPECT_EQ(support_rngSeed(c.seed), c.expected) << "seed " << c.seed;
  }
}

TEST(Twister, thread_without_setup_is_seeded_not_zero)
{
  /* This test process never ran the set-up: the first draw must still come from
   * a seeded stream (5489 outside a region), not from an all-zero state. */
  EXPECT_EQ(c_rand(), 0.8147236863931789);
}

namespace {

struct Probe {
  mexhost_Module *m;
  Probe()
  {
    std::string err;
    m = mexhost_load(MEX_DIR "/probe_mex.mex", &err);
    EXPECT_NE(m, nullptr) << err;
  }
  ~Probe() { mexhost_unload(m); }
  std::vector<double> call(double mode, double n, std::vector<double> v = {})
  {
    mxArray *a = mexhost_scalar(mode), *b = mexhost_scalar(n);
    mxArray *c = mexhost_matrix(static_cast<mwSize>(v.size()), 1, v.data());
    mexhost_Result r = mexhost_call(m, 1, {a, b, c});
    mxDestroyArray(a);
    mxDestroyArray(b);
    mxDestroyArray(c);
    EXPECT_TRUE(r.ok) << r.id << " " << r.message;
    std::vector<double> out = r.ok ? mexhost_values(r.outputs[0]) : std::vector<double>();
    if (r.ok) {
      mxDestroyArray(r.outputs[0]);
    }
    return out;
  }
};

double nthDraw(uint32_T seed, int n)
{
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, seed);
  double r = 0;
  for (int i = 0; i < n; i++) {
    r = genrandu(st);
  }
  return r;
}

} // namespace

TEST(Streams, serial_loop_and_thread_streams_after_first_call)
{
  if (omp_get_num_procs() < 4) {
    GTEST_SKIP() << "needs a team of 4 threads";
  }
  omp_set_num_threads(4);
  Probe p;
  EXPECT_EQ(p.call(4, 0)[0], nthDraw(5489U, 1)) << "serial stream starts at 5489";
  EXPECT_EQ(p.call(4, 0)[0], nthDraw(5489U, 2)) << "and continues across calls";
  /* 8 iterations on 4 threads: thread k runs iterations 2k, 2k+1 and draws
   * from the stream seeded k + 1 (thread 0 from the loop copy seeded 1). */
  std::vector<double> d = p.call(5, 8);
  ASSERT_EQ(d.size(), 8u);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(d[2 * k], nthDraw(static_cast<uint32_T>(k + 1), 1)) << "thread " << k;
    EXPECT_EQ(d[2 * k + 1], nthDraw(static_cast<uint32_T>(k + 1), 2)) << "thread " << k;
  }
  std::vector<double> again = p.call(5, 4);
  EXPECT_EQ(again[0], nthDraw(1U, 3)) << "loop streams continue from call to call";
  EXPECT_EQ(p.call(4, 0)[0], nthDraw(5489U, 3)) << "serial stream untouched by the loops";
  EXPECT_EQ(p.call(4, 0, {42.9})[0], nthDraw(42U, 1)) << "rng reseeds the serial stream";
}

TEST(Streams, start_again_after_unload)
{
  omp_set_num_threads(4);
  {
    Probe p;
    p.call(4, 0);
    p.call(5, 8);
  }
  Probe q;
  EXPECT_EQ(q.call(4, 0)[0], nthDraw(5489U, 1));
  EXPECT_EQ(q.call(5, 4)[0], nthDraw(1U, 1));
}

TEST(Streams, nested_fork_does_not_switch_streams)
{
  {
    omp_set_num_threads(1);
    Probe p;
    std::vector<double> d = p.call(8, 3);
    ASSERT_EQ(d.size(), 6u);
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(d[static_cast<size_t>(k)], nthDraw(1U, k + 1)) << "draw " << k << " stays on the loop stream";
    }
    EXPECT_EQ(p.call(4, 0)[0], nthDraw(5489U, 1)) << "serial stream untouched";
  }
  if (omp_get_num_procs() < 2) {
    GTEST_SKIP() << "needs a team of 2 threads";
  }
  omp_set_num_threads(2);
  Probe two;
  std::vector<double> d = two.call(8, 2);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0], nthDraw(1U, 1));
  EXPECT_EQ(d[1], nthDraw(1U, 2));
  EXPECT_EQ(d[2], nthDraw(2U, 1)) << "thread 1 keeps its own stream in the nested fork";
  EXPECT_EQ(d[3], nthDraw(2U, 2));
}
