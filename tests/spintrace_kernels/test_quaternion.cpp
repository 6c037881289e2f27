// Random unit quaternions and the rotations: exact cases of the Hamilton product,
// agreement with the rotation matrix of the quaternion, norm preservation, the
// fixed-vector routine bit for bit equal to the general one, and mtimes.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <array>
#include <vector>

#include "arrays.h"
#include "quaternion.h"
#include "stream.h"
#include "ziggurat.h"

namespace {

// Exercises the rotation routines, the random quaternions and the 3-by-n product through emxArray
// arguments. Inputs are written as rows, stored column-major by Quats and setPoints, passed to a
// routine that sizes its own output, and read back by (row, column). randrot draws from a shared
// stream, so tests that look at its values reseed first and do not depend on which tests ran
// before. A refused call leaves an error id behind, which the test reads and clears before the
// next call.
const double kNaN = NAN;

// Sole owner of one emxArray: the destructor frees it even when a failed ASSERT leaves the test
// early or a routine throws. Hand it on by reference or through its pointer a.
struct Emx {
  emxArray_real_T *a = nullptr;
  explicit Emx(int dims = 2) { support_emxInit_real_T(nullptr, &a, dims, false); }
  Emx(std::initializer_list<double> column) : Emx(2)
  {
    // The sizes go in before the capacity call, which takes no element count of its own and works
    // from them; only then may data be written.
    a->size[0] = static_cast<int32_T>(column.size());
    a->size[1] = 1;
    support_emxEnsureCapacity_real_T(a, 0);
    int k = 0;
    for (double v : column) {
      a->data[k++] = v;
    }
  }
  ~Emx() { support_emxFree_real_T(&a); }
  // Column-major index: with 4 rows, (1, 2) is data[1 + 2 * 4] = data[9].
  double operator()(int r, int c) const { return a->data[r + c * a->size[0]]; }
};

/* Quaternion arrays given as rows (a, b, c, d). */
struct Quats {
  Emx a, b, c, d;
  explicit Quats(const std::vector<std::array<double, 4>> &rows)
  {
    // The order of these pointers ties element j of a row to its array: 0 is the scalar part a, 1
    // to 3 are b, c and d.
    Emx *parts[4] = {&a, &b, &c, &d};
    for (int j = 0; j < 4; j++) {
      parts[j]->a->size[0] = static_cast<int32_T>(rows.size());
      parts[j]->a->size[1] = 1;
      support_emxEnsureCapacity_real_T(parts[j]->a, 0);
      for (size_t k = 0; k < rows.size(); k++) {
        parts[j]->a->data[k] = rows[k][j];
      }
    }
  }
};

void setPoints(Emx &P, const std::vector<std::array<double, 3>> &rows)
{
  // An empty list still gives a 0 by 3 array, so the column count stays valid without points.
  const int32_T n = static_cast<int32_T>(rows.size());
  P.a->size[0] = n;
  P.a->size[1] = 3;
  support_emxEnsureCapacity_real_T(P.a, 0);
  for (int32_T k = 0; k < n; k++) {
    for (int c = 0; c < 3; c++) {
      P.a->data[k + c * n] = rows[k][c];
    }
  }
}

/* Rotation matrix of a unit quaternion (standard form, independent of the
 * Hamilton-product route). */
void matrixOf(const std::array<double, 4> &q, double R[3][3])
{
  // Holds for unit q only and acts on column vectors: (cos 0.35, 0, 0, sin 0.35) gives R[0][0] =
  // cos 0.7 and R[1][0] = sin 0.7, so (1, 0, 0) turns towards +y.
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  R[0][0] = 1 - 2 * (y * y + z * z);
  R[0][1] = 2 * (x * y - w * z);
  R[0][2] = 2 * (x * z + w * y);
  R[1][0] = 2 * (x * y + w * z);
  R[1][1] = 1 - 2 * (x * x + z * z);
  R[1][2] = 2 * (y * z - w * x);
  R[2][0] = 2 * (x * z - w * y);
  R[2][1] = 2 * (y * z + w * x);
  R[2][2] = 1 - 2 * (x * x + y * y);
}

// Unlike ==, this tells -0.0 from 0.0 and accepts two NaNs of the same bits.
bool sameBits(double x, double y) { return memcmp(&x, &y, sizeof x) == 0; }

} // namespace

