/* Small numeric routines of the trajectory engines: element-wise functions over
 * variable-size arrays, left-to-right sums, logical reductions, the scaled 2-norm,
 * a one-reflection least-squares division, the real cube root and the mean.
 * Called from drivers and from trajectory kernels on every thread at once: no
 * state, no host calls, no locks; they allocate only when a result record grows. */
#ifndef SUPPORT_NUMERICS_H
#define SUPPORT_NUMERICS_H

#include "emxtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every routine below that fills a result record sets the record's size first and
 * then grows it with the record's previous element count, so a caller may hand
 * the same record in call after call. Vector arguments count all their elements
 * (a column, a row or a one-dimensional record alike); a vector result is a
 * column: its first extent is the count and any further extents are 1. */

/* y = square root of each element of x. */
void b_sqrt(const emxArray_real_T *x, emxArray_real_T *y);
/* x = square root of each element of x, in place. */
void c_sqrt(emxArray_real_T *x);
/* *x = square root of *x. */
void d_sqrt(real_T *x);
/* y (n x 1) = x(i) * x(i). */
void b_power(const emxArray_real_T *x, emxArray_real_T *y);
/* y = 1 / x(i); y takes the shape of x when both records have the same number of
 * dimensions, otherwise it is a column. */
void rdivide(const emxArray_real_T *x, emxArray_real_T *y);
/* x(i) = exp(x(i)) for the three elements, in place. */
void b_exp(real_T x[3]);
/* |x| as a 1 x 1 variable-size result: y_data[0] and y_size = {1, 1}. */
void b_abs(real_T x, real_T *y_data, int32_T y_size[2]);
/* y (n x 1) = |x(i)|. */
void c_abs(const emxArray_real_T *x, emxArray_real_T *y);
/* y = |x| element by element, 18 doubles (a 6 x 3 block). */
void d_abs(const real_T x[18], real_T y[18]);

/* x(1) + x(2) + ... + x(n), added left to right; 0 for no element. */
real_T sum(const emxArray_real_T *x);
/* As sum, as a 1 x 1 variable-size result. */
void b_sum(const emxArray_real_T *x, real_T *y_data, int32_T y_size[2]);
/* Column sums of an n x 3 matrix (two dimensions), each added top to bottom;
 * zeros for n = 0. */
void c_sum(const emxArray_real_T *x, real_T y[3]);

/* b (m x 3, two dimensions) with v(j) in every row of column j; m is the count
 * truncated toward zero, and a count below 1 (NaN included) gives no row. */
void repmat(const real_T v[3], real_T count, emxArray_real_T *b);

/* True when some element is non-zero; false for no element. Result as a 1 x 1
 * variable-size logical. */
void any(const emxArray_boolean_T *x, boolean_T *y_data, int32_T y_size[2]);
/* Per column j of an n x 3 logical matrix: true when some element is non-zero. */
void b_any(const emxArray_boolean_T *x, boolean_T y[3]);
/* True when some element of a logical row is non-zero; false for no element. */
boolean_T c_any(const emxArray_boolean_T *x);
/* True when all three values are non-zero. */
boolean_T b_all(const boolean_T x[3]);
/* True when the n x 3 logical matrix has an element and all are non-zero; an
 * empty matrix gives false. */
boolean_T all(const emxArray_boolean_T *x);
/* The test of a condition held in a one-element logical. */
boolean_T ifWhileCond(boolean_T x);

/* 2-norm of a 3-vector, scaled so that neither overflow nor underflow of the
 * squares can occur; a NaN element gives NaN. */
real_T norm(const real_T x[3]);
/* The same scaled 2-norm over elements 2 and 3 only. */
real_T xnrm2(const real_T x[3]);
/* Least-squares x with x * b ~ a for rows a and b of three doubles (one Householder
 * reflection of b); 0 when b is zero or numerically rank deficient. */
real_T mrdivide(const real_T a[3], const real_T b[3]);
/* Real cube root: negative for negative x, exact cubes give their exact root. */
real_T nthroot(real_T x);
/* Running left-to-right sum of a row divided by its count; NaN for no element. */
real_T mean(const emxArray_real_T *x);

#ifdef __cplusplus
}
#endif

#endif
