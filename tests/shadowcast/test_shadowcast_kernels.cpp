// The arithmetic of the projected-area estimate, on plain buffers: rotation by a
// quaternion, the sampling box, the hit test and the blocked mean.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "area.h"
#include "quaternion.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const volatile uint8_T kNoBreak = 0;

struct Point {
  double x, y, z;
};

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
  EXPECT_EQ(r.x, p.x);
  EXPECT_EQ(r.y, p.y);
  EXPECT_EQ(r.z, p.z);
}

TEST(ShadowcastRotation, agrees_with_the_rotation_matrix_and_keeps_lengths)
{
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
  quaternionBase_rotatepoint(nullptr, q, nullptr, nullptr, nullptr, 0, &sentinel, &sentinel,
                             &sentinel);
  EXPECT_EQ(sentinel, 42.0);
}

TEST(ShadowcastSampleBox, equal_radii_give_the_bounds_of_the_extreme_centres_exactly)
{
  const std::vector<double> x = {0.3, -1.7, 2.9, 2.9, 0.1};
  const std::vector<double> y = {-0.4, 1.1, 0.2, -3.05, 0.7};
  const std::vector<double> rad(x.size(), 1.37);
  const double radgas = 0.91;
  double box[4];
  shadowcast_sampleBox(x.data(), y.data(), rad.data(), radgas, 5, box);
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
  EXPECT_EQ(box[0], -1.5);
  EXPECT_EQ(box[1], 1.5);
  EXPECT_EQ(box[3], 150.0) << "the y coordinate of that atom is still a number";

  const double radNaN[3] = {1.0, kNaN, 0.5};
  shadowcast_sampleBox(x, y, radNaN, 0.0, 3, box);
  EXPECT_TRUE(std::isnan(box[0]) && std::isnan(box[1]));

  const double allNaN[2] = {kNaN, kNaN};
  shadowcast_sampleBox(allNaN, allNaN, rad, 0.0, 2, box);
  for (double b : box) {
    EXPECT_TRUE(std::isnan(b));
  }
}

TEST(ShadowcastHitTest, edges_of_the_disc_and_its_square)
{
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
  EXPECT_EQ(shadowcast_countHits(px, py, 4, ax, ay, t, 3, inOut, &kNoBreak), 3);
  EXPECT_EQ(inOut[0], 1);
  EXPECT_EQ(inOut[2], 1);
  EXPECT_EQ(inOut[3], 0);
}

TEST(ShadowcastHitTest, stops_when_a_break_is_requested)
{
  const volatile uint8_T flag = 1;
  const double a = 0.0, t = 1.0, p = 5.0;
  int8_T inOut = 0;
  EXPECT_EQ(shadowcast_countHits(&p, &p, 1, &a, &a, &t, 1, &inOut, &flag), -1);
}

TEST(ShadowcastMean, sums_in_blocks_of_1024_and_pairs_the_four_blocks_of_4096)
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
    EXPECT_EQ(mean(x.data(), c.n), c.sum / c.n) << c.why;
  }
  EXPECT_TRUE(std::isnan(mean(nullptr, 0))) << "no orientations: 0 / 0";
}

TEST(ShadowcastHitTest, marks_exactly_the_points_a_plain_test_of_every_disc_marks)
{
  // Atoms and points on a coarse grid, so that many points fall exactly on the
  // edges of bounding squares and on circles; odd and even atom counts, and a
  // NaN atom, cover every path through the scan.
  std::vector<double> ax, ay, t;
  for (int k = 0; k < 37; k++) {
    ax.push_back((k % 7) * 0.5 - 1.5);
    ay.push_back((k / 7) * 0.5 - 1.0);
    t.push_back(k % 3 == 0 ? 0.5 : 0.25 * (1 + k % 2));
  }
  ax[11] = kNaN;
  std::vector<double> px, py;
  for (int i = -12; i <= 12; i++) {
    for (int j = -12; j <= 12; j++) {
      px.push_back(i * 0.25);
      py.push_back(j * 0.25);
    }
  }
  const int32_T np = static_cast<int32_T>(px.size());
  for (int32_T na : {0, 1, 2, 5, 36, 37}) {
    std::vector<int8_T> want(static_cast<size_t>(np), 0), got(static_cast<size_t>(np), 0);
    int32_T wantCount = 0;
    for (int32_T j = 0; j < np; j++) {
      for (int32_T k = 0; k < na; k++) {
        double x = px[j], y = py[j];
        if (x > ax[k] - t[k] && ax[k] + t[k] > x && y > ay[k] - t[k] && t[k] + ay[k] > y &&
            t[k] >= std::sqrt((y - ay[k]) * (y - ay[k]) + (x - ax[k]) * (x - ax[k]))) {
          want[static_cast<size_t>(j)] = 1;
          wantCount++;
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
