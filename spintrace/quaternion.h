/* Random unit quaternions (randrot) and the rotations of spintrace: points by
 * quaternions (q p conj(q), Hamilton product, q normalised first) and the ion's
 * 3 x N coordinate matrix by a 3 x 3 matrix (mtimes, BLAS dgemm). Called by the
 * thread running the main loop, outside its parallel loop (randrot draws from the
 * module stream). Quaternion arrays: four part columns a (scalar), b, c, d. */
#ifndef SPINTRACE_QUATERNION_H
#define SPINTRACE_QUATERNION_H

#include "emlrt.h"
#include "emxtypes.h"

/* n = trunc(n) unit quaternions from 4n normal deviates of the module stream
 * (quaternion k = deviates 4k-3 .. 4k divided by their norm); a, b, c, d become
 * n x 1. n must be finite and >= 0 (the trajectory count). */
void randrot(emlrtCTX ctx, real_T n, emxArray_real_T *a, emxArray_real_T *b,
             emxArray_real_T *c, emxArray_real_T *d);

/* Row k of P (n x 3, column-major) turned by quaternion k into row k of R, which
 * becomes n x 3. The four parts and P must have the same number of rows (raised
 * otherwise). */
void quaternionBase_rotatepoint(emlrtCTX ctx, const emxArray_real_T *a,
                                const emxArray_real_T *b, const emxArray_real_T *c,
                                const emxArray_real_T *d, const emxArray_real_T *P,
                                emxArray_real_T *R);

/* The point (0, f[1], 0) turned by every quaternion into the rows of R (n x 3);
 * bit for bit quaternionBase_rotatepoint on n rows of (0, f[1], 0). f[0] and f[2]
 * are not read. */
void b_quaternionBase_rotatepoint(emlrtCTX ctx, const emxArray_real_T *a,
                                  const emxArray_real_T *b, const emxArray_real_T *c,
                                  const emxArray_real_T *d, const real_T f[3],
                                  emxArray_real_T *R);

/* Y = M X for a 3 x 3 column-major M and a 3 x N X; Y becomes 3 x N (3 x 0 without
 * calling BLAS when N = 0). X must have 3 rows (raised otherwise); Y must be a
 * different record from X (BLAS writes Y while reading X). */
void mtimes(const real_T M[9], const emxArray_real_T *X, emxArray_real_T *Y);

#endif
