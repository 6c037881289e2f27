/* Blocked column sums: left to right inside blocks of 1024, block sums added in
 * order, groups of four blocks paired as (s1 + s2) + (s3 + s4). The blocking
 * decides the rounding, so it is part of the result. Used by the means of the
 * collision-integral and projected-area modules. Pure; any thread. */
#ifndef SUPPORT_BLOCKEDSUM_H
#define SUPPORT_BLOCKEDSUM_H

#include "rtwtypes.h"

/* x(1 .. n); 0 for n = 0. */
real_T sumColumnB(const real_T *x, int32_T n);
/* x(start .. start + n - 1), start counted from 1. */
real_T b_sumColumnB(const real_T *x, int32_T n, int32_T start);
/* The 4096 elements from x(start): (s1 + s2) + (s3 + s4) of four 1024-blocks. */
real_T sumColumnB4(const real_T *x, int32_T start);
/* The whole column x(1 .. n): 0 for n = 0, sumColumnB up to 4095 elements, then
 * groups of 4096 in order and the rest. */
real_T support_blockedColumnSum(const real_T *x, int32_T n);

#endif
