/* Double to int32 conversion used wherever a count, an index or a thread number is
 * taken from a double input. Defined for every double: the generated code cast
 * directly, which is undefined for NaN, infinities and values beyond int32. */
#ifndef SUPPORT_CONVERT_H
#define SUPPORT_CONVERT_H

#include "rtwtypes.h"

/* Truncates toward zero; NaN gives 0; values beyond the int32 range saturate. */
static inline int32_T support_truncToInt32(real_T x)
{
  if (x != x) {
    return 0;
  }
  if (x >= 2147483647.0) {
    return 2147483647;
  }
  if (x <= -2147483648.0) {
    return (-2147483647 - 1);
  }
  return (int32_T)x;
}

/* A count taken from a double: truncated as above, negative counts give 0. */
static inline int32_T support_countOrZero(real_T count)
{
  int32_T n = support_truncToInt32(count);
  return n < 0 ? 0 : n;
}

/* Neither NaN nor infinite: x - x is 0 exactly for every finite x, NaN otherwise. */
static inline boolean_T support_isFinite(real_T x) { return x - x == 0.0; }

#endif
