/* Projected-area arithmetic: sampling box, hit test, blocked mean. Called from the
 * loop bodies of every thread on their own buffers, and from the driver for the
 * mean. No host call, no allocation, no shared state. */
#include "area.h"

#include "mathutil.h"

void shadowcast_sampleBox(const real_T *fxx, const real_T *fyy, const real_T *rad,
                          real_T radgas, int32_T n, real_T box[4])
{
  /* Every atom's enlarged disc is taken into account, not only those of the
   * extreme centres: with unequal radii a larger atom further in can reach past
   * the extreme one, and the part of it outside the box would be lost. The terms
   * are formed as (c -/+ radgas) -/+ rad, so for equal radii each bound is
   * exactly the one of the extreme centre. */
  const real_T *c[2] = {fxx, fyy};
  for (int32_T axis = 0; axis < 2; axis++) {
    const real_T *v = c[axis];
    real_T lo = 0.0;
    real_T hi = 0.0;
    bool any = false;
    for (int32_T k = 0; k < n; k++) {
      /* A NaN coordinate is left out, as the extreme searches leave it out. */
      if (muDoubleScalarIsNaN(v[k])) {
        continue;
      }
      real_T l = (v[k] - radgas) - rad[k];
      real_T h = (v[k] + radgas) + rad[k];
      if (!any) {
        lo = l;
        hi = h;
        any = true;
      } else {
        /* A NaN bound (NaN radius) stays: the box of an undefined disc is
         * undefined. Otherwise only a strict improvement replaces. */
        if (!muDoubleScalarIsNaN(lo) && (l < lo || muDoubleScalarIsNaN(l))) {
          lo = l;
        }
        if (!muDoubleScalarIsNaN(hi) && (h > hi || muDoubleScalarIsNaN(h))) {
          hi = h;
        }
      }
    }
    if (!any && n > 0) {
      lo = v[0]; /* every coordinate NaN: the bounds are NaN */
      hi = v[0];
    }
    box[2 * axis] = lo;
    box[2 * axis + 1] = hi;
  }
}

int32_T shadowcast_countHits(const real_T *px, const real_T *py, int32_T np, const real_T *ax,
                             const real_T *ay, const real_T *totRad, int32_T na, int8_T *inOut,
                             const volatile uint8_T *breakFlag)
{
  int32_T count = 0;
  for (int32_T j = 0; j < np; j++) {
    const real_T rx = px[j];
    const real_T ry = py[j];
    for (int32_T k = 0; k < na; k++) {
      const real_T t = totRad[k];
      /* The four comparisons of the bounding square come before the square
       * root, so most atoms cost two comparisons. The two of an axis are
       * combined without a branch between them: comparisons have no side
       * effects, so the outcome is that of testing them one by one, and the
       * one branch left (is the point level with the atom in x?) is almost
       * always not taken and so well predicted. A point on the square's edge is
       * outside; a NaN fails every comparison (a miss). */
      const bool inX = (rx > ax[k] - t) & (ax[k] + t > rx);
      if (inX && ((ry > ay[k] - t) & (t + ay[k] > ry))) {
        const real_T dy = ry - ay[k];
        const real_T dx = rx - ax[k];
        if (t >= muDoubleScalarSqrt(dy * dy + dx * dx)) {
          inOut[j] = 1;
          count++;
          break;
        }
      }
      if (*breakFlag != 0U) {
        return -1;
      }
    }
    if (*breakFlag != 0U) {
      return -1;
    }
  }
  return count;
}

static real_T sumRun(const real_T *x, int32_T n)
{
  real_T s = 0.0;
  if (n > 0) {
    s = x[0];
    for (int32_T k = 1; k < n; k++) {
      s += x[k];
    }
  }
  return s;
}

real_T b_sumColumnB(const real_T *x, int32_T n, int32_T start)
{
  const real_T *v = x + (start - 1);
  if (n <= 1024) {
    return sumRun(v, n);
  }
  int32_T blocks = n / 1024;
  real_T s = sumRun(v, 1024);
  for (int32_T b = 1; b < blocks; b++) {
    s += sumRun(v + 1024 * b, 1024);
  }
  int32_T rest = n - 1024 * blocks;
  if (rest > 0) {
    s += sumRun(v + 1024 * blocks, rest);
  }
  return s;
}

real_T sumColumnB(const real_T *x, int32_T n) { return b_sumColumnB(x, n, 1); }

real_T sumColumnB4(const real_T *x, int32_T start)
{
  const real_T *v = x + (start - 1);
  real_T s1 = sumRun(v, 1024);
  real_T s2 = sumRun(v + 1024, 1024);
  real_T s3 = sumRun(v + 2048, 1024);
  real_T s4 = sumRun(v + 3072, 1024);
  return (s1 + s2) + (s3 + s4);
}

real_T mean(const real_T *x, int32_T n)
{
  if (n == 0) {
    return 0.0 / (real_T)n; /* 0 / 0: NaN */
  }
  real_T s;
  if (n <= 4095) {
    s = sumColumnB(x, n);
  } else {
    int32_T blocks = n / 4096;
    s = sumColumnB4(x, 1);
    for (int32_T b = 1; b < blocks; b++) {
      s += sumColumnB4(x, 4096 * b + 1);
    }
    int32_T rest = n - 4096 * blocks;
    if (rest > 0) {
      s += b_sumColumnB(x, rest, 4096 * blocks + 1);
    }
  }
  return s / (real_T)n;
}
