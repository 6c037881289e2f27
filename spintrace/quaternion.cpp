/* Random unit quaternions from the module stream and the rotations of spintrace's
 * start conditions and coordinates. Called by the thread running the main loop,
 * between its parallel loops (randrot draws from the module stream, which has no
 * lock). Element-wise steps are fused per quaternion; every product, sum and
 * quotient keeps the written order and bracketing. */
#include "quaternion.h"

#include "arrays.h"
#include "mathutil.h"
#include "quaternion_math.h"
#include "stream.h"

extern "C" void dgemm_(const char *transa, const char *transb, const int *m, const int *n,
                       const int *k, const double *alpha, const double *a, const int *lda,
                       const double *b, const int *ldb, const double *beta, double *c,
                       const int *ldc);

namespace {

/* Resizes a part array to n x 1 (or n for a one-dimensional record). */
void resizeColumn(emlrtCTX ctx, emxArray_real_T *x, int32_T n)
{
  const int32_T old = support_emxNumel(x);
  x->size[0] = n;
  for (int32_T j = 1; j < x->numDimensions; j++) {
    x->size[j] = 1;
  }
  support_emxGrow(ctx, x, old, sizeof(real_T), NULL);
}

/* Resizes R to n x 3. */
void resizeRows3(emlrtCTX ctx, emxArray_real_T *R, int32_T n)
{
  const int32_T old = support_emxNumel(R);
  R->size[0] = n;
  R->size[1] = 3;
  for (int32_T j = 2; j < R->numDimensions; j++) {
    R->size[j] = 1;
  }
  support_emxGrow(ctx, R, old, sizeof(real_T), NULL);
}

int32_T partCount(emlrtCTX ctx, const emxArray_real_T *a, const emxArray_real_T *b,
                  const emxArray_real_T *c, const emxArray_real_T *d)
{
  const int32_T n = support_emxNumel(a);
  if (support_emxNumel(b) != n || support_emxNumel(c) != n || support_emxNumel(d) != n) {
    emlrtRaiseText(ctx, "spintrace:rotatepoint:partSizes",
                   "The four quaternion part arrays must have the same number of elements.");
  }
  return n;
}

/* Vector part of q p conj(q) for one quaternion (a, b, c, d), normalised first
 * (no domain test: a sum of squares is never negative), and one point
 * quaternion p. */
inline void rotateOne(real_T qa, real_T qb, real_T qc, real_T qd, const real_T p[4],
                      real_T out[3])
{
  real_T q[4] = {qa, qb, qc, qd};
  support_quatDivideByNorm(q, support_quatSquaredNorm(q));
  support_quatRotate(q, p, out);
}

} // namespace

void randrot(emlrtCTX ctx, real_T n, emxArray_real_T *a, emxArray_real_T *b,
             emxArray_real_T *c, emxArray_real_T *d)
{
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  emxArray_real_T *Y;
  support_emxInit_real_T(ctx, &Y, 2, true);
  const real_T sz[3] = {4.0, n, 1.0};
  randn(sz, Y); /* 4 x trunc(n); quaternion k is column k */
  const int32_T m = Y->size[1];
  resizeColumn(ctx, a, m);
  resizeColumn(ctx, b, m);
  resizeColumn(ctx, c, m);
  resizeColumn(ctx, d, m);
  for (int32_T k = 0; k < m; k++) {
    real_T q[4] = {Y->data[4 * k], Y->data[4 * k + 1], Y->data[4 * k + 2], Y->data[4 * k + 3]};
    /* No domain test: a sum of squares is never negative; all-zero deviates give
     * 0/0 = NaN parts in this row only. */
    support_quatDivideByNorm(q, support_quatSquaredNorm(q));
    a->data[k] = q[0];
    b->data[k] = q[1];
    c->data[k] = q[2];
    d->data[k] = q[3];
  }
  support_emxFree_real_T(&Y);
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
}

void quaternionBase_rotatepoint(emlrtCTX ctx, const emxArray_real_T *a,
                                const emxArray_real_T *b, const emxArray_real_T *c,
                                const emxArray_real_T *d, const emxArray_real_T *P,
                                emxArray_real_T *R)
{
  const int32_T n = partCount(ctx, a, b, c, d);
  if (P->numDimensions < 2 || P->size[1] != 3 || P->size[0] != n) {
    emlrtRaiseText(ctx, "spintrace:rotatepoint:pointSizes",
                   "The point array must have 3 columns and one row per quaternion.");
  }
  resizeRows3(ctx, R, n);
  for (int32_T k = 0; k < n; k++) {
    const real_T p[4] = {0.0, P->data[k], P->data[k + n], P->data[k + 2 * n]};
    real_T out[3];
    rotateOne(a->data[k], b->data[k], c->data[k], d->data[k], p, out);
    R->data[k] = out[0];
    R->data[k + n] = out[1];
    R->data[k + 2 * n] = out[2];
  }
}

void b_quaternionBase_rotatepoint(emlrtCTX ctx, const emxArray_real_T *a,
                                  const emxArray_real_T *b, const emxArray_real_T *c,
                                  const emxArray_real_T *d, const real_T f[3],
                                  emxArray_real_T *R)
{
  const int32_T n = partCount(ctx, a, b, c, d);
  resizeRows3(ctx, R, n);
  /* The point (0, f[1], 0): the zero parts are real multiplications by 0.0, so an
   * infinite or NaN quaternion part gives NaN exactly as in the general routine. */
  const real_T p[4] = {0.0, 0.0, f[1], 0.0};
  for (int32_T k = 0; k < n; k++) {
    real_T out[3];
    rotateOne(a->data[k], b->data[k], c->data[k], d->data[k], p, out);
    R->data[k] = out[0];
    R->data[k + n] = out[1];
    R->data[k + 2 * n] = out[2];
  }
}

void mtimes(const real_T M[9], const emxArray_real_T *X, emxArray_real_T *Y)
{
  if (X->numDimensions < 2 || X->size[0] != 3) {
    emlrtRaiseText(NULL, "spintrace:mtimes:rows", "The coordinate matrix must have 3 rows.");
  }
  const int32_T N = X->size[1];
  const int32_T old = support_emxNumel(Y);
  Y->size[0] = 3;
  Y->size[1] = N;
  support_emxEnsureCapacity_real_T(Y, old);
  if (N == 0) {
    return;
  }
  const char tr = 'N';
  const int m = 3, k = 3, ld = 3, nn = N;
  const double one = 1.0, zero = 0.0;
  dgemm_(&tr, &tr, &m, &nn, &k, &one, M, &ld, X->data, &ld, &zero, Y->data, &ld);
}
