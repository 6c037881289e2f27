/* Eigenvalues of a 3-column matrix for the orbitsweep and orbitdrift drivers (see
 * eig.h), through LAPACKE. Calling thread only, outside parallel regions; the only
 * host calls are the heap-reference frame, the NaN constant and the shape error. */
#include "eig.h"

#include <complex>
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <lapacke.h>

#include "arrays.h"
#include "mathutil.h"

namespace {

const real_T kFourEps = 8.881784197001252e-16; /* 4 * 2^-52 */

/* -1 for a negative x, +1 otherwise (zero and NaN included). */
inline real_T sgn(real_T x) { return x < 0.0 ? -1.0 : 1.0; }

/* Element (i, j), counted from 1, of a column-major 3 x 3 matrix. */
inline int at(int i, int j) { return (i - 1) + 3 * (j - 1); }

void setLength(emxArray_creal_T *V, int32_T n)
{
  int32_T old = support_emxNumel(V);
  V->size[0] = n;
  for (int32_T d = 1; d < V->numDimensions; d++) {
    V->size[d] = 1;
  }
  support_emxEnsureCapacity_creal_T(V, old);
}

void fillNaN(emxArray_creal_T *V, int32_T n)
{
  setLength(V, n);
  real_T nan = mxGetNaN();
  for (int32_T i = 0; i < n; i++) {
    V->data[i].re = nan;
    V->data[i].im = 0.0;
  }
}

bool isSymmetric3(const real_T *a)
{
  for (int j = 1; j <= 3; j++) {
    for (int i = 1; i <= j; i++) {
      if (!(a[at(i, j)] == a[at(j, i)])) {
        return false;
      }
    }
  }
  return true;
}

void symmetricPath(const real_T *a, emxArray_creal_T *V)
{
  real_T T[9];
  int32_T T_size[2] = {3, 3};
  for (int k = 0; k < 9; k++) {
    T[k] = a[k];
  }
  xgehrd(T, T_size);
  xhseqr(T, T_size);
  creal_T Tc[9];
  rsf2csf(T, Tc);
  setLength(V, 3);
  V->data[0] = Tc[at(1, 1)];
  V->data[1] = Tc[at(2, 2)];
  V->data[2] = Tc[at(3, 3)];
}

/* Eigenvalues of the leading 3 x 3 block of the n x 3 matrix (n >= 3, so the
 * leading dimension n is one LAPACK accepts). */
void generalPath(emlrtCTX ctx, const emxArray_real_T *A, emxArray_creal_T *V)
{
  int32_T n = A->size[0];
  emxArray_creal_T *Ac = nullptr;
  support_emxInit_creal_T(ctx, &Ac, 2, true);
  Ac->size[0] = n;
  Ac->size[1] = 3;
  support_emxEnsureCapacity_creal_T(Ac, 0);
  int32_T count = 3 * n;
  for (int32_T k = 0; k < count; k++) {
    Ac->data[k].re = A->data[k];
    Ac->data[k].im = 0.0;
  }
  std::complex<double> w[3];
  std::complex<double> vl[1];
  std::complex<double> vr[1];
  lapack_int info = LAPACKE_zgeev(LAPACK_COL_MAJOR, 'N', 'N', 3,
                                  reinterpret_cast<std::complex<double> *>(Ac->data), n, w, vl,
                                  1, vr, 1);
  setLength(V, 3);
  if (info < 0) {
    real_T nan = mxGetNaN();
    for (int k = 0; k < 3; k++) {
      V->data[k].re = nan;
      V->data[k].im = 0.0;
    }
  } else {
    /* A positive info (no convergence) passes: the values LAPACK left are used. */
    for (int k = 0; k < 3; k++) {
      V->data[k].re = w[k].real();
      V->data[k].im = w[k].imag();
    }
  }
  support_emxFree_creal_T(&Ac);
}

} // namespace

