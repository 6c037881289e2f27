// Eigenvalues of the n x 3 result matrix: which path a matrix takes, the NaN
// results that never reach LAPACK, the heap-reference frame, and the
// standardisation of 2 x 2 Schur blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <lapacke.h>

#include "arrays.h"
#include "eig.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

/* A root context and a result record that starts with three stale values, so a
 * result that forgets to set its length shows. */
class NumericsEig : public ::testing::Test {
protected:
  emlrtCTX root = nullptr;
  emxArray_creal_T *V = nullptr;

  void SetUp() override
  {
    emlrtCreateRootTLS(&root, nullptr, nullptr, 1);
    support_emxInit_creal_T(nullptr, &V, 1, false);
    V->size[0] = 3;
    support_emxEnsureCapacity_creal_T(V, 0);
    for (int k = 0; k < 3; k++) {
      V->data[k].re = 99.0;
      V->data[k].im = 99.0;
    }
  }
  void TearDown() override
  {
    support_emxFree_creal_T(&V);
    emlrtDestroyRootTLS(&root);
  }

  /* eig of an n x 3 matrix given row by row (as one reads it). */
  void run(int32_T n, const std::vector<double> &rows)
  {
    emxArray_real_T *A = nullptr;
    support_emxInit_real_T(nullptr, &A, 2, false);
    A->size[0] = n;
    A->size[1] = 3;
    support_emxEnsureCapacity_real_T(A, 0);
    for (int32_T i = 0; i < n; i++) {
      for (int j = 0; j < 3; j++) {
        A->data[i + n * j] = rows[3 * i + j];
      }
    }
    eig(root, A, V);
    support_emxFree_real_T(&A);
  }

  std::vector<std::complex<double>> values() const
  {
    std::vector<std::complex<double>> v;
    for (int32_T k = 0; k < V->size[0]; k++) {
      v.emplace_back(V->data[k].re, V->data[k].im);
    }
    return v;
  }

  void expectAllNaN(int32_T length, const char *why)
  {
    ASSERT_EQ(V->size[0], length) << why;
    for (int32_T k = 0; k < length; k++) {
      EXPECT_TRUE(std::isnan(V->data[k].re)) << why << ", value " << k;
      EXPECT_EQ(V->data[k].im, 0.0) << why << ", value " << k;
    }
  }
};

/* The eigenvalues LAPACK's general complex routine gives for a 3 x 3 matrix. */
std::vector<std::complex<double>> generalEigenvalues(const std::vector<double> &rows)
{
  std::complex<double> a[9], w[3], vl[1], vr[1];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      a[i + 3 * j] = rows[3 * i + j];
    }
  }
  lapack_int info = LAPACKE_zgeev(LAPACK_COL_MAJOR, 'N', 'N', 3, a, 3, w, vl, 1, vr, 1);
  EXPECT_EQ(info, 0);
  return {w[0], w[1], w[2]};
}

/* Whether v holds exactly the values of `want` (within tol), in any order. */
bool sameSet(std::vector<std::complex<double>> v, std::vector<std::complex<double>> want,
             double tol)
{
  if (v.size() != want.size()) {
    return false;
  }
  for (const auto &w : want) {
    bool found = false;
    for (size_t k = 0; k < v.size() && !found; k++) {
      if (std::abs(v[k] - w) <= tol) {
        v.erase(v.begin() + (long)k);
        found = true;
      }
    }
    if (!found) {
      return false;
    }
  }
  return true;
}

} // namespace

TEST_F(NumericsEig, empty_matrix_gives_no_value)
{
  run(0, {});
  EXPECT_EQ(V->size[0], 0);
}

TEST_F(NumericsEig, non_finite_input_gives_one_nan_per_row_without_lapack)
{
  run(3, {1, 2, 3, 4, kNaN, 6, 7, 8, 9});
  expectAllNaN(3, "one NaN in a 3 x 3");
  run(4, {1, 0, 0, 0, 1, 0, 0, 0, 1, kInf, 0, 0});
  expectAllNaN(4, "an infinity in the fourth row of a 4 x 3");
}

