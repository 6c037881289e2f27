/* The angle between the spaces spanned by two 1 x 3 rows, the one-row singular
 * value decomposition and rank test it rests on, the level-1 vector routines of
 * that decomposition, and the in-place arc cosine of diffuse re-emission.
 * Called by the trajectory kernels on every thread at once: no state, no host
 * call, no allocation, no BLAS (the plane rotation is computed here). */
#ifndef ORBITDRIFT_SUBSPACE_H
#define ORBITDRIFT_SUBSPACE_H

#include "rtwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* *x = acos(*x), radians; outside [-1, 1] the host's acos decides (NaN). */
void b_acos(real_T *x);

/* Angle in radians (0 ... pi/2) between the column spaces of the rows a and b,
 * each read as a 1 x 3 matrix. Both bases are one-row, so for two finite
 * non-zero rows the angle is 0 exactly; a zero or non-finite first row with a
 * finite non-zero second row gives pi/2, a zero or non-finite second row 0. */
real_T subspace(const real_T a[3], const real_T b[3]);

/* Orthonormal basis u (1 x 1: +1 or -1, NaN for a non-finite row) of the row x,
 * and its rank r (0 or 1) by the tolerance 3 * s * eps. */
void modified_orth(const real_T x[3], real_T *u, int32_T *r);

/* Singular value decomposition of the 1 x 3 matrix x: x = U * s * V(:, 1)'.
 * U is sign(x(1)) with +1 for 0, s = |x|_2 >= 0; V is 3 x 3, column-major. */
void xzsvdc(const real_T x[3], real_T *U, real_T *s, real_T V[9]);

/* Level-1 routines on 1-based positions of plain arrays. */
void xscal(real_T a, real_T x[], int32_T i0);                 /* x(i0 .. i0+2) *= a */
real_T xdotc(int32_T n, const real_T x[], int32_T i0, const real_T y[], int32_T j0);
void xaxpy(int32_T n, real_T a, const real_T x[], int32_T i0, real_T y[], int32_T j0);
void xrotg(real_T *a, real_T *b, real_T *c, real_T *s);       /* plane rotation */
void xrot(real_T V[9], int32_T j0, real_T c, real_T s);       /* columns 1 and j0.. */
void xswap(real_T V[9], int32_T i0, int32_T j0);

#ifdef __cplusplus
}
#endif

#endif
