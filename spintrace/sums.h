/* Arithmetic of the quadrature and the mean over cycles: the factorial table and
 * the blocked column sums (left to right inside blocks of 1024, block results
 * added in order, four-block groups paired). Pure; any thread. */
#ifndef SPINTRACE_SUMS_H
#define SPINTRACE_SUMS_H

#include "blockedsum.h"
#include "rtwtypes.h"

/* The blocked sums are module support's; S of the whole column is its blocked
 * column sum. */
real_T spintrace_columnSum(const real_T *x, int32_T n);

/* t(n) for n = 1 .. 170: the running double product t(n) = t(n - 1) * n. */
real_T spintrace_factorial(int32_T n);

#endif
