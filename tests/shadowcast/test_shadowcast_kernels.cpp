// The arithmetic of the projected-area estimate, on plain buffers: rotation by a
// quaternion, the sampling box, the hit test and the blocked mean.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <vector>

#include "area.h"
#include "quaternion.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The scans take a pointer to a break flag; zero lets them run to the end, and a flag of 1 makes
// them return -1.
const volatile uint8_T kNoBreak = 0;

struct Point {
  double x, y, z;
};

// Sends a single point through the array interface as a run of length 1. The point is passed by
// value, so the addresses handed over belong to a local copy.
Point rotate(const double q[4], Point p)
{
  double rx, ry, rz;
  quaternionBase_rotatepoint(nullptr, q, &p.x, &p.y, &p.z, 1, &rx, &ry, &rz);
  return {rx, ry, rz};
}

// The rotation matrix of a unit quaternion, written independently of the
// Hamilton products.
Point byMatrix(const double qin[4], Point p)
{
  // Dividing by the length first lets callers pass quaternions of any non-zero length. For {0, 0,
  // 0, 1} the matrix becomes diag(-1, -1, 1), which takes (1.5, -2, 3) to (-1.5, 2, 3).
  double n = std::sqrt(qin[0] * qin[0] + qin[1] * qin[1] + qin[2] * qin[2] + qin[3] * qin[3]);
  double a = qin[0] / n, b = qin[1] / n, c = qin[2] / n, d = qin[3] / n;
  double m[3][3] = {{a * a + b * b - c * c - d * d, 2 * (b * c - a * d), 2 * (b * d + a * c)},
                    {2 * (b * c + a * d), a * a - b * b + c * c - d * d, 2 * (c * d - a * b)},
                    {2 * (b * d - a * c), 2 * (c * d + a * b), a * a - b * b - c * c + d * d}};
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}

} // namespace

TEST(ShadowcastRotation, turns_points_as_the_named_quaternions_say)
{
  // This is both the sine and the cosine of 45 degrees. A quaternion holds half the turning angle
  // with the scalar part first, so {s, 0, 0, s} is a quarter turn about z.
  const double s = std::sqrt(0.5);
  struct Case {
    double q[4];
    Point in, out;
    const char *why;
  } cases[] = {
      {{1, 0, 0, 0}, {1.5, -2, 3}, {1.5, -2, 3}, "identity"},
      {{2, 0, 0, 0}, {1.5, -2, 3}, {1.5, -2, 3}, "normalised before use"},
      {{0, 0, 0, 1}, {1.5, -2, 3}, {-1.5, 2, 3}, "half turn about z"},
      {{s, 0, 0, s}, {1, 0, 0}, {0, 1, 0}, "quarter turn about z is counter-clockwise"},
      {{s, s, 0, 0}, {0, 1, 0}, {0, 0, 1}, "quarter turn about x takes y to z"},
      {{s, 0, s, 0}, {0, 0, 1}, {1, 0, 0}, "quarter turn about y takes z to x"},
  };
  for (const Case &c : cases) {
    Point r = rotate(c.q, c.in);
    // A small tolerance is needed because the rounded root does not square to exactly one half.
    EXPECT_NEAR(r.x, c.out.x, 1e-15) << c.why;
    EXPECT_NEAR(r.y, c.out.y, 1e-15) << c.why;
    EXPECT_NEAR(r.z, c.out.z, 1e-15) << c.why;
  }
}

TEST(ShadowcastRotation, identity_returns_the_points_exactly)
{
  const double q[4] = {1, 0, 0, 0};
  Point p = {0.1, -7.25e-3, 3.3333333333333335};
  Point r = rotate(q, p);
  // Exact equality is meant: turning by the identity must not cost even a last-place rounding.
  EXPECT_EQ(r.x, p.x);
  EXPECT_EQ(r.y, p.y);
  EXPECT_EQ(r.z, p.z);
}

TEST(ShadowcastRotation, agrees_with_the_rotation_matrix_and_keeps_lengths)
{
  // None of these has unit length, so the agreement also depends on the rotation normalising its
  // quaternion.
  const double qs[][4] = {{0.3, -1.2, 0.5, 2.0}, {-0.9, 0.1, -0.4, 0.2}, {1e-3, 5, -3, 0.25}};
  const Point ps[] = {{1, 2, 3}, {-4.5, 0.25, 7}, {0, 0, -2}};
  for (const auto &q : qs) {
    for (const Point &p : ps) {
      Point r = rotate(q, p);
      Point m = byMatrix(q, p);
      EXPECT_NEAR(r.x, m.x, 1e-13);
      EXPECT_NEAR(r.y, m.y, 1e-13);
      EXPECT_NEAR(r.z, m.z, 1e-13);
      double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), len, 1e-13);
    }
  }
}

