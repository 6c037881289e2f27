/* Eigenvalues of the n x 3 result matrix of the trajectory engines, through LAPACK:
 * the real Schur form for a symmetric 3 x 3 input, the general complex routine
 * otherwise. Called by the drivers on the calling thread after their loops; never
 * from a parallel region (it opens a heap-reference frame on the given context). */
#ifndef SUPPORT_EIG_H
#define SUPPORT_EIG_H

#include "emlrt.h"
#include "emxtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills V (one dimension) with the eigenvalues of A (two dimensions, n x 3).
 * `ctx` is the module's root context (emlrtRootTLSGlobal), passed in because the
 * root context is a module global; the heap-reference frame opened on it is
 * closed again before the return. Lengths of V:
 *   n = 0                       0 values;
 *   n = 1 or 2                  3 values (NaN, 0), LAPACK is not called;
 *   n >= 3 and a non-finite A   n values (NaN, 0), LAPACK is not called;
 *   otherwise                   3 values: for a symmetric 3 x 3 A the diagonal of
 *                               its complex Schur form (in that order, not
 *                               sorted), else the eigenvalues of the leading
 *                               3 x 3 block in the order LAPACK returns them.
 * An A without exactly three columns is refused with the error
 * "support:eig:notThreeColumns". */
void eig(emlrtCTX ctx, const emxArray_real_T *A, emxArray_creal_T *V);

/* True when one of the 3n elements of the n x 3 matrix A is infinite or NaN. */
boolean_T anyNonFinite(const emxArray_real_T *A);

/* Hessenberg reduction of the 3 x 3 column-major T in place; when LAPACK reports
 * any failure every element of T becomes NaN and T_size becomes 3 x 3. */
void xgehrd(real_T T_data[9], int32_T T_size[2]);

/* QR iteration of the Hessenberg T in place to its real Schur form (upper
 * quasi-triangular); a rejected argument makes T all NaN, a missed convergence
 * leaves what LAPACK computed. */
void xhseqr(real_T T_data[9], int32_T T_size[2]);

/* Real Schur form T (3 x 3, column-major, upper quasi-triangular) to the complex
 * Schur form Tc: each non-zero subdiagonal element (a 2 x 2 block with complex
 * eigenvalues, or a block LAPACK left unconverged) is removed by one complex
 * Givens rotation built from the block's first eigenvalue, bottom block first.
 * The subdiagonal values tested are those of T; a NaN counts as non-zero. */
void rsf2csf(const real_T T[9], creal_T Tc[9]);

/* Schur factorisation of the real 2 x 2 block [a b; c d] in standard form:
 * [a b; c d] = [cs -sn; sn cs] [aa bb; cc dd] [cs sn; -sn cs], with cc = 0 when the
 * eigenvalues are real, and aa = dd, bb * cc < 0 when they are complex. The block
 * is replaced by the standard one; (rt1r, rt1i) and (rt2r, rt2i) are the
 * eigenvalues, rt2i = -rt1i. */
void xdlanv2(real_T *a, real_T *b, real_T *c, real_T *d, real_T *rt1r, real_T *rt1i,
             real_T *rt2r, real_T *rt2i, real_T *cs, real_T *sn);

#ifdef __cplusplus
}
#endif

#endif
