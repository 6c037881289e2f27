/* The many-charge kernel's field sums in support's block passes against its
 * element-by-element loops, on the machine the test runs on: whole trajectories
 * (result, counts, the shot record) bit for bit in every width the processor
 * has, for ions around the lane and block boundaries; single evaluations with
 * special values (a site on the point, NaN of either sign, infinities, signed
 * zeros, underflow and overflow of the squared distance) in the first, a middle
 * and the last lane, the second block and the one-lane tail, NaN bits included;
 * and a column of ones that is not one, which the passes must not take. */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "kernel_fixtures.h"

using namespace dfix;

namespace {

/* Restores the default (the widest pass) when a test ends, also on failure. */
struct LanesGuard {
  ~LanesGuard() { orbitdrift_setSiteLanes(0); }
};

bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

/* The widths this processor has, besides the plain loops (1). */
std::vector<int32_T> widths()
{
  std::vector<int32_T> w;
  for (int32_T lanes : {2, 4, 8}) {
    if (orbitdrift_setSiteLanes(lanes)) {
      w.push_back(lanes);
    }
  }
  orbitdrift_setSiteLanes(0);
  return w;
}

/* n atoms in a ball of about 15 cubic angstrom per atom, each a charge site of
 * either sign (adding up to +1), every ninth strongly charged and listed. */
Ion chargedBall(int n, uint32_T seed)
{
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, seed);
  Ion ion;
  const double R = 1.53 * cbrt((double)n);
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    Vec3 p;
    do {
      for (int j = 0; j < 3; j++) {
        p[j] = (2.0 * genrandu(st) - 1.0) * R;
      }
    } while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > R * R);
    ion.atoms.push_back(p);
    ion.radii.push_back(1.7 + 1.8);
    ion.sites.push_back({{p[0] * 1e-10, p[1] * 1e-10, p[2] * 1e-10}});
    double q = 0.6 * (genrandu(st) - 0.5);
    if (i % 9 == 4) {
      q = i % 2 ? 1.8 : -2.0;
      ion.highQList.push_back(i + 1.0);
    }
    ion.q.push_back(q);
    sum += q;
  }
  for (double &q : ion.q) {
    q += (1.0 - sum) / n;
  }
  ion.highQFlag = 1.0;
  const double edge = (R + 3.5 + 6.0) * 1e-10;
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * edge;
  }
  ion.random_C = 1.0;
  ion.a = 0.9;
  ion.v_c2 = 1.3293 * kVct;
  ion.multiplier = 30.0;
  return ion;
}

void expectSameTrajectory(const Traj &a, const Traj &b)
{
  for (int k = 0; k < 3; k++) {
    EXPECT_TRUE(sameBits(a.result[k], b.result[k])) << "result " << k;
    EXPECT_TRUE(sameBits(a.shot.entry[k], b.shot.entry[k])) << "entry " << k;
    EXPECT_TRUE(sameBits(a.shot.dir[k], b.shot.dir[k])) << "dir " << k;
  }
  EXPECT_EQ(a.outcome.flights, b.outcome.flights);
  EXPECT_EQ(a.outcome.steps, b.outcome.steps);
  EXPECT_EQ(a.outcome.evaluations, b.outcome.evaluations);
  EXPECT_EQ(a.outcome.contacts, b.outcome.contacts);
  EXPECT_EQ(a.outcome.left, b.outcome.left);
}

/* The acceleration and the field at p, in the width selected now. */
struct Evaluation {
  double a[3], E[3];
};

Evaluation evaluate(const orbitdrift_KernelInputs *in, const double p[3])
{
  std::vector<double> buf(orbitdrift_siteScratchLength(in->nSites));
  orbitdrift_KernelScratch scratch = {nullptr, 0, buf.data(), buf.size()};
  Evaluation e;
  orbitdrift_manyChargeAcceleration(in, p, &scratch, e.a, e.E);
  return e;
}

double withSign(double nan, bool negative)
{
  uint64_t u;
  memcpy(&u, &nan, sizeof u);
  u = negative ? (u | 0x8000000000000000ULL) : (u & ~0x8000000000000000ULL);
  memcpy(&nan, &u, sizeof u);
  return nan;
}

} // namespace