TEST(QuaternionRotation, exact_cases)
{
  const double th = 0.7;
  struct Case {
    std::array<double, 4> q;
    std::array<double, 3> p, expected;
    // Absolute bound; 0.0 demands an equal value. The norm of {2, 0, 0, 0} is exactly 2, so
    // dividing by it loses nothing; without the division q p q* would grow the vector fourfold,
    // 1.5 to 6.
    double tol;
    const char *why;
  } cases[] = {
      {{cos(th / 2), 0, 0, sin(th / 2)}, {1, 0, 0}, {cos(th), sin(th), 0}, 1e-15,
       "positive turn about z"},
      {{0, 1, 0, 0}, {1.5, -2.25, 3.0}, {1.5, 2.25, -3.0}, 0.0, "half turn about x, exact"},
      {{2, 0, 0, 0}, {1.5, -2.25, 3.0}, {1.5, -2.25, 3.0}, 0.0, "normalised first: no scaling"},
      {{cos(th / 2), sin(th / 2), 0, 0}, {0, 1, 0}, {0, cos(th), sin(th)}, 1e-15,
       "positive turn about x"},
  };
  for (const Case &c : cases) {
    Quats q({c.q});
    Emx P, R;
    setPoints(P, {c.p});
    quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, P.a, R.a);
    ASSERT_EQ(R.a->size[0], 1);
    ASSERT_EQ(R.a->size[1], 3);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(R(0, k), c.expected[k], c.tol) << c.why << " component " << k;
    }
  }
}

TEST(QuaternionRotation, matches_rotation_matrix_keeps_norm_and_ignores_sign_of_q)
{
  spintrace_reseed(77.0);
  const int n = 200;
  Emx a, b, c, d;
  randrot(nullptr, n, a.a, b.a, c.a, d.a);
  std::vector<std::array<double, 4>> rows, negated;
  std::vector<std::array<double, 3>> pts;
  // The points come from a generator of their own, so drawing them leaves the shared stream alone.
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, 5U);
  for (int k = 0; k < n; k++) {
    rows.push_back({a.a->data[k], b.a->data[k], c.a->data[k], d.a->data[k]});
    negated.push_back({-a.a->data[k], -b.a->data[k], -c.a->data[k], -d.a->data[k]});
    pts.push_back({support_zigguratNormal(st) * 1e-9, support_zigguratNormal(st) * 1e-9,
                   support_zigguratNormal(st) * 1e-9});
  }
  Quats q(rows), qn(negated);
  Emx P, R, Rn;
  setPoints(P, pts);
  quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, P.a, R.a);
  quaternionBase_rotatepoint(nullptr, qn.a.a, qn.b.a, qn.c.a, qn.d.a, P.a, Rn.a);
  ASSERT_EQ(R.a->size[0], n);
  for (int k = 0; k < n; k++) {
    double M[3][3];
    matrixOf(rows[k], M);
    const double len = sqrt(pts[k][0] * pts[k][0] + pts[k][1] * pts[k][1] + pts[k][2] * pts[k][2]);
    double rlen2 = 0.0;
    for (int i = 0; i < 3; i++) {
      const double e = M[i][0] * pts[k][0] + M[i][1] * pts[k][1] + M[i][2] * pts[k][2];
      // The bound scales with the point: coordinates are about 1e-9, where a fixed 1e-14 would let
      // relative errors of 1e-5 through.
      EXPECT_NEAR(R(k, i), e, 1e-14 * len) << "row " << k;
      // The rotation is quadratic in q and negation is exact in floating point, so the two signs
      // cancel without any rounding difference.
      EXPECT_TRUE(sameBits(R(k, i), Rn(k, i))) << "q and -q differ at row " << k;
      rlen2 += R(k, i) * R(k, i);
    }
    EXPECT_NEAR(sqrt(rlen2), len, 1e-14 * len) << "row " << k;
  }
}

TEST(QuaternionRotation, fixed_vector_form_is_bit_identical_to_general_form)
{
  /* Unit, non-unit, zero, infinite and NaN quaternions; y of both signs. The
   * first and third element of f are never read. */
  std::vector<std::array<double, 4>> rows = {
      {0.3, -0.5, 0.7, 0.1},   {1.0, 0.0, 0.0, 0.0},   {-0.2, 0.9, 0.1, -0.4},
      {2.0, 3.0, -1.0, 0.5},   {0.0, 0.0, 0.0, 0.0},   {INFINITY, 1.0, 0.0, 0.0},
      {0.5, kNaN, 0.5, 0.5},   {1e-200, 1e-200, 0, 0}, {0.0, 0.0, -0.0, 1.0}};
  spintrace_reseed(5.0);
  Emx ra, rb, rc, rd;
  randrot(nullptr, 50, ra.a, rb.a, rc.a, rd.a);
  // Ordinary unit quaternions join the nine special rows: 59 rows, 177 elements compared for each
  // y.
  for (int k = 0; k < 50; k++) {
    rows.push_back({ra.a->data[k], rb.a->data[k], rc.a->data[k], rd.a->data[k]});
  }
  Quats q(rows);
  const int32_T n = static_cast<int32_T>(rows.size());
  // -0.0 shows whether a shortcut that drops the zero terms changes the sign of a zero, since -0.0
  // + 0.0 is +0.0.
  for (double y : {-431.25, 1.0, -0.0, 1e-300}) {
    Emx P, R, Rb, Rf;
    // The general routine needs one point per quaternion, so the fixed vector is repeated n times.
    setPoints(P, std::vector<std::array<double, 3>>(n, {0.0, y, 0.0}));
    quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, P.a, R.a);
    // g differs from f only in the outer elements; if 5 or 7 entered the arithmetic, Rf would
    // differ from Rb.
    const double f[3] = {0.0, y, 0.0}, g[3] = {5.0, y, 7.0};
    b_quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, f, Rb.a);
    b_quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, g, Rf.a);
    ASSERT_EQ(Rb.a->size[0], n);
    ASSERT_EQ(Rb.a->size[1], 3);
    for (int32_T k = 0; k < 3 * n; k++) {
      EXPECT_TRUE(sameBits(R.a->data[k], Rb.a->data[k])) << "y " << y << " element " << k;
      EXPECT_TRUE(sameBits(Rf.a->data[k], Rb.a->data[k])) << "y " << y << " element " << k;
    }
  }
}