TEST(ShadowcastRotation, zero_quaternion_gives_nan_points_without_error)
{
  double q[4] = {0, 0, 0, 0};
  // The length is zero, so each part becomes 0 / 0. The rotation below is therefore given NaN
  // parts and shows that they carry through to the point.
  quaternionBase_normalize(nullptr, q);
  for (double v : q) {
    EXPECT_TRUE(std::isnan(v));
  }
  Point r = rotate(q, {1, 2, 3});
  EXPECT_TRUE(std::isnan(r.x) && std::isnan(r.y) && std::isnan(r.z));
}

TEST(ShadowcastRotation, no_points_writes_nothing)
{
  const double q[4] = {1, 2, 3, 4};
  double sentinel = 42.0;
  // With a count of 0 the null inputs must not be read. One variable stands in for all three
  // outputs, so a write through any of them changes it.
  quaternionBase_rotatepoint(nullptr, q, nullptr, nullptr, nullptr, 0, &sentinel, &sentinel,
                             &sentinel);
  EXPECT_EQ(sentinel, 42.0);
}

TEST(ShadowcastRotation, every_vector_width_gives_the_bits_of_the_point_by_point_loop)
{
  /* Points of every size and sign, the special values among them, in runs whose
   * lengths leave every possible tail of a vector; quaternions with zero,
   * negative-zero, large and NaN parts as well as random unit ones. */
  const double inf = std::numeric_limits<double>::infinity();
  // Signed zeros, subnormals, values near overflow, infinities and NaN are where a reordered or
  // fused operation would most easily change bits.
  std::vector<double> specials = {0.0, -0.0, 1.0, -1.0, 1e-310, -4.9e-324, 1e300, -1e300,
                                  inf, -inf, kNaN, 3.5e-10, -2.25e-9, 0.1, 7.0};
  uint64_t seed = 0x243F6A8885A308D3ULL;
  auto next = [&seed]() {
    // Unsigned arithmetic wraps modulo 2^64, so the sequence is the same on every run. The shift
    // keeps the top 53 bits, scaling by 2^-53 gives [0, 1), and the last step stretches that to
    // [-1, 1).
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(seed >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
  };
  const int n = 1000;
  std::vector<double> x(n), y(n), z(n);
  for (int k = 0; k < n; k++) {
    // The first 60 points walk the 15 special values at different strides for x, y and z, so
    // varied combinations meet in one point; the rest are ordinary small coordinates.
    x[k] = k < 60 ? specials[k % specials.size()] : next() * 3e-9;
    y[k] = k < 60 ? specials[(k / 4) % specials.size()] : next() * 3e-9;
    z[k] = k < 60 ? specials[(k * 7) % specials.size()] : next() * 3e-9;
  }
  std::vector<std::vector<double>> quats = {{1.0, 0.0, 0.0, 0.0},   {0.0, -0.0, 0.0, 1.0},
                                            {-0.5, 0.5, -0.5, 0.5}, {0.6, -0.0, 0.8, 0.0},
                                            {1e200, 1.0, 0.0, 0.0}, {0.5, kNaN, 0.5, 0.5}};
  for (int k = 0; k < 20; k++) {
    double q[4] = {next(), next(), next(), next()};
    quaternionBase_normalize(nullptr, q);
    quats.push_back({q[0], q[1], q[2], q[3]});
  }
  int widths = 0;
  for (int32_T lanes : {2, 4, 8}) {
    shadowcast_RotateKernel kernel = shadowcast_rotateKernelOfWidth(lanes);
    if (kernel == nullptr) {
      // Unavailable widths are passed over, and the count of those tested is checked at the end so
      // that the test cannot pass without comparing anything.
      continue; /* this processor lacks the width */
    }
    widths++;
    for (const std::vector<double> &q : quats) {
      // The lengths leave different remainders: 15 is one group of eight plus 7, 17 is two groups
      // plus 1, and 1, 2 and 3 are shorter than a full group of four or eight.
      for (int len : {1, 2, 3, 5, 7, 8, 9, 15, 17, 31, 33, 1000}) {
        for (bool withZ : {false, true}) {
          // The fill value makes an element the kernel failed to write stand out. It also stays in
          // rz when a null is passed for z, which is the case where only x and y are wanted.
          std::vector<double> rx(len, -7.0), ry(len, -7.0), rz(len, -7.0);
          kernel(q.data(), x.data(), y.data(), z.data(), len, rx.data(), ry.data(),
                 withZ ? rz.data() : nullptr);
          std::vector<double> px(len), py(len), pz(len);
          shadowcast_rotatePlain(q.data(), x.data(), y.data(), z.data(), len, px.data(),
                                 py.data(), pz.data());
          for (int k = 0; k < len; k++) {
            const double r[3] = {px[k], py[k], pz[k]};
            // Bytes are compared because == would treat +0 and -0 as equal and would reject two
            // identical NaN results.
            ASSERT_EQ(memcmp(&rx[k], &r[0], 8), 0) << lanes << " lanes, point " << k;
            ASSERT_EQ(memcmp(&ry[k], &r[1], 8), 0) << lanes << " lanes, point " << k;
            if (withZ) {
              ASSERT_EQ(memcmp(&rz[k], &r[2], 8), 0) << lanes << " lanes, point " << k;
            } else {
              ASSERT_EQ(rz[k], -7.0);
            }
          }
        }
      }
    }
  }
  EXPECT_GE(widths, 1);
  // A width outside 2, 4 and 8, such as 3, has to be answered with null.
  EXPECT_EQ(shadowcast_rotateKernelOfWidth(3), nullptr);
}

TEST(ShadowcastSampleBox, equal_radii_give_the_bounds_of_the_extreme_centres_exactly)
{
  const std::vector<double> x = {0.3, -1.7, 2.9, 2.9, 0.1};
  const std::vector<double> y = {-0.4, 1.1, 0.2, -3.05, 0.7};
  const std::vector<double> rad(x.size(), 1.37);
  const double radgas = 0.91;
  double box[4];
  shadowcast_sampleBox(x.data(), y.data(), rad.data(), radgas, 5, box);
  // The box order is low x, high x, low y, high y. The expected values keep the same grouping, gas
  // radius first and atom radius second, because another order could round differently; the low x
  // bound is about -1.7 - 0.91 - 1.37 = -3.98.
  EXPECT_EQ(box[0], (-1.7 - radgas) - 1.37);
  EXPECT_EQ(box[1], (2.9 + radgas) + 1.37);
  EXPECT_EQ(box[2], (-3.05 - radgas) - 1.37);
  EXPECT_EQ(box[3], (1.1 + radgas) + 1.37);
}

TEST(ShadowcastSampleBox, holds_a_large_atom_that_is_not_an_extreme_centre)
{
  // The small atom has the extreme centres in +x and +y; the large one reaches
  // further in both.
  const double x[2] = {0.0, 0.5};
  const double y[2] = {0.0, 0.1};
  const double rad[2] = {3.0, 1.0};
  double box[4];
  shadowcast_sampleBox(x, y, rad, 0.0, 2, box);
  // The large atom reaches 0 + 3 = 3 on both axes, while the small one reaches only 0.5 + 1 = 1.5
  // in x and 0.1 + 1 = 1.1 in y. Taking the radius of the extreme centre would cut the large atom
  // off.
  EXPECT_EQ(box[0], -3.0);
  EXPECT_EQ(box[1], 3.0);
  EXPECT_EQ(box[2], -3.0);
  EXPECT_EQ(box[3], 3.0);
}

TEST(ShadowcastSampleBox, leaves_out_nan_coordinates_but_not_nan_radii)
{
  const double x[3] = {kNaN, 1.0, -1.0};
  const double y[3] = {100.0, 0.0, 0.0};
  const double rad[3] = {50.0, 0.5, 0.5};
  double box[4];
  shadowcast_sampleBox(x, y, rad, 0.0, 3, box);
  // The axes are handled separately. The first atom is left out of x, where the others give -1 -
  // 0.5 and 1 + 0.5, but it still sets the high y bound with 100 + 50 = 150.
  EXPECT_EQ(box[0], -1.5);
  EXPECT_EQ(box[1], 1.5);
  EXPECT_EQ(box[3], 150.0) << "the y coordinate of that atom is still a number";

  // The NaN radius belongs to an atom whose x is a number, so that atom is kept and its bound
  // turns the x limits into NaN.
  const double radNaN[3] = {1.0, kNaN, 0.5};
  shadowcast_sampleBox(x, y, radNaN, 0.0, 3, box);
  EXPECT_TRUE(std::isnan(box[0]) && std::isnan(box[1]));

  // When every coordinate is left out there is nothing to bound, and the result is NaN rather than
  // a box of zeros.
  const double allNaN[2] = {kNaN, kNaN};
  shadowcast_sampleBox(allNaN, allNaN, rad, 0.0, 2, box);
  for (double b : box) {
    EXPECT_TRUE(std::isnan(b));
  }
}

TEST(ShadowcastHitTest, edges_of_the_disc_and_its_square)
{
  // A hit needs the point strictly inside the bounding square and no further away than the radius.
  // At (3, 4) the distance is exactly 5 and both hold; at (5, 0) the distance is also 5, but the
  // point lies on the edge of the square.
  struct Case {
    double px, py;
    bool hit;
    const char *why;
  } cases[] = {
      {0.0, 0.0, true, "centre"},
      {3.0, 4.0, true, "distance exactly the radius inside the open square"},
      {-5.0, 0.0, false, "on the left edge of the square, distance exactly the radius"},
      {5.0, 0.0, false, "on the right edge"},
      {0.0, 5.0, false, "on the top edge"},
      {0.0, -5.0, false, "on the bottom edge"},
      {4.0, 4.0, false, "inside the square, outside the disc"},
      {kNaN, 0.0, false, "a NaN point is a miss"},
  };
  const double ax = 0.0, ay = 0.0, t = 5.0;
  for (const Case &c : cases) {
    int8_T inOut = 0;
    // The two results must agree: the return value counts the hits, and the mark array says which
    // points they were.
    int32_T n = shadowcast_countHits(&c.px, &c.py, 1, &ax, &ay, &t, 1, &inOut, &kNoBreak);
    EXPECT_EQ(n, c.hit ? 1 : 0) << c.why;
    EXPECT_EQ(inOut, c.hit ? 1 : 0) << c.why;
  }
}

TEST(ShadowcastHitTest, counts_a_point_once_however_many_discs_cover_it_and_never_a_nan_atom)
{
  const double ax[3] = {kNaN, 0.0, 0.5};
  const double ay[3] = {0.0, 0.0, 0.0};
  const double t[3] = {10.0, 1.0, 1.0};
  const double px[4] = {0.25, 0.0, 1.4, 3.0};
  const double py[4] = {0.0, 0.0, 0.0, 0.0};
  int8_T inOut[4] = {0, 0, 0, 0};
  // The first two points lie in both unit discs and count once each; 1.4 lies only in the disc
  // reaching 0.5 + 1 = 1.5, and 3.0 in neither. The NaN atom has radius 10 and would cover all
  // four if it took part.
  EXPECT_EQ(shadowcast_countHits(px, py, 4, ax, ay, t, 3, inOut, &kNoBreak), 3);
  EXPECT_EQ(inOut[0], 1);
  EXPECT_EQ(inOut[2], 1);
  EXPECT_EQ(inOut[3], 0);
}

TEST(ShadowcastHitTest, stops_when_a_break_is_requested)
{
  const volatile uint8_T flag = 1;
  // The point lies outside the disc, so an uninterrupted scan would return 0; -1 can therefore
  // only mean that the scan stopped.
  const double a = 0.0, t = 1.0, p = 5.0;
  int8_T inOut = 0;
  EXPECT_EQ(shadowcast_countHits(&p, &p, 1, &a, &a, &t, 1, &inOut, &flag), -1);
}

TEST(ShadowcastMean, is_the_blocked_sum_divided_by_the_count)
{
  // The blocking itself is module support's and tested with it.
  std::vector<double> x(5000, 1.0);
  x[0] = 9007199254740992.0; /* 2^53: a plain running sum would lose every 1 */
  // Equality is exact, so the mean must use the same blocked summation, not merely a close one.
  EXPECT_EQ(mean(x.data(), 5000), support_blockedColumnSum(x.data(), 5000) / 5000.0);
  EXPECT_TRUE(std::isnan(mean(nullptr, 0))) << "no orientations: 0 / 0";
}

TEST(ShadowcastHitTest, marks_exactly_the_points_a_plain_test_of_every_disc_marks)
{
  // Atoms and points on a coarse grid, so that many points fall exactly on the
  // edges of bounding squares and on circles; odd and even atom counts, and a
  // NaN atom, cover every path through the scan.
  std::vector<double> ax, ay, t;
  // Seven atoms per row at a spacing of 0.5, with radii of 0.25 or 0.5. All these values are exact
  // in binary, so points that should fall on an edge really do.
  for (int k = 0; k < 37; k++) {
    ax.push_back((k % 7) * 0.5 - 1.5);
    ay.push_back((k / 7) * 0.5 - 1.0);
    t.push_back(k % 3 == 0 ? 0.5 : 0.25 * (1 + k % 2));
  }
  ax[11] = kNaN;
  std::vector<double> px, py;
  // A 25 by 25 grid of 625 points from -3 to 3, in steps of 0.25 that match the atom positions and
  // radii.
  for (int i = -12; i <= 12; i++) {
    for (int j = -12; j <= 12; j++) {
      px.push_back(i * 0.25);
      py.push_back(j * 0.25);
    }
  }
  const int32_T np = static_cast<int32_T>(px.size());
  // The NaN atom has index 11, so only the runs with 36 and 37 atoms include it; a count of 0 must
  // mark nothing.
  for (int32_T na : {0, 1, 2, 5, 36, 37}) {
    std::vector<int8_T> want(static_cast<size_t>(np), 0), got(static_cast<size_t>(np), 0);
    int32_T wantCount = 0;
    for (int32_T j = 0; j < np; j++) {
      for (int32_T k = 0; k < na; k++) {
        double x = px[j], y = py[j];
        // Four strict comparisons give the open square and the last one the closed disc. Any
        // comparison with NaN is false, so a NaN atom needs no test of its own.
        if (x > ax[k] - t[k] && ax[k] + t[k] > x && y > ay[k] - t[k] && t[k] + ay[k] > y &&
            t[k] >= std::sqrt((y - ay[k]) * (y - ay[k]) + (x - ax[k]) * (x - ax[k]))) {
          want[static_cast<size_t>(j)] = 1;
          wantCount++;
          // Leaving at the first hit keeps the count one per point.
          break;
        }
      }
    }
    int32_T n = shadowcast_countHits(px.data(), py.data(), np, ax.data(), ay.data(), t.data(), na,
                                     got.data(), &kNoBreak);
    EXPECT_EQ(n, wantCount) << na << " atoms";
    EXPECT_EQ(got, want) << na << " atoms";
  }
}

namespace {

// Gives the exact bit pattern, so that comparisons tell +0 from -0 and treat identical NaN values
// as equal. Copying the bytes avoids reading a double through a pointer of another type.
uint64_t bitsOf(double v)
{
  uint64_t b;
  memcpy(&b, &v, sizeof b);
  return b;
}

// The sampling box as the one-by-one scan defines it: atoms with a NaN
// coordinate left out, a NaN bound kept once met, otherwise only a strict
// improvement replaces, so of equal bounds the first stays.
void boxOneByOne(const std::vector<double> &v, const std::vector<double> &rad, double radgas,
                 double &lo, double &hi)
{
  bool any = false;
  lo = hi = 0.0;
  for (size_t k = 0; k < v.size(); k++) {
    if (std::isnan(v[k])) {
      continue;
    }
    double l = (v[k] - radgas) - rad[k], h = (v[k] + radgas) + rad[k];
    if (!any) {
      lo = l;
      hi = h;
      any = true;
      continue;
    }
    // The check on lo makes a NaN bound final, so of several NaN bounds the first one's bits
    // remain. A NaN in l has to be asked for separately, because l < lo is false for it.
    if (!std::isnan(lo) && (l < lo || std::isnan(l))) {
      lo = l;
    }
    if (!std::isnan(hi) && (h > hi || std::isnan(h))) {
      hi = h;
    }
  }
  // If every coordinate was NaN, both bounds take the first one, bits included. An empty list
  // keeps the zeros set at the start.
  if (!any && !v.empty()) {
    lo = hi = v[0];
  }
}

} // namespace

TEST(ShadowcastSampleBox, bounds_of_every_length_and_special_value_are_those_of_the_one_by_one_scan)
{
  // Four atoms at a time with an overlapping last block: lengths around the
  // block size, special values at every position, and +0 / -0 ties (equal
  // bounds of different bits, where only the scan order tells which stays).
  const double inf = std::numeric_limits<double>::infinity();
  // Flipping the sign gives a NaN with other bits, so the comparison can tell which NaN ended up
  // in the bound.
  const double negNaN = -std::numeric_limits<double>::quiet_NaN();
  struct Special {
    double v, rad;
    const char *what;
  } specials[] = {{kNaN, 1.0, "NaN coordinate"},   {0.5, kNaN, "NaN radius"},
                  {0.5, negNaN, "NaN of the other sign as radius"},
                  {inf, 1.0, "infinite coordinate"}, {-inf, 1.0, "minus infinite coordinate"},
                  {0.0, inf, "infinite radius"},     {0.0, -inf, "minus infinite radius"},
                  {-0.0, 0.0, "-0 bound among +0"},  {5.0, 0.0, "a new largest"},
                  {-5.0, 0.0, "a new smallest"}};
  for (int n = 1; n <= 11; n++) {
    // Position -1 leaves the plain pattern unchanged; the other values put the special atom at
    // each index in turn, thus in each place of a block and in the overlapping tail.
    for (int p = -1; p < n; p++) {
      for (const Special &sp : specials) {
        // Zero radii and radgas 0 around 0: bounds of +0 that -0 ties.
        std::vector<double> v(static_cast<size_t>(n)), rad(static_cast<size_t>(n), 0.0);
        for (int k = 0; k < n; k++) {
          // The pattern starts -0.5, 0, 0, 0.25, 0 and stays between -0.5 and 0.25, so the special
          // coordinates 5 and -5 are new extremes wherever they are placed.
          v[static_cast<size_t>(k)] = (k % 3 == 1) ? 0.0 : 0.25 * (k % 4) - 0.5;
        }
        if (p >= 0) {
          v[static_cast<size_t>(p)] = sp.v;
          rad[static_cast<size_t>(p)] = sp.rad;
        }
        for (double radgas : {0.0, -0.0, 0.125}) {
          double box[4];
          // The same values serve as x and y, so one reference pair checks both axes.
          shadowcast_sampleBox(v.data(), v.data(), rad.data(), radgas, n, box);
          double lo, hi;
          boxOneByOne(v, rad, radgas, lo, hi);
          EXPECT_EQ(bitsOf(box[0]), bitsOf(lo)) << n << " atoms, " << sp.what << " at " << p;
          EXPECT_EQ(bitsOf(box[1]), bitsOf(hi)) << n << " atoms, " << sp.what << " at " << p;
          EXPECT_EQ(bitsOf(box[2]), bitsOf(lo));
          EXPECT_EQ(bitsOf(box[3]), bitsOf(hi));
        }
      }
    }
  }
}

namespace {

// One arrangement of atoms and points with the outcome expected of it. The enlarged radii are in
// t, and an empty box means that finish computes one from the atoms.
struct Layout {
  const char *why;
  std::vector<double> ax, ay, t, px, py;
  // The radius the grid is built for. An atom with a larger one could reach beyond the cells
  // searched, and such a layout is expected to be refused.
  double reach;
  bool binned; // whether the atoms are meant to go into the grid
  std::vector<double> box = {};
  bool someMiss = true;
};

// Points on and next to the cell borders of a grid of side reach (1 + 2^-10)
// from the box corner, and on and next to the edges of every atom's square.
void addBorderPoints(Layout &L, const double box[4])
{
  const double s = L.reach * 1.0009765625;
  // Starts one cell before the box and runs about one past its far side, so points just outside
  // the grid are tried too.
  for (int i = -1; i * s <= box[1] - box[0] + s; i++) {
    double x = box[0] + i * s;
    // Each border is taken together with the nearest representable value on either side, where a
    // rounding slip would put the point into the wrong cell.
    for (double v : {std::nextafter(x, -1e300), x, std::nextafter(x, 1e300)}) {
      L.px.push_back(v);
      L.py.push_back(box[2] + 0.37 * (box[3] - box[2]));
      L.px.push_back(box[0] + 0.61 * (box[1] - box[0]));
      // The step along x is reused as an offset from the low y bound, which gives the borders
      // between rows without a second loop.
      L.py.push_back(box[2] + (v - box[0]));
    }
  }
  // Every third atom is enough here; each adds 2 edges * 3 values * 2 axes = 12 points.
  for (size_t k = 0; k < L.ax.size(); k += 3) {
    for (double e : {L.ax[k] - L.t[k], L.ax[k] + L.t[k]}) {
      for (double v : {std::nextafter(e, -1e300), e, std::nextafter(e, 1e300)}) {
        L.px.push_back(v);
        L.py.push_back(L.ay[k]);
        L.px.push_back(L.ax[k]);
        L.py.push_back(L.ay[k] + (v - L.ax[k]));
      }
    }
  }
}

// Builds all arrangements from one generator with a fixed start. They draw from it in turn, so
// inserting or reordering a layout changes the random atoms and points of those after it.
std::vector<Layout> layouts()
{
  std::vector<Layout> all;
  uint64_t s = 12345;
  auto next = [&s]() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  };
  // Places atoms evenly in a square of half-width spread, with radii from tmin to tmax. Since tmax
  // is also the reach, no radius exceeds it until a layout changes one by hand; equal limits make
  // all radii identical.
  auto randomIon = [&](const char *why, int n, double spread, double tmin, double tmax) {
    Layout L;
    L.why = why;
    for (int k = 0; k < n; k++) {
      L.ax.push_back(spread * (2 * next() - 1));
      L.ay.push_back(spread * (2 * next() - 1));
      L.t.push_back(tmin + (tmax - tmin) * next());
    }
    L.reach = tmax;
    L.binned = true;
    return L;
  };
  auto randomPoints = [&](Layout &L, int np, const double box[4]) {
    for (int j = 0; j < np; j++) {
      L.px.push_back(box[0] + next() * (box[1] - box[0]));
      L.py.push_back(box[2] + next() * (box[3] - box[2]));
    }
  };
  auto finish = [&](Layout &L, int np) {
    std::vector<double> zero(L.t.size(), 0.0);
    double box[4];
    // The gas radius is passed as 0 because the radii in t are already the enlarged ones.
    shadowcast_sampleBox(L.ax.data(), L.ay.data(), L.t.data(), 0.0,
                         static_cast<int32_T>(L.ax.size()), box);
    // A box set beforehand is kept, so a layout that needs its own must assign it before calling
    // finish.
    if (L.box.empty()) {
      L.box.assign(box, box + 4);
    }
    const double *b = L.box.data();
    // Points cannot be spread over a box with an infinite or NaN side, so a fixed square from -8
    // to 8 is used, without border points.
    if (std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3])) {
      randomPoints(L, np, b);
      addBorderPoints(L, b);
    } else {
      double wide[4] = {-8, 8, -8, 8};
      randomPoints(L, np, wide);
    }
    // The layout is copied into the list, so later changes have to be made to the stored one.
    all.push_back(L);
  };

  {
    // Atoms on a lattice of the cell side, radii the reach or below: squares
    // end exactly on the lattice.
    Layout L;
    L.why = "lattice of the cell side";
    L.reach = 0.75;
    for (int i = 0; i < 9; i++) {
      for (int j = 0; j < 9; j++) {
        L.ax.push_back(i * 0.75 * 1.0009765625 - 3.0);
        L.ay.push_back(j * 0.75 * 1.0009765625 - 3.0);
        L.t.push_back((i + j) % 3 == 0 ? 0.75 : 0.25 * (1 + (i * j) % 3));
      }
    }
    L.binned = true;
    finish(L, 3000);
  }
  {
    Layout L = randomIon("dense globe, every radius at the reach", 1500, 6.0, 1.0, 1.0);
    finish(L, 4000);
  }
  {
    Layout L = randomIon("odd count, mixed radii", 333, 8.0, 0.3, 1.9);
    finish(L, 3000);
  }
  {
    Layout L = randomIon("atoms that can hit nothing", 400, 5.0, 0.5, 1.5);
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[][3] = {{kNaN, 0, 1}, {0, kNaN, 1}, {0, 0, kNaN}, {0, 0, 0},
                             {0, 0, -0.0}, {0, 0, -1}, {inf, 0, 1}, {0, -inf, 1},
                             {1, 1, -inf}};
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; i++) {
      // Spreads the nine odd atoms through the list at 5, 42, 79 and so on up to 301, among
      // ordinary atoms.
      size_t k = 37 * i + 5;
      L.ax[k] = bad[i][0];
      L.ay[k] = bad[i][1];
      L.t[k] = bad[i][2];
    }
    // Set by hand because the infinite coordinates would otherwise make the computed box infinite.
    L.box = {-6.5, 6.5, -6.5, 6.5};
    finish(L, 3000);
  }
  {
    Layout L = randomIon("NaN and far-away points", 200, 4.0, 0.5, 1.0);
    finish(L, 500);
    // Refers to the stored copy; these extra points are added after finish so that they do not
    // affect its random ones.
    Layout &M = all.back();
    for (double v : {kNaN, 1e300, -1e300, 0.5}) {
      M.px.push_back(v);
      M.py.push_back(0.25);
      M.px.push_back(0.25);
      M.py.push_back(v);
    }
  }
  {
    Layout L = randomIon("two clusters far apart: coarser cells", 300, 3.0, 0.5, 1.2);
    // Moving every other atom leaves a span of about 5000 in x. Cells of side 1.2 would need over
    // 4000 columns for just 300 atoms.
    for (size_t k = 0; k < L.ax.size(); k += 2) {
      L.ax[k] += 5000.0;
      L.ay[k] -= 3000.0;
    }
    finish(L, 3000);
  }
  {
    // A spread of 0 puts all 40 atoms at the origin, so their centres have no extent and the box
    // comes from the radii alone.
    Layout L = randomIon("everything at one point", 40, 0.0, 1.0, 1.0);
    finish(L, 1000);
  }
  {
    Layout L = randomIon("far from the origin", 300, 4.0, 0.5, 1.0);
    for (size_t k = 0; k < L.ax.size(); k++) {
      // Near 1e9 neighbouring doubles are about 1.2e-7 apart, so the edges of squares and cells
      // are rounded far more coarsely than near zero.
      L.ax[k] += 1e9;
      L.ay[k] -= 3e8;
    }
    finish(L, 2000);
  }
  {
    Layout L = randomIon("a radius above the reach", 300, 4.0, 0.5, 1.0);
    // With a reach of 1.0, this atom covers more than the grid allows for, so binning has to be
    // refused.
    L.t[17] = 2.5;
    L.binned = false;
    finish(L, 2000);
  }
  {
    Layout L = randomIon("an infinite radius", 300, 4.0, 0.5, 1.0);
    L.t[40] = std::numeric_limits<double>::infinity();
    L.binned = false;
    L.someMiss = false; // it covers every point
    finish(L, 2000);
  }
  {
    Layout L = randomIon("a box that is not a number", 300, 4.0, 0.5, 1.0);
    // One NaN side is enough for a refusal, although the atoms themselves are ordinary.
    L.box = {kNaN, 1.0, -1.0, 1.0};
    L.binned = false;
    finish(L, 2000);
  }
  {
    // Here the small number of atoms alone is the reason to refuse; the layout of 40 atoms above
    // is accepted.
    Layout L = randomIon("too small to bin", 31, 2.0, 0.5, 1.0);
    L.binned = false;
    finish(L, 500);
  }
  return all;
}

} // namespace