TEST(orbitdrift_site_passes, trajectories_equal_the_element_by_element_loops_bit_for_bit_in_every_width)
{
  LanesGuard guard;
  const std::vector<int32_T> lanes = widths();
  printf("widths compared with the loops:");
  for (int32_T w : lanes) {
    printf(" %d", (int)w);
  }
  printf("\n");
  ASSERT_FALSE(lanes.empty()) << "SSE2 is part of x86-64";
  /* Sizes around the lanes (2, 4, 8) and the blocks (32 sites), above ten. */
  const int sizes[] = {11, 12, 13, 15, 17, 31, 32, 33, 63, 64, 65, 127, 129, 200};
  int deflected = 0, contacts = 0;
  for (int n : sizes) {
    Ion ion = chargedBall(n, 300u + n);
    const orbitdrift_KernelInputs *in = ion.build();
    const double R = 1.53 * cbrt((double)n) + 3.5;
    for (int s = 0; s < 4; s++) {
      SCOPED_TRACE(testing::Message() << n << " sites, shot " << s);
      uint32_T st[SUPPORT_MT_WORDS];
      support_mtSeed(st, 40u + s);
      const Vec3 entry = {{in->domainBounds[0] * 1e10, (2.0 * genrandu(st) - 1.0) * R,
                           (2.0 * genrandu(st) - 1.0) * R}};
      const orbitdrift_Shot shot = shotAt(entry, {{1.0, 0.05 * s, -0.03 * s}}, 0.5 + 0.4 * s);
      Runner run;
      ASSERT_TRUE(orbitdrift_setSiteLanes(1));
      uint32_T plainState[SUPPORT_MT_WORDS];
      support_mtSeed(plainState, 900u + s);
      const Traj plain = run.run(kManyCharge, in, shot, plainState);
      contacts += plain.outcome.contacts;
      if (plain.outcome.left && fabs(plain.result[1]) + fabs(plain.result[2]) > 0.0) {
        deflected++;
      }
      for (int32_T w : lanes) {
        SCOPED_TRACE(testing::Message() << w << " lanes");
        ASSERT_TRUE(orbitdrift_setSiteLanes(w));
        uint32_T state[SUPPORT_MT_WORDS];
        support_mtSeed(state, 900u + s);
        expectSameTrajectory(plain, run.run(kManyCharge, in, shot, state));
        EXPECT_EQ(memcmp(state, plainState, sizeof state), 0) << "the same draws";
      }
    }
  }
  EXPECT_GT(deflected, 0) << "the shots must cross the field";
  EXPECT_GT(contacts, 0) << "and touch atoms";
}