TEST(QuaternionRotation, zero_or_nan_quaternion_spoils_only_its_row)
{
  // Normalising the zero quaternion divides 0 by 0, which gives NaN. Good and bad rows alternate,
  // so a NaN that spreads to a neighbouring row shows up.
  Quats q({{0.0, 0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, {kNaN, 0.0, 0.0, 1.0}, {0.0, 0.0, 1.0, 0.0}});
  Emx P, R;
  setPoints(P, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
  quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, P.a, R.a);
  for (int c = 0; c < 3; c++) {
    EXPECT_TRUE(isnan(R(0, c)));
    EXPECT_EQ(R(1, c), P(1, c));
    EXPECT_TRUE(isnan(R(2, c)));
  }
  EXPECT_EQ(R(3, 0), -1.0); /* half turn about y */
  EXPECT_EQ(R(3, 1), 2.0);
  EXPECT_EQ(R(3, 2), -3.0);
}

TEST(QuaternionRotation, empty_input_gives_zero_rows_of_three)
{
  Quats q(std::vector<std::array<double, 4>>{});
  Emx P, R, Rb;
  setPoints(P, {});
  quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, P.a, R.a);
  const double f[3] = {0, 1, 0};
  b_quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, f, Rb.a);
  EXPECT_EQ(R.a->size[0], 0);
  EXPECT_EQ(R.a->size[1], 3);
  EXPECT_EQ(Rb.a->size[0], 0);
  // Here the row count can come only from the quaternion parts, as f is a single vector.
  EXPECT_EQ(Rb.a->size[1], 3);
}

TEST(QuaternionRotation, refuses_point_array_that_does_not_fit_the_quaternions)
{
  Quats q({{1, 0, 0, 0}, {0, 1, 0, 0}});
  struct Case {
    // Two quaternions need a 2 by 3 array. The 1 by 3 case shows that a single point is not
    // repeated for all quaternions; 2 by 2 has the right rows but lacks z.
    int rows, cols;
  } cases[] = {{3, 3}, {1, 3}, {2, 2}};
  for (const Case &c : cases) {
    Emx P, R;
    P.a->size[0] = c.rows;
    P.a->size[1] = c.cols;
    support_emxEnsureCapacity_real_T(P.a, 0);
    EXPECT_THROW(quaternionBase_rotatepoint(nullptr, q.a.a, q.b.a, q.c.a, q.d.a, P.a, R.a),
                 emlrtRunTimeUnwind)
        << c.rows << " x " << c.cols;
    EXPECT_STREQ(emlrtPendingErrorId(), "spintrace:rotatepoint:pointSizes");
    // Cleared so that the next case cannot pass on the id left by this one.
    emlrtClearPendingError();
  }
  // One element against two in the other parts. Without a point array to compare, the parts are
  // checked against each other, under a different id.
  Emx shortPart({1.0});
  Emx R;
  const double f[3] = {0, 1, 0};
  EXPECT_THROW(b_quaternionBase_rotatepoint(nullptr, q.a.a, shortPart.a, q.c.a, q.d.a, f, R.a),
               emlrtRunTimeUnwind);
  EXPECT_STREQ(emlrtPendingErrorId(), "spintrace:rotatepoint:partSizes");
  emlrtClearPendingError();
}