extern "C" {

boolean_T anyNonFinite(const emxArray_real_T *A)
{
  int32_T count = 3 * A->size[0];
  for (int32_T k = 0; k < count; k++) {
    if (muDoubleScalarIsInf(A->data[k]) || muDoubleScalarIsNaN(A->data[k])) {
      return true;
    }
  }
  return false;
}

void xgehrd(real_T T_data[9], int32_T T_size[2])
{
  real_T tau[2];
  lapack_int info = LAPACKE_dgehrd(LAPACK_COL_MAJOR, 3, 1, 3, T_data, 3, tau);
  if (info != 0) {
    real_T nan = mxGetNaN();
    T_size[0] = 3;
    T_size[1] = 3;
    for (int k = 0; k < 9; k++) {
      T_data[k] = nan;
    }
  }
}

void xhseqr(real_T T_data[9], int32_T T_size[2])
{
  real_T wr[3];
  real_T wi[3];
  real_T z = 0.0; /* not referenced without Schur vectors */
  lapack_int info = LAPACKE_dhseqr(LAPACK_COL_MAJOR, 'S', 'N', 3, 1, 3, T_data, 3, wr, wi, &z, 3);
  if (info < 0) {
    real_T nan = mxGetNaN();
    T_size[0] = 3;
    T_size[1] = 3;
    for (int k = 0; k < 9; k++) {
      T_data[k] = nan;
    }
  }
}

void xdlanv2(real_T *a, real_T *b, real_T *c, real_T *d, real_T *rt1r, real_T *rt1i,
             real_T *rt2r, real_T *rt2i, real_T *cs, real_T *sn)
{
  if (*c == 0.0) {
    /* Already upper triangular. */
    *cs = 1.0;
    *sn = 0.0;
  } else if (*b == 0.0) {
    /* Lower triangular: swap rows and columns. */
    *cs = 0.0;
    *sn = 1.0;
    real_T temp = *d;
    *d = *a;
    *a = temp;
    *b = -*c;
    *c = 0.0;
  } else if (*a - *d == 0.0 && sgn(*b) != sgn(*c)) {
    /* Already standard: equal diagonal, off-diagonal of opposite signs. */
    *cs = 1.0;
    *sn = 0.0;
  } else {
    real_T temp = *a - *d;
    real_T p = 0.5 * temp;
    real_T bcmax = muDoubleScalarMax(muDoubleScalarAbs(*b), muDoubleScalarAbs(*c));
    real_T bcmis =
        muDoubleScalarMin(muDoubleScalarAbs(*b), muDoubleScalarAbs(*c)) * sgn(*b) * sgn(*c);
    real_T scale = muDoubleScalarMax(muDoubleScalarAbs(p), bcmax);
    real_T z = (p / scale) * p + (bcmax / scale) * bcmis;
    if (z >= kFourEps) {
      /* Real eigenvalues: make the block upper triangular. */
      z = p + sgn(p) * muDoubleScalarSqrt(scale) * muDoubleScalarSqrt(z);
      *a = *d + z;
      *d -= (bcmax / z) * bcmis;
      real_T tau = muDoubleScalarHypot(*c, z);
      *cs = z / tau;
      *sn = *c / tau;
      *b -= *c;
      *c = 0.0;
    } else {
      /* Complex or nearly equal real eigenvalues: make the diagonal equal. */
      real_T sigma = *b + *c;
      real_T tau = muDoubleScalarHypot(sigma, temp);
      *cs = muDoubleScalarSqrt(0.5 * (1.0 + muDoubleScalarAbs(sigma) / tau));
      *sn = -(p / (tau * *cs)) * sgn(sigma);
      real_T aa = *a * *cs + *b * *sn;
      real_T bb = -*a * *sn + *b * *cs;
      real_T cc = *c * *cs + *d * *sn;
      real_T dd = -*c * *sn + *d * *cs;
      *b = bb * *cs + dd * *sn;
      *c = -aa * *sn + cc * *cs;
      temp = 0.5 * ((aa * *cs + cc * *sn) + (-bb * *sn + dd * *cs));
      *a = temp;
      *d = temp;
      if (*c != 0.0) {
        if (*b == 0.0) {
          *b = -*c;
          *c = 0.0;
          real_T t = *cs;
          *cs = -*sn;
          *sn = t;
        } else if (sgn(*b) == sgn(*c)) {
          /* Real after all: split the equal diagonal into the two roots. */
          real_T sab = muDoubleScalarSqrt(muDoubleScalarAbs(*b));
          real_T sac = muDoubleScalarSqrt(muDoubleScalarAbs(*c));
          p = sab * sac;
          if (*c < 0.0) {
            p = -p;
          }
          tau = 1.0 / muDoubleScalarSqrt(muDoubleScalarAbs(*b + *c));
          *a = temp + p;
          *d = temp - p;
          *b -= *c;
          *c = 0.0;
          real_T cs1 = sab * tau;
          real_T sn1 = sac * tau;
          real_T t = *cs * cs1 - *sn * sn1;
          *sn = *cs * sn1 + *sn * cs1;
          *cs = t;
        }
      }
    }
  }
  *rt1r = *a;
  *rt2r = *d;
  if (*c != 0.0) {
    *rt1i = muDoubleScalarSqrt(muDoubleScalarAbs(*b)) * muDoubleScalarSqrt(muDoubleScalarAbs(*c));
    *rt2i = -*rt1i;
  } else {
    *rt1i = 0.0;
    *rt2i = 0.0;
  }
}

void rsf2csf(const real_T T[9], creal_T Tc[9])
{
  for (int k = 0; k < 9; k++) {
    Tc[k].re = T[k];
    Tc[k].im = 0.0;
  }
  for (int m = 3; m >= 2; m--) {
    real_T sub = T[at(m, m - 1)];
    if (sub != 0.0) { /* a NaN counts as non-zero */
      real_T a = T[at(m - 1, m - 1)];
      real_T b = T[at(m - 1, m)];
      real_T c = T[at(m, m - 1)];
      real_T d = T[at(m, m)];
      real_T rt1r, rt1i, rt2r, rt2i, cs, sn;
      xdlanv2(&a, &b, &c, &d, &rt1r, &rt1i, &rt2r, &rt2i, &cs, &sn);

      real_T muRe = rt1r - T[at(m, m)];
      real_T muIm = rt1i;
      real_T r = muDoubleScalarHypot(muDoubleScalarHypot(muRe, muIm), sub);
      creal_T g;
      if (muIm != 0.0) {
        g.re = muRe != 0.0 ? muRe / r : 0.0;
        g.im = muIm / r;
      } else {
        g.re = muRe / r;
        g.im = 0.0;
      }
      real_T s = sub / r;

      /* Rows m-1 and m: (x, y) <- (conj(g) x + s y, -s x + g y). */
      for (int j = m - 1; j <= 3; j++) {
        creal_T x = Tc[at(m - 1, j)];
        creal_T y = Tc[at(m, j)];
        Tc[at(m - 1, j)].re = (g.re * x.re + g.im * x.im) + s * y.re;
        Tc[at(m - 1, j)].im = (g.re * x.im - g.im * x.re) + s * y.im;
        Tc[at(m, j)].re = (-s * x.re) + (g.re * y.re - g.im * y.im);
        Tc[at(m, j)].im = (-s * x.im) + (g.re * y.im + g.im * y.re);
      }
      /* Columns m-1 and m: (x, y) <- (x g + y s, -x s + y conj(g)). */
      for (int i = 1; i <= m; i++) {
        creal_T x = Tc[at(i, m - 1)];
        creal_T y = Tc[at(i, m)];
        Tc[at(i, m - 1)].re = (x.re * g.re - x.im * g.im) + y.re * s;
        Tc[at(i, m - 1)].im = (x.re * g.im + x.im * g.re) + y.im * s;
        Tc[at(i, m)].re = (-x.re * s) + (y.re * g.re + y.im * g.im);
        Tc[at(i, m)].im = (-x.im * s) + (y.im * g.re - y.re * g.im);
      }
      Tc[at(m, m - 1)].re = 0.0;
      Tc[at(m, m - 1)].im = 0.0;
    }
  }
}

void eig(emlrtCTX ctx, const emxArray_real_T *A, emxArray_creal_T *V)
{
  if (A->numDimensions != 2 || A->size[1] != 3) {
    emlrtRaiseText(ctx, "support:eig:notThreeColumns",
                   "eig: the matrix must have two dimensions and 3 columns.");
  }
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  int32_T n = A->size[0];
  if (n == 0) {
    setLength(V, 0);
  } else if (n < 3) {
    /* LAPACK would reject the leading dimension n < 3 (printing its error line
     * and reading past the matrix); its rejection means NaN, so give that. */
    fillNaN(V, 3);
  } else if (anyNonFinite(A)) {
    fillNaN(V, n);
  } else if (n == 3 && isSymmetric3(A->data)) {
    symmetricPath(A->data, V);
  } else {
    generalPath(ctx, A, V);
  }
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
}

} // extern "C"