TEST(ShadowcastBinnedHitTest, marks_what_the_plain_scan_marks_for_every_layout)
{
  // Which atoms a point is tried against cannot change whether it hits one:
  // the grid must find every atom the plain scan finds, on cell borders, at
  // square edges and with atoms and points that are not numbers.
  for (const Layout &L : layouts()) {
    const int32_T na = static_cast<int32_T>(L.ax.size());
    const int32_T np = static_cast<int32_T>(L.px.size());
    // The grid's working memory is supplied by the caller and sized from the atom count; it must
    // outlive the grid's use.
    std::vector<double> scratch(static_cast<size_t>(shadowcast_binScratchLength(na)));
    shadowcast_Grid g;
    bool binned = shadowcast_binAtoms(&g, scratch.empty() ? nullptr : scratch.data(), L.ax.data(),
                                      L.ay.data(), L.t.data(), na, L.box.data(), L.reach);
    EXPECT_EQ(binned, L.binned) << L.why;
    std::vector<int8_T> want(static_cast<size_t>(np), 0), got(static_cast<size_t>(np), 0),
        viaBinned(static_cast<size_t>(np), 0);
    // The plain scan is the reference for both routes below, having been checked against a direct
    // loop in an earlier test.
    int32_T wantCount = shadowcast_countHits(L.px.data(), L.py.data(), np, L.ax.data(),
                                             L.ay.data(), L.t.data(), na, want.data(), &kNoBreak);
    // The grid is only searched when binning succeeded; after a refusal there is nothing to
    // search.
    if (binned) {
      EXPECT_EQ(shadowcast_countHitsInGrid(&g, L.px.data(), L.py.data(), np, got.data(), &kNoBreak),
                wantCount)
          << L.why;
      EXPECT_EQ(got, want) << L.why;
    }
    // This entry point decides for itself whether to bin, so it is called for every layout and
    // must give the plain result also where the grid is refused.
    EXPECT_EQ(shadowcast_countHitsBinned(L.px.data(), L.py.data(), np, L.ax.data(), L.ay.data(),
                                         L.t.data(), na, L.box.data(), L.reach,
                                         scratch.empty() ? nullptr : scratch.data(),
                                         viaBinned.data(), &kNoBreak),
              wantCount)
        << L.why;
    EXPECT_EQ(viaBinned, want) << L.why;
    // A layout without hits, or without misses below, would let the routes agree trivially.
    EXPECT_GT(wantCount, 0) << L.why << ": the layout should have hits";
    if (L.someMiss) {
      EXPECT_LT(wantCount, np) << L.why << ": and misses";
    }
  }
}