TEST_F(NumericsEig, fewer_than_three_rows_give_three_nan_without_lapack)
{
  // LAPACK would reject the leading dimension (and print its error line); the
  // callers read three values.
  run(1, {1, 2, 3});
  expectAllNaN(3, "1 x 3");
  run(2, {1, 2, 3, 4, 5, 6});
  expectAllNaN(3, "2 x 3");
  run(2, {1, kNaN, 3, 4, 5, 6});
  expectAllNaN(3, "2 x 3 with a NaN");
}

TEST_F(NumericsEig, diagonal_matrix_keeps_the_schur_order)
{
  run(3, {1, 0, 0, 0, 2, 0, 0, 0, 3});
  ASSERT_EQ(V->size[0], 3);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(V->data[k].re, k + 1.0);
    EXPECT_EQ(V->data[k].im, 0.0);
  }
}

TEST_F(NumericsEig, symmetric_and_one_bit_asymmetric_matrices_take_different_paths)
{
  // Eigenvalues -0.0687..., 5.346..., 2.722... (trace 8, determinant -1). The
  // Schur form lists them in one order, the general complex routine in another,
  // so the order shows the path.
  std::vector<double> sym = {4, 1, 2, 1, 3, 0, 2, 0, 1};
  const double lo = -0.068707823329956508, hi = 5.3464621895674238, mid = 2.7222456337625323;
  run(3, sym);
  ASSERT_EQ(V->size[0], 3);
  EXPECT_NEAR(V->data[0].re, lo, 1e-13);
  EXPECT_NEAR(V->data[1].re, hi, 1e-13);
  EXPECT_NEAR(V->data[2].re, mid, 1e-13);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(V->data[k].im, 0.0) << "the real Schur path has no imaginary parts";
  }

  std::vector<double> skew = sym;
  skew[1] = std::nextafter(1.0, 2.0); /* A(1,2) differs from A(2,1) in the last bit */
  run(3, skew);
  ASSERT_EQ(V->size[0], 3);
  EXPECT_NEAR(V->data[0].re, hi, 1e-13);
  EXPECT_NEAR(V->data[1].re, lo, 1e-13);
  EXPECT_NEAR(V->data[2].re, mid, 1e-13);
  std::vector<std::complex<double>> want = generalEigenvalues(skew);
  std::vector<std::complex<double>> got = values();
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(got[k], want[k]) << "bit for bit the general routine, value " << k;
  }
}

