/* Arithmetic of the quadrature and the mean over cycles: the factorial table and
 * the blocked column sums (left to right inside blocks of 1024, block results
 * added in order, four-block groups paired). Pure; any thread. */
#ifndef SPINTRACE_SUMS_H
#define SPINTRACE_SUMS_H

#include "rtwtypes.h"

/* x(1 .. n), n >= 1. */
real_T sumColumnB(const real_T *x, int32_T n);
/* x(start .. start + n - 1), start counted from 1, n >= 1. */
real_T b_sumColumnB(const real_T *x, int32_T n, int32_T start);
/* The 4096 elements from x(start): (s1 + s2) + (s3 + s4) of four 1024-blocks. */
real_T sumColumnB4(const real_T *x, int32_T start);
/* S of the whole column x(1 .. n): 0 for n = 0, sumColumnB up to 4095 elements,
 * groups of 4096 and the rest beyond. */
real_T spintrace_columnSum(const real_T *x, int32_T n);

/* t(n) for n = 1 .. 170: the running double product t(n) = t(n - 1) * n. */
real_T spintrace_factorial(int32_T n);

#endif