TEST(RandomQuaternions, unit_norm_from_the_next_deviates_and_truncated_count)
{
  struct Case {
    double n;
    int32_T rows;
  } cases[] = {{0.0, 0}, {1.0, 1}, {2.7, 2}, {25.0, 25}};
  for (const Case &c : cases) {
    spintrace_reseed(11.0);
    uint32_T ref[SUPPORT_MT_WORDS];
    // A copy taken before the call: ref replays the same deviates while randrot advances the
    // shared state.
    memcpy(ref, spintrace_streamState(), sizeof ref);
    Emx a, b, cc, d;
    randrot(nullptr, c.n, a.a, b.a, cc.a, d.a);
    ASSERT_EQ(a.a->size[0], c.rows) << "n = " << c.n;
    ASSERT_EQ(a.a->size[1], 1);
    ASSERT_EQ(d.a->size[0], c.rows);
    for (int k = 0; k < c.rows; k++) {
      double y[4];
      // Each quaternion takes four consecutive deviates, in the order a, b, c, d; 2.7 gives two
      // rows and eight deviates.
      support_zigguratFill(ref, y, 4);
      // The sum keeps this grouping because the parts are compared with EXPECT_EQ; another order
      // could change the last bit of s.
      const double s = sqrt(((y[0] * y[0] + y[1] * y[1]) + y[2] * y[2]) + y[3] * y[3]);
      EXPECT_EQ(a.a->data[k], y[0] / s);
      EXPECT_EQ(b.a->data[k], y[1] / s);
      EXPECT_EQ(cc.a->data[k], y[2] / s);
      EXPECT_EQ(d.a->data[k], y[3] / s);
      const double nn = a.a->data[k] * a.a->data[k] + b.a->data[k] * b.a->data[k] +
                        cc.a->data[k] * cc.a->data[k] + d.a->data[k] * d.a->data[k];
      EXPECT_NEAR(nn, 1.0, 1e-15);
    }
    EXPECT_EQ(memcmp(ref, spintrace_streamState(), sizeof ref), 0)
        << "exactly 4 trunc(n) deviates drawn, n = " << c.n;
  }
}

TEST(RandomQuaternions, release_their_temporary_on_every_path)
{
  spintrace_reseed(1.0);
  // Counted outside the inner block, whose end frees the four arrays; whatever remains above this
  // count was left by randrot.
  const int64_T before = emlrtLiveBlockCount();
  {
    Emx a, b, c, d;
    randrot(nullptr, 10, a.a, b.a, c.a, d.a);
    // A count of zero on arrays that already hold ten rows.
    randrot(nullptr, 0, a.a, b.a, c.a, d.a);
  }
  EXPECT_EQ(emlrtLiveBlockCount(), before);
  EXPECT_EQ(emlrtHeapReferenceDepth(), 0u);
}

TEST(CoordinateRotation, mtimes_multiplies_three_by_n)
{
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  /* A turn of 90 degrees about z, column-major. */
  const double Rz[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  Emx X, Y;
  X.a->size[0] = 3;
  X.a->size[1] = 4;
  support_emxEnsureCapacity_real_T(X.a, 0);
  for (int k = 0; k < 12; k++) {
    // Multiples of 0.5 from -2 to 3.5 are exact in binary, so the products can be compared for
    // equality.
    X.a->data[k] = 0.5 * k - 2.0;
  }
  mtimes(I, X.a, Y.a);
  ASSERT_EQ(Y.a->size[0], 3);
  ASSERT_EQ(Y.a->size[1], 4);
  for (int k = 0; k < 12; k++) {
    EXPECT_EQ(Y.a->data[k], X.a->data[k]);
  }
  mtimes(Rz, X.a, Y.a);
  for (int j = 0; j < 4; j++) {
    // X(1, 1) is 0, so the expected value there is -0.0; EXPECT_EQ takes it as equal to 0.0, which
    // sameBits would not.
    EXPECT_EQ(Y(0, j), -X(1, j));
    EXPECT_EQ(Y(1, j), X(0, j));
    EXPECT_EQ(Y(2, j), X(2, j));
  }
  Emx E, Z;
  E.a->size[0] = 3;
  E.a->size[1] = 0;
  mtimes(Rz, E.a, Z.a);
  EXPECT_EQ(Z.a->size[0], 3);
  EXPECT_EQ(Z.a->size[1], 0);
}

TEST(CoordinateRotation, mtimes_refuses_matrix_without_three_rows)
{
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Emx X, Y;
  // Ten elements, while a product over three rows and five columns would read fifteen; the call
  // has to stop at the size check.
  X.a->size[0] = 2;
  X.a->size[1] = 5;
  support_emxEnsureCapacity_real_T(X.a, 0);
  EXPECT_THROW(mtimes(I, X.a, Y.a), emlrtRunTimeUnwind);
  EXPECT_STREQ(emlrtPendingErrorId(), "spintrace:mtimes:rows");
  emlrtClearPendingError();
}
