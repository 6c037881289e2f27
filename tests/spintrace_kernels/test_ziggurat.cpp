// The ziggurat normal generator: its reference deviates, its tables against their
// construction, the paths of one draw (rectangle, tail) with the words they
// consume, and the shape of the distribution.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "ziggurat.h"

namespace {

/* Inverse of the MT19937 tempering: the state word whose output is y. */
uint32_T untemper(uint32_T y)
{
  y ^= y >> 18U;
  y ^= (y << 15U) & 0xEFC60000U;
  uint32_T x = y;
  for (int i = 0; i < 5; i++) {
    x = y ^ ((x << 7U) & 0x9D2C5680U);
  }
  y = x;
  x = y;
  for (int i = 0; i < 3; i++) {
    x = y ^ (x >> 11U);
  }
  return x;
}

/* A state whose next two outputs are u0, u1 (and then whatever the seeded words
 * hold), with the index word showing how many outputs were taken. */
void stateWithNextOutputs(uint32_T st[SUPPORT_MT_WORDS], uint32_T u0, uint32_T u1)
{
  support_mtSeed(st, 5489U);
  st[0] = untemper(u0);
  st[1] = untemper(u1);
  st[624] = 0U;
}

} // namespace

TEST(Ziggurat, untemper_helper_inverts_the_generator)
{
  uint32_T st[SUPPORT_MT_WORDS];
  stateWithNextOutputs(st, 0xDEADBEEFU, 0x12345678U);
  EXPECT_EQ(support_mtNext(st), 0xDEADBEEFU);
  EXPECT_EQ(support_mtNext(st), 0x12345678U);
}

TEST(Ziggurat, first_deviates_after_seed_5489_match_reference)
{
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, 5489U);
  const double expected[] = {0.5376671395461072, 1.8338850145950867, -2.258846861003652,
                             0.8621733203681259};
  for (double e : expected) {
    EXPECT_EQ(support_zigguratNormal(st), e);
  }
}

TEST(Ziggurat, tables_hold_the_published_rows_to_15_digits)
{
  const double *x = support_zigguratEdges();
  const double *f = support_zigguratDensities();
  struct Row {
    int i;
    const char *x, *f;
  } rows[] = {{0, "0", "1"},
              {1, "0.215241895984875", "0.977101701267673"},
              {2, "0.286174591792068", "0.959879091800108"},
              {128, "1.53534257144151", "0.307697412504292"},
              {254, "3.44927829856143", "0.00260907274610216"},
              {255, "3.65415288536101", "0.0012602859304986"},
              {256, "3.91075795952492", "0.000477467764609386"}};
  for (const Row &r : rows) {
    char got[40];
    snprintf(got, sizeof got, "%.15g", x[r.i]);
    EXPECT_STREQ(got, r.x) << "edge " << r.i;
    snprintf(got, sizeof got, "%.15g", f[r.i]);
    EXPECT_STREQ(got, r.f) << "density " << r.i;
  }
  EXPECT_EQ(x[255], 3.65415288536101) << "the tail starts exactly at r";
}

TEST(Ziggurat, tables_follow_their_construction)
{
  /* Every layer has the area V of the base layer: x(i) (f(x(i-1)) - f(x(i))) = V,
   * and f is the density at the edge. The stored 15-digit values must agree
   * with that to within 2e-13. */
  const double *x = support_zigguratEdges();
  const double *f = support_zigguratDensities();
  const double r = x[255];
  const double V = r * exp(-r * r / 2) + sqrt(M_PI / 2) * erfc(r / sqrt(2.0));
  EXPECT_NEAR(x[256], V / exp(-r * r / 2), 2e-13);
  for (int i = 255; i >= 2; i--) {
    const double prev = sqrt(-2.0 * log(V / x[i] + exp(-x[i] * x[i] / 2)));
    EXPECT_NEAR(x[i - 1], prev, 2e-13) << "edge " << i - 1;
  }
  for (int i = 0; i <= 256; i++) {
    EXPECT_NEAR(f[i], exp(-x[i] * x[i] / 2), 2e-13 * f[i] + 1e-15) << "density " << i;
    if (i > 0) {
      EXPECT_GT(x[i], x[i - 1]) << "edges increase at " << i;
    }
  }
}

