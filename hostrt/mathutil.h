/* Scalar math of the host (the muDoubleScalar family) with the host's rules for
 * special values. Header-only so the trajectory kernels inline them; safe on any
 * thread, no state, no host calls. */
#ifndef HOSTRT_MATHUTIL_H
#define HOSTRT_MATHUTIL_H

#include <math.h>

#include "rtwtypes.h"

static inline boolean_T muDoubleScalarIsNaN(real_T x) { return isnan(x) != 0; }
static inline boolean_T muDoubleScalarIsInf(real_T x) { return isinf(x) != 0; }
static inline real_T muDoubleScalarSqrt(real_T x) { return sqrt(x); }
static inline real_T muDoubleScalarAbs(real_T x) { return fabs(x); }
static inline real_T muDoubleScalarExp(real_T x) { return exp(x); }
static inline real_T muDoubleScalarLog(real_T x) { return log(x); }
static inline real_T muDoubleScalarPower(real_T x, real_T y) { return pow(x, y); }
static inline real_T muDoubleScalarSin(real_T x) { return sin(x); }
static inline real_T muDoubleScalarCos(real_T x) { return cos(x); }
static inline real_T muDoubleScalarAcos(real_T x) { return acos(x); }
static inline real_T muDoubleScalarAsin(real_T x) { return asin(x); }
static inline real_T muDoubleScalarAtan(real_T x) { return atan(x); }
static inline real_T muDoubleScalarTan(real_T x) { return tan(x); }
static inline real_T muDoubleScalarAtan2(real_T y, real_T x) { return atan2(y, x); }
static inline real_T muDoubleScalarFloor(real_T x) { return floor(x); }
static inline real_T muDoubleScalarCeil(real_T x) { return ceil(x); }
static inline real_T muDoubleScalarHypot(real_T x, real_T y) { return hypot(x, y); }

/* Halves round away from zero (C round() does exactly that). */
static inline real_T muDoubleScalarRound(real_T x) { return round(x); }

/* Sign of 0 is 0; NaN stays NaN. */
static inline real_T muDoubleScalarSign(real_T x)
{
  if (x > 0.0) {
    return 1.0;
  }
  if (x < 0.0) {
    return -1.0;
  }
  return x == 0.0 ? 0.0 : x;
}

/* Minimum and maximum skip a NaN operand: the other one is returned, so a NaN
 * comes out only when both are NaN. */
static inline real_T muDoubleScalarMin(real_T a, real_T b)
{
  if (isnan(a)) {
    return b;
  }
  if (isnan(b)) {
    return a;
  }
  return b < a ? b : a;
}

static inline real_T muDoubleScalarMax(real_T a, real_T b)
{
  if (isnan(a)) {
    return b;
  }
  if (isnan(b)) {
    return a;
  }
  return b > a ? b : a;
}

static inline int32_T muIntScalarMax_sint32(int32_T a, int32_T b) { return a > b ? a : b; }
static inline int32_T muIntScalarMin_sint32(int32_T a, int32_T b) { return a < b ? a : b; }

#endif