TEST(ShadowcastBinnedHitTest, reach_counts_only_atoms_that_can_be_hit)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double x[5] = {0, kNaN, 0, 0, inf};
  const double y[5] = {0, 0, 0, 0, 0};
  const double z[5] = {0, 0, kNaN, 0, 0};
  const double rad[5] = {1.0, 8.5, 7.5, inf, 6.5};
  double t[5];
  // Only the first atom qualifies: the others have a NaN x, a NaN z, an infinite radius and an
  // infinite x. The result is 1.0 + 0.5 = 1.5, although larger radii are present.
  EXPECT_EQ(shadowcast_enlargeRadii(rad, 0.5, x, y, z, 5, t), 1.5);
  // The enlarged radius is still written for every atom, including those left out of the maximum.
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(t[k], rad[k] + 0.5);
  }
  // The only atom gets 1.0 - 2.0 = -1, and the reach does not go below 0.
  EXPECT_EQ(shadowcast_enlargeRadii(rad, -2.0, x, y, z, 1, t), 0.0) << "no radius above 0";
}

TEST(ShadowcastBinnedHitTest, stops_when_a_break_is_requested)
{
  // Sixty-four touching discs in a row from -0.5 to 63.5, with all points at x = 100. No point can
  // hit, so a completed search would return 0 and -1 shows that the flag was seen.
  std::vector<double> ax(64), ay(64, 0.0), t(64, 0.5), px(16, 100.0), py(16, 0.0);
  for (int k = 0; k < 64; k++) {
    ax[static_cast<size_t>(k)] = k;
  }
  const double box[4] = {-0.5, 63.5, -0.5, 0.5};
  std::vector<double> scratch(static_cast<size_t>(shadowcast_binScratchLength(64)));
  shadowcast_Grid g;
  // An ASSERT, because the search below needs a grid that was actually built.
  ASSERT_TRUE(shadowcast_binAtoms(&g, scratch.data(), ax.data(), ay.data(), t.data(), 64, box, 0.5));
  const volatile uint8_T flag = 1;
  std::vector<int8_T> inOut(16, 0);
  EXPECT_EQ(shadowcast_countHitsInGrid(&g, px.data(), py.data(), 16, inOut.data(), &flag), -1);
}