TEST_F(NumericsEig, rotation_gives_plus_minus_i_and_one)
{
  run(3, {0, -1, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_TRUE(sameSet(values(), {{0, 1}, {0, -1}, {1, 0}}, 1e-15));
}

TEST_F(NumericsEig, taller_matrix_gives_the_leading_block_eigenvalues)
{
  // Row 4 lies outside the leading 3 x 3 block; it must only set the leading
  // dimension.
  run(4, {0, -1, 0, 1, 0, 0, 0, 0, 1, 7, 8, 9});
  EXPECT_TRUE(sameSet(values(), {{0, 1}, {0, -1}, {1, 0}}, 1e-15));
}

TEST_F(NumericsEig, closes_its_heap_frame_and_releases_its_work_copy)
{
  struct Case {
    int32_T n;
    std::vector<double> rows;
    const char *why;
  } cases[] = {
      {0, {}, "empty"},
      {2, {1, 2, 3, 4, 5, 6}, "too few rows"},
      {3, {1, kNaN, 0, 0, 1, 0, 0, 0, 1}, "non-finite"},
      {3, {2, 1, 0, 1, 2, 0, 0, 0, 5}, "symmetric"},
      {5, {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, "general, 5 rows"},
  };
  for (const Case &c : cases) {
    size_t depth = emlrtHeapReferenceDepth();
    int64_T blocks = emlrtLiveBlockCount();
    run(c.n, c.rows);
    EXPECT_EQ(emlrtHeapReferenceDepth(), depth) << c.why;
    EXPECT_EQ(emlrtLiveBlockCount(), blocks) << c.why;
  }
}

TEST_F(NumericsEig, refuses_matrix_without_three_columns_naming_it)
{
  emxArray_real_T *A = nullptr;
  support_emxInit_real_T(nullptr, &A, 2, false);
  A->size[0] = 3;
  A->size[1] = 2;
  support_emxEnsureCapacity_real_T(A, 0);
  emlrtClearPendingError();
  EXPECT_THROW(eig(root, A, V), emlrtRunTimeUnwind);
  EXPECT_STREQ(emlrtPendingErrorId(), "support:eig:notThreeColumns");
  EXPECT_NE(std::string(emlrtPendingErrorMessage()).find("eig"), std::string::npos);
  emlrtClearPendingError();
  support_emxFree_real_T(&A);
}

TEST(NumericsComplexSchur, rotation_removes_a_complex_block_keeping_the_eigenvalues)
{
  /* eig reaches this conversion only with the real Schur form of a symmetric
   * matrix, whose eigenvalues are real, so no block is ever left there: the
   * rotation branch is checked here on non-symmetric real Schur forms with a
   * complex pair, in the lower block (m = 3), in the upper block (m = 2), and as
   * LAPACK leaves it for a general matrix. */
  struct Case {
    std::vector<double> rows;
    bool lapack;
    const char *why;
  } cases[] = {
      {{2, 1, -1, 0, 1, -5, 0, 2, 1}, false, "lower block, eigenvalues 2 and 1 +- i sqrt(10)"},
      {{3, -2, 4, 1, 3, 1, 0, 0, -1}, false, "upper block, eigenvalues 3 +- i sqrt(2) and -1"},
      {{1, -3, 2, 4, 0, 1, -1, 2, 2}, true, "a general matrix through the Hessenberg and QR steps"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    double T[9];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        T[i + 3 * j] = c.rows[3 * i + j];
      }
    }
    if (c.lapack) {
      int32_T size[2] = {3, 3};
      xgehrd(T, size);
      xhseqr(T, size);
    }
    ASSERT_TRUE(T[1] != 0.0 || T[5] != 0.0) << "a 2 x 2 block is left";
    std::vector<double> rows(9);
    double frob = 0.0;
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        rows[3 * i + j] = T[i + 3 * j];
        frob += T[i + 3 * j] * T[i + 3 * j];
      }
    }
    creal_T Tc[9];
    rsf2csf(T, Tc);
    /* Upper triangular, unitarily similar (same Frobenius norm), with the
     * eigenvalues on the diagonal. */
    double frobC = 0.0;
    for (int k = 0; k < 9; k++) {
      frobC += Tc[k].re * Tc[k].re + Tc[k].im * Tc[k].im;
    }
    for (int k : {1, 2, 5}) {
      EXPECT_EQ(Tc[k].re, 0.0) << "below the diagonal, element " << k;
      EXPECT_EQ(Tc[k].im, 0.0) << "below the diagonal, element " << k;
    }
    EXPECT_NEAR(frobC, frob, 1e-12 * frob);
    std::vector<std::complex<double>> diag = {{Tc[0].re, Tc[0].im}, {Tc[4].re, Tc[4].im},
                                              {Tc[8].re, Tc[8].im}};
    std::vector<std::complex<double>> want = generalEigenvalues(rows);
    EXPECT_TRUE(sameSet(diag, want, 1e-12))
        << diag[0] << " " << diag[1] << " " << diag[2] << " against " << want[0] << " "
        << want[1] << " " << want[2];
    int complexCount = 0;
    for (const auto &d : diag) {
      complexCount += d.imag() != 0.0;
    }
    EXPECT_EQ(complexCount, 2) << "one complex pair";
  }
}

