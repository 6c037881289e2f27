/* Small routines of the orbitdrift driver: element-wise squares of a column, and the
 * mean of the 2000 projections of the tensor evaluation.
 * Pure: safe on any thread; they allocate only when a result record grows. */
#ifndef ORBITDRIFT_ROUTINES_H
#define ORBITDRIFT_ROUTINES_H

#include "emxtypes.h"

/* y (one dimension, n) = x(i) * x(i) over the n elements of x. */
void power_col(const emxArray_real_T *x, emxArray_real_T *y);

/* Sum of the 2000 values, strictly in index order from the first, over 2000.0. */
real_T mean2000(const real_T p[2000]);

#endif
