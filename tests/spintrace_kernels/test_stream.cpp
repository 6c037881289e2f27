// spintrace's module stream: first-time seeding, the reseed rule applied on every
// call, the uniform and normal draws against reference values, and the shapes and
// consumption of b_rand and randn.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "arrays.h"
#include "stream.h"
#include "ziggurat.h"

namespace {

struct Emx {
  emxArray_real_T *a = nullptr;
  explicit Emx(int dims) { support_emxInit_real_T(nullptr, &a, dims, false); }
  ~Emx() { support_emxFree_real_T(&a); }
};

bool stateEquals(const uint32_T *a, const uint32_T *b)
{
  return memcmp(a, b, sizeof(uint32_T) * SUPPORT_MT_WORDS) == 0;
}

} // namespace

TEST(SpintraceStream, first_initialize_seeds_5489)
{
  c_eml_rand_mt19937ar_stateful_i();
  /* Reference uniforms of MT19937 seeded with 5489 (53-bit draw). */
  const double expected[] = {0.8147236863931789, 0.9057919370756192, 0.12698681629350606,
                             0.9133758561390194, 0.6323592462254095};
  for (double e : expected) {
    EXPECT_EQ(genrandu(), e);
  }
}

TEST(SpintraceStream, reseed_rule_maps_seed_input)
{
  struct Case {
    double i2;
    uint32_T seed;
  } cases[] = {{-3.0, 5489U}, {0.0, 5489U},          {0.5, 5489U},       {NAN, 5489U},
               {7.9, 7U},     {1e10, 4294967295U},   {-INFINITY, 5489U}, {INFINITY, 4294967295U},
               {5489.0, 5489U}, {4294967295.0, 4294967295U}};
  spintrace_reseed(1.0); /* a usable state, whichever test ran before */
  for (const Case &c : cases) {
    uint32_T ref[SUPPORT_MT_WORDS];
    support_mtSeed(ref, c.seed);
    genrandu(); /* move the stream away from any seeded state first */
    spintrace_reseed(c.i2);
    EXPECT_TRUE(stateEquals(spintrace_streamState(), ref)) << "i2 = " << c.i2;
  }
  spintrace_reseed(7.9);
  EXPECT_EQ(genrandu(), 0.07630828937395717);
  EXPECT_EQ(genrandu(), 0.7799187922401146);
}

TEST(SpintraceStream, every_reseed_restarts_the_same_sequence)
{
  /* A call reseeds from its seed input before drawing anything, so whatever an
   * earlier call consumed, the same seed replays the same uniforms and normals. */
  const real_T sz[3] = {4.0, 3.0, 1.0};
  std::vector<double> first;
  for (int call = 0; call < 3; call++) {
    spintrace_reseed(2024.0);
    std::vector<double> got;
    Emx u(1), z(2);
    for (int k = 0; k < 3; k++) {
      got.push_back(genrandu());
    }
    b_rand(5.0, u.a);
    randn(sz, z.a);
    got.insert(got.end(), u.a->data, u.a->data + 5);
    got.insert(got.end(), z.a->data, z.a->data + 12);
    if (call == 0) {
      first = got;
    } else {
      EXPECT_EQ(got, first) << "call " << call;
    }
    for (int k = 0; k < 1000 * call; k++) {
      genrandu(); /* an earlier call drew an arbitrary amount */
    }
  }
}

TEST(SpintraceStream, randn_gives_reference_deviates_after_seed_5489)
{
  spintrace_reseed(5489.0);
  Emx z(2);
  const real_T sz[3] = {4.0, 1.0, 1.0};
  randn(sz, z.a);
  ASSERT_EQ(z.a->size[0], 4);
  ASSERT_EQ(z.a->size[1], 1);
  EXPECT_EQ(z.a->data[0], 0.5376671395461072);
  EXPECT_EQ(z.a->data[1], 1.8338850145950867);
  EXPECT_EQ(z.a->data[2], -2.258846861003652);
  EXPECT_EQ(z.a->data[3], 0.8621733203681259);
}

TEST(SpintraceStream, counts_are_truncated_and_empty_draws_consume_nothing)
{
  struct Case {
    double n;
    int32_T rows;
  } cases[] = {{0.0, 0}, {2.7, 2}, {1.0, 1}, {-4.0, 0}, {NAN, 0}, {0.9, 0}};
  for (const Case &c : cases) {
    /* b_rand: trunc(n) x 1, the next uniforms of the stream in order. */
    spintrace_reseed(31.0);
    uint32_T ref[SUPPORT_MT_WORDS];
    memcpy(ref, spintrace_streamState(), sizeof ref);
    Emx u(2);
    b_rand(c.n, u.a);
    EXPECT_EQ(u.a->size[0], c.rows) << "n = " << c.n;
    EXPECT_EQ(u.a->size[1], 1);
    for (int k = 0; k < c.rows; k++) {
      EXPECT_EQ(u.a->data[k], genrandu(ref)) << "n = " << c.n << " element " << k;
    }
    EXPECT_TRUE(stateEquals(spintrace_streamState(), ref)) << "n = " << c.n;

    /* randn(4, n, 1): 4 x trunc(n), 4 trunc(n) deviates in column-major order. */
    Emx z(3);
    const real_T sz[3] = {4.0, c.n, 1.0};
    randn(sz, z.a);
    EXPECT_EQ(z.a->size[0], 4);
    EXPECT_EQ(z.a->size[1], c.rows);
    EXPECT_EQ(z.a->size[2], 1);
    for (int k = 0; k < 4 * c.rows; k++) {
      EXPECT_EQ(z.a->data[k], support_zigguratNormal(ref)) << "n = " << c.n;
    }
    EXPECT_TRUE(stateEquals(spintrace_streamState(), ref)) << "n = " << c.n;
  }
}

TEST(SpintraceStream, b_rand_on_one_dimension_and_reuse_of_a_grown_record)
{
  spintrace_reseed(3.0);
  Emx u(1);
  b_rand(40.0, u.a);
  ASSERT_EQ(u.a->size[0], 40);
  b_rand(3.0, u.a); /* shrinking keeps the block, refills the first three */
  ASSERT_EQ(u.a->size[0], 3);
  uint32_T ref[SUPPORT_MT_WORDS];
  support_mtSeed(ref, 3U);
  for (int k = 0; k < 40; k++) {
    genrandu(ref);
  }
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(u.a->data[k], genrandu(ref));
  }
}