TEST(NumericsSchur2x2, standardised_blocks_reproduce_the_input)
{
  struct Case {
    double a, b, c, d;
    double rt1r, rt1i, rt2r, rt2i;
    const char *why;
  } cases[] = {
      {1, 2, 0, 3, 1, 0, 3, 0, "upper triangular: unchanged"},
      {0, 1, -1, 0, 0, 1, 0, -1, "already standard complex block: +-i"},
      {1, 0, 2, 3, 3, 0, 1, 0, "lower triangular: rows and columns swapped"},
      {4, 1, 2, 3, 5, 0, 2, 0, "real eigenvalues: made upper triangular"},
      {2, -5, 1, 0, 1, 2, 1, -2, "complex eigenvalues 1 +- 2i: equal diagonal"},
      {1, 1e-16, 1e-16, 1, 1, 0, 1, 0, "nearly equal real eigenvalues through the complex branch"},
  };
  for (const Case &t : cases) {
    double a = t.a, b = t.b, c = t.c, d = t.d;
    double rt1r, rt1i, rt2r, rt2i, cs, sn;
    xdlanv2(&a, &b, &c, &d, &rt1r, &rt1i, &rt2r, &rt2i, &cs, &sn);
    SCOPED_TRACE(t.why);
    EXPECT_NEAR(rt1r, t.rt1r, 1e-14);
    EXPECT_NEAR(rt1i, t.rt1i, 1e-14);
    EXPECT_NEAR(rt2r, t.rt2r, 1e-14);
    EXPECT_NEAR(rt2i, t.rt2i, 1e-14);
    EXPECT_EQ(rt2i, -rt1i);
    EXPECT_NEAR(cs * cs + sn * sn, 1.0, 1e-15) << "a rotation";
    // Standard form: triangular, or equal diagonal with off-diagonals of
    // opposite sign.
    EXPECT_TRUE(c == 0.0 || (a == d && b * c < 0.0)) << a << " " << b << " " << c << " " << d;
    // [a0 b0; c0 d0] = [cs -sn; sn cs] [a b; c d] [cs sn; -sn cs]
    double m11 = (cs * a - sn * c) * cs - (cs * b - sn * d) * sn;
    double m12 = (cs * a - sn * c) * sn + (cs * b - sn * d) * cs;
    double m21 = (sn * a + cs * c) * cs - (sn * b + cs * d) * sn;
    double m22 = (sn * a + cs * c) * sn + (sn * b + cs * d) * cs;
    EXPECT_NEAR(m11, t.a, 1e-14);
    EXPECT_NEAR(m12, t.b, 1e-14);
    EXPECT_NEAR(m21, t.c, 1e-14);
    EXPECT_NEAR(m22, t.d, 1e-14);
  }
}

TEST(NumericsSchur2x2, triangular_block_is_left_exactly_as_it_was)
{
  double a = 1, b = 2, c = 0, d = 3;
  double rt1r, rt1i, rt2r, rt2i, cs, sn;
  xdlanv2(&a, &b, &c, &d, &rt1r, &rt1i, &rt2r, &rt2i, &cs, &sn);
  EXPECT_EQ(cs, 1.0);
  EXPECT_EQ(sn, 0.0);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 2.0);
  EXPECT_EQ(d, 3.0);
  EXPECT_EQ(rt1r, 1.0);
  EXPECT_EQ(rt2r, 3.0);

  a = 0, b = 1, c = -1, d = 0;
  xdlanv2(&a, &b, &c, &d, &rt1r, &rt1i, &rt2r, &rt2i, &cs, &sn);
  EXPECT_EQ(cs, 1.0);
  EXPECT_EQ(sn, 0.0);
  EXPECT_EQ(rt1i, 1.0);
}

TEST(NumericsAnyNonFinite, looks_at_all_three_columns)
{
  emxArray_real_T *A = nullptr;
  support_emxInit_real_T(nullptr, &A, 2, false);
  A->size[0] = 2;
  A->size[1] = 3;
  support_emxEnsureCapacity_real_T(A, 0);
  EXPECT_FALSE(anyNonFinite(A));
  A->data[5] = -kInf; /* last element */
  EXPECT_TRUE(anyNonFinite(A));
  A->data[5] = 0.0;
  A->data[0] = kNaN;
  EXPECT_TRUE(anyNonFinite(A));
  support_emxFree_real_T(&A);
}