TEST(Ziggurat, draw_inside_a_rectangle_takes_two_words)
{
  /* Layers 1, 128 and 255 (the base layer, which has the tail): a 53-bit value
   * near the middle of [-1, 1) lies inside the rectangle and is accepted at
   * once; the base layer does not go to its tail. (Layer 0 has no rectangle:
   * x(0) = 0, every draw there is a wedge.) */
  const double *x = support_zigguratEdges();
  const uint32_T layers[] = {1U, 128U, 255U};
  for (uint32_T layer : layers) {
    uint32_T st[SUPPORT_MT_WORDS];
    /* (2^28 * 2^24 + 256) * 2^-52 - 1 = 256 * 2^-52 */
    stateWithNextOutputs(st, 1U << 31U, (layer << 24U) | 0x100U);
    const double got = support_zigguratNormal(st);
    EXPECT_EQ(got, (256.0 * 2.220446049250313e-16) * x[layer + 1]) << "layer " << layer;
    EXPECT_EQ(st[624], 2U) << "layer " << layer;
  }
}

TEST(Ziggurat, base_layer_beyond_r_goes_to_the_tail_with_its_sign)
{
  /* Layer 255 with the value at -1 or just below +1: |x| = x(256) > r, so the
   * draw leaves through the tail, beyond r, with the sign of x, and takes at
   * least two uniforms (four more words). */
  const double r = support_zigguratEdges()[255];
  struct Case {
    uint32_T u0, u1;
    double sign;
  } cases[] = {{0U, 0xFF000000U, -1.0}, {0xFFFFFFFFU, 0xFFFFFFFFU, 1.0}};
  for (const Case &c : cases) {
    uint32_T st[SUPPORT_MT_WORDS];
    stateWithNextOutputs(st, c.u0, c.u1);
    const double got = support_zigguratNormal(st);
    EXPECT_GT(got * c.sign, r);
    EXPECT_GE(st[624], 6U);
    EXPECT_EQ(st[624] % 2U, 0U) << "words are taken in pairs";
  }
}

TEST(Ziggurat, fill_of_nothing_draws_nothing)
{
  uint32_T st[SUPPORT_MT_WORDS], before[SUPPORT_MT_WORDS];
  support_mtSeed(st, 99U);
  memcpy(before, st, sizeof st);
  double sink = 7.0;
  support_zigguratFill(st, &sink, 0);
  support_zigguratFill(st, &sink, -3);
  EXPECT_EQ(memcmp(st, before, sizeof st), 0);
  EXPECT_EQ(sink, 7.0);
}

TEST(Ziggurat, deviates_follow_the_standard_normal_law)
{
  /* 400000 deviates: moments, and the counts in bins of the normal law (the
   * wedges, the tail and the rectangles each cover part of the bins) within
   * five standard deviations of their binomial spread. */
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, 12345U);
  const int n = 400000;
  const double edges[] = {-INFINITY, -3.654, -3.0, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 3.0,
                          3.654, INFINITY};
  const int nb = sizeof edges / sizeof edges[0] - 1;
  int counts[16] = {0};
  double s1 = 0.0, s2 = 0.0;
  for (int k = 0; k < n; k++) {
    const double z = support_zigguratNormal(st);
    ASSERT_TRUE(isfinite(z));
    s1 += z;
    s2 += z * z;
    for (int b = 0; b < nb; b++) {
      if (z >= edges[b] && z < edges[b + 1]) {
        counts[b]++;
      }
    }
  }
  EXPECT_NEAR(s1 / n, 0.0, 5.0 / sqrt(n));
  EXPECT_NEAR(s2 / n, 1.0, 5.0 * sqrt(2.0 / n));
  auto Phi = [](double t) { return 0.5 * erfc(-t / sqrt(2.0)); };
  for (int b = 0; b < nb; b++) {
    const double p = Phi(edges[b + 1]) - Phi(edges[b]);
    const double mean = n * p, sd = sqrt(n * p * (1 - p));
    EXPECT_NEAR(counts[b], mean, 5.0 * sd + 1.0) << "bin " << edges[b] << " .. " << edges[b + 1];
  }
}
