// The ion set-up steps both trajectory engines share: the row-by-row turn against
// three full matrix products, the axis shift, centring, the strongly charged
// sites; and the two domain margins that tell the engines apart.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "arrays.h"
#include "sweep_domain.h"
#include "sweep_ion.h"

namespace {

// C = A B for A n x 3 and B 3 x 3, column-major, as the reference matrix product
// sums: over the inner index in increasing order, starting from zero.
void product(const std::vector<double> &A, int n, const double B[9], std::vector<double> &C)
{
  C.assign(A.size(), 0.0);
  for (int j = 0; j < 3; j++) {
    for (int l = 0; l < 3; l++) {
      for (int i = 0; i < n; i++) {
        C[i + n * j] = C[i + n * j] + B[l + 3 * j] * A[i + n * l];
      }
    }
  }
}

uint64_t bits(double x)
{
  uint64_t b;
  memcpy(&b, &x, sizeof(b));
  return b;
}

} // namespace

TEST(SweepTurn, in_place_rows_equal_three_full_products_bit_for_bit)
{
  const int n = 257;
  std::vector<double> X(3 * n);
  for (int i = 0; i < 3 * n; i++) {
    X[i] = sin(1.7 * i + 0.3) * (10.0 + i % 7) - (i % 5 == 0 ? 0.0 : 1e-3 * i);
  }
  X[4] = -0.0;
  sweep_Turn t;
  sweep_turnMatrices(2.1, -0.7, 5.9, &t);
  std::vector<double> a, b;
  product(X, n, t.Rx, a);
  product(a, n, t.Ry, b);
  product(b, n, t.Rz, a);
  sweep_turnRows(X.data(), n, &t);
  for (int i = 0; i < 3 * n; i++) {
    ASSERT_EQ(bits(X[i]), bits(a[i])) << i;
  }
  sweep_turnRows(nullptr, 0, &t); // no rows: nothing is touched
}

TEST(SweepTurn, matrices_are_the_axis_rotations)
{
  sweep_Turn t;
  sweep_turnMatrices(M_PI / 2, 0.0, 0.0, &t);
  // A row point (0, 1, 0) times Rx(90°) = [1 0 0; 0 0 -1; 0 1 0] goes to (0, 0, -1).
  double p[3] = {0.0, 1.0, 0.0};
  sweep_turnRows(p, 1, &t);
  EXPECT_NEAR(p[0], 0.0, 1e-15);
  EXPECT_NEAR(p[1], 0.0, 1e-15);
  EXPECT_NEAR(p[2], -1.0, 1e-15);
  sweep_turnMatrices(0.0, M_PI / 2, 0.0, &t);
  double q[3] = {1.0, 0.0, 0.0}; // times Ry(90°) = [0 0 1; 0 1 0; -1 0 0]: (0, 0, 1)
  sweep_turnRows(q, 1, &t);
  EXPECT_NEAR(q[0], 0.0, 1e-15);
  EXPECT_NEAR(q[2], 1.0, 1e-15);
}

TEST(SweepIon, shift_centre_and_subtract)
{
  std::vector<double> X = {1, 2, 10, 20, 100, 200}; // rows (1, 10, 100), (2, 20, 200)
  sweep_shiftColumns(X.data(), 2);
  EXPECT_EQ(X, (std::vector<double>{10, 20, 100, 200, 1, 2}));

  emxArray_real_T *C = nullptr;
  support_emxInit_real_T(nullptr, &C, 2, false);
  C->size[0] = 2;
  C->size[1] = 3;
  support_emxEnsureCapacity_real_T(C, 0);
  const double v[6] = {1, 3, 10, 30, -4, 4};
  memcpy(C->data, v, sizeof(v));
  double c[3];
  sweep_centre(C, 2.0, c);
  EXPECT_EQ(c[0], 2.0);
  EXPECT_EQ(c[1], 20.0);
  EXPECT_EQ(c[2], 0.0);
  const double centred[6] = {-1, 1, -10, 10, -4, 4};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(C->data[i], centred[i]);
  }
  support_emxFree_real_T(&C);
}

TEST(SweepIon, strongly_charged_sites_are_those_above_one_and_a_half)
{
  struct Row {
    std::vector<double> q;
    std::vector<double> list;
  } rows[] = {
      {{1.5, -1.5, 0.3}, {}},                // exactly 1.5 does not count
      {{0.2, -2.0, NAN, 1.6}, {2.0, 4.0}},   // |q| > 1.5 either sign; NaN never
      {{3.0}, {1.0}},
  };
  for (const Row &r : rows) {
    emxArray_real_T *list = nullptr;
    support_emxInit_real_T(nullptr, &list, 2, false);
    int n = sweep_highChargeList(r.q.data(), static_cast<int>(r.q.size()), list);
    ASSERT_EQ(n, static_cast<int>(r.list.size()));
    EXPECT_EQ(list->size[0], n);
    EXPECT_EQ(list->size[1], n > 0 ? 1 : 0); // an empty list is 0 x 0
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(list->data[i], r.list[static_cast<size_t>(i)]);
    }
    support_emxFree_real_T(&list);
  }
}

// One atom of radius 1.5 Å at the origin with a single charge of 1: no search,
// so the box is the atom box and the sphere the atom's reach, each with its margin.
TEST(SweepDomain, margins_widen_the_atom_box_and_the_sphere_only)
{
  const double coords[3] = {0.0, 0.0, 0.0};
  const double radii[1] = {1.5};
  const double site[3] = {0.0, 0.0, 0.0};
  const double q[1] = {1.0};
  sweep_DomainIon ion = {coords, 1, radii, 1.5, site, q, 1};
  sweep_DomainInputs in = {0.5, 1.0, 1.0, 1000.0, 2.5e25, 4.65e-26, 400.0};
  struct Row {
    sweep_DomainMargins m;
    double half; // half the box edge
    double R;
  } rows[] = {
      {{0.0, 0.0}, 1.5, 1.5}, // the charge box widened by 0.5 stays inside the atom box
      {{2.0, 2.0}, 3.5, 3.5},
      {{2.0, 0.0}, 3.5, 1.5},
  };
  for (const Row &r : rows) {
    int32_T extreme[6] = {0, 0, 0, 0, 0, 0};
    sweep_Domain d;
    sweep_domain(&ion, &in, &r.m, extreme, &d);
    EXPECT_FALSE(d.searched);
    EXPECT_EQ(d.xMin, -r.half);
    EXPECT_EQ(d.zMax, r.half);
    EXPECT_EQ(d.Lx, 2.0 * r.half);
    EXPECT_EQ(d.sphereRadius, r.R);
    // A cube of edge 2h holds more than the ball of radius h: the sphere wins when
    // R = h, the box when the sphere grew by 2 Å and the box did not.
    EXPECT_EQ(d.useSphere, 8.0 * r.half * r.half * r.half > 4.0 / 3.0 * M_PI * pow(r.R, 3));
  }
}