TEST(orbitdrift_site_passes, special_values_in_any_lane_give_the_loops_bits_nan_signs_included)
{
  /* 67 sites: a tail after the last whole vector for every width, and three
   * blocks. One site at a time takes a special value, at the first, a middle and
   * the last lane of a vector, at the ends of the blocks and in the tail. */
  LanesGuard guard;
  const std::vector<int32_T> lanes = widths();
  Ion base = chargedBall(67, 5u);
  const double nan = NAN, inf = INFINITY;
  const double p0[3] = {4e-10, -3e-10, 2.5e-10};
  struct Special {
    const char *what;
    double x, y, z; /* the site (m) */
    double q;
    bool keepX, keepY, keepZ, keepQ; /* leave that value as the ion has it */
  };
  const Special specials[] = {
      {"site on the point: 1/0", p0[0], p0[1], p0[2], 0.0, false, false, false, true},
      {"site on the point, no charge: inf * 0", p0[0], p0[1], p0[2], 0.0, false, false, false,
       false},
      {"NaN coordinate", withSign(nan, false), 0, 0, 0, false, true, true, true},
      {"NaN coordinate of the other sign", 0, withSign(nan, true), 0, 0, true, false, true, true},
      {"NaNs of both signs", withSign(nan, true), withSign(nan, false), 0, 0, false, false, true,
       true},
      {"infinite coordinate: inf * 0", inf, 0, 0, 0, false, true, true, true},
      {"infinities of both signs", inf, -inf, 0, 0, false, false, true, true},
      {"NaN charge", 0, 0, 0, withSign(nan, false), true, true, true, false},
      {"NaN charge of the other sign", 0, 0, 0, withSign(nan, true), true, true, true, false},
      {"infinite charge", 0, 0, 0, -inf, true, true, true, false},
      {"squared distance underflows to 0", p0[0] + 1e-170, p0[1], p0[2], 0, false, false, false,
       true},
      {"squared distance overflows", 1e200, 0, 0, 0, false, true, true, true},
  };
  const int positions[] = {0, 3, 5, 7, 31, 32, 33, 63, 64, 65, 66};
  int nanResults = 0;
  for (const Special &sp : specials) {
    for (int at : positions) {
      SCOPED_TRACE(testing::Message() << sp.what << " at site " << at);
      Ion ion = base;
      if (!sp.keepX) {
        ion.sites[at][0] = sp.x;
      }
      if (!sp.keepY) {
        ion.sites[at][1] = sp.y;
      }
      if (!sp.keepZ) {
        ion.sites[at][2] = sp.z;
      }
      if (!sp.keepQ) {
        ion.q[at] = sp.q;
      }
      const orbitdrift_KernelInputs *in = ion.build();
      ASSERT_TRUE(orbitdrift_setSiteLanes(1));
      const Evaluation plain = evaluate(in, p0);
      nanResults += isnan(plain.a[0]) ? 1 : 0;
      for (int32_T w : lanes) {
        ASSERT_TRUE(orbitdrift_setSiteLanes(w));
        const Evaluation e = evaluate(in, p0);
        for (int k = 0; k < 3; k++) {
          EXPECT_TRUE(sameBits(e.a[k], plain.a[k]))
              << w << " lanes, a[" << k << "] " << e.a[k] << " vs " << plain.a[k];
          EXPECT_TRUE(sameBits(e.E[k], plain.E[k]))
              << w << " lanes, E[" << k << "] " << e.E[k] << " vs " << plain.E[k];
        }
      }
    }
  }
  EXPECT_GT(nanResults, 0) << "some cases must reach a NaN";

  /* The point itself special, and every charge a signed zero (the sums of
   * zeros keep their signs as the loops give them). */
  struct Point {
    const char *what;
    double p[3];
    double q; /* NaN: the ion's own charges */
  };
  const Point points[] = {
      {"NaN position", {withSign(nan, false), p0[1], p0[2]}, nan},
      {"NaN position of the other sign", {p0[0], withSign(nan, true), p0[2]}, nan},
      {"infinite position", {inf, p0[1], p0[2]}, nan},
      {"every charge +0.0", {p0[0], p0[1], p0[2]}, 0.0},
      {"every charge -0.0", {p0[0], p0[1], p0[2]}, -0.0},
      {"on the first site, every charge -0.0", {base.sites[0][0], base.sites[0][1], base.sites[0][2]}, -0.0},
  };
  for (const Point &pt : points) {
    SCOPED_TRACE(pt.what);
    Ion ion = base;
    if (!isnan(pt.q)) {
      ion.q.assign(ion.q.size(), pt.q);
    }
    const orbitdrift_KernelInputs *in = ion.build();
    ASSERT_TRUE(orbitdrift_setSiteLanes(1));
    const Evaluation plain = evaluate(in, pt.p);
    for (int32_T w : lanes) {
      ASSERT_TRUE(orbitdrift_setSiteLanes(w));
      const Evaluation e = evaluate(in, pt.p);
      for (int k = 0; k < 3; k++) {
        EXPECT_TRUE(sameBits(e.a[k], plain.a[k])) << w << " lanes, a[" << k << "]";
        EXPECT_TRUE(sameBits(e.E[k], plain.E[k])) << w << " lanes, E[" << k << "]";
      }
    }
  }
}

TEST(orbitdrift_site_passes, a_column_of_ones_that_is_not_one_multiplies_the_position)
{
  /* With every multiplier 2.0 the offsets are s - 2p, which the passes do not
   * form: the loops take over, and the acceleration at p is bit for bit the one
   * at 2p with a column of exact ones. */
  LanesGuard guard;
  Ion ion = chargedBall(40, 77u);
  const orbitdrift_KernelInputs *in = ion.build();
  const double p[3] = {3e-10, -2e-10, 4e-10}, p2[3] = {6e-10, -4e-10, 8e-10};
  const Evaluation ones = evaluate(in, p2);
  std::vector<double> twos(ion.sites.size(), 2.0);
  orbitdrift_KernelInputs doubled = *in;
  doubled.onesSites = twos.data();
  const Evaluation e = evaluate(&doubled, p);
  const Evaluation atP = evaluate(in, p);
  for (int k = 0; k < 3; k++) {
    EXPECT_TRUE(sameBits(e.a[k], ones.a[k])) << k;
    EXPECT_TRUE(sameBits(e.E[k], ones.E[k])) << k;
    EXPECT_NE(e.a[k], atP.a[k]) << "the multiplier must matter here";
  }
}
