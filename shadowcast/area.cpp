/* Projected-area arithmetic: sampling box, hit test, blocked mean. Called from the
 * loop bodies of every thread on their own buffers, and from the driver for the
 * mean. No host call, no allocation, no shared state. */
#include "area.h"

#include "mathutil.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/* The rest of the hit test for an atom whose bounding square the point lies
 * level with in x: the y edges of the square, then the distance. */
static inline bool hitsLevelAtom(real_T rx, real_T ry, real_T ax, real_T ay, real_T t)
{
  if (ry > ay - t && t + ay > ry) {
    const real_T dy = ry - ay;
    const real_T dx = rx - ax;
    return t >= muDoubleScalarSqrt(dy * dy + dx * dx);
  }
  return false;
}

int32_T shadowcast_countHits(const real_T *px, const real_T *py, int32_T np, const real_T *ax,
                             const real_T *ay, const real_T *totRad, int32_T na, int8_T *inOut,
                             const volatile uint8_T *breakFlag)
{
  /* Per atom the tests run in the order rx > ax - t, ax + t > rx, the two y
   * edges, then t >= distance, stopping at the first that fails; the four
   * comparisons of the bounding square come before the square root. A point on
   * the square's edge is outside; a NaN fails every comparison (a miss). */
  int32_T count = 0;
  for (int32_T j = 0; j < np; j++) {
    const real_T rx = px[j];
    const real_T ry = py[j];
    int32_T k = 0;
    bool hit = false;
#if defined(__SSE2__)
    /* The two x comparisons of two atoms at a time, without branches: they
     * have no side effects, so their outcome is that of testing them one by
     * one, and the branch that remains (is the point level with either atom?)
     * is almost never taken, where the first comparison alone would send the
     * branch predictor the wrong way half of the time. Lane by lane the
     * subtraction, addition and ordered comparisons are those of the scalar
     * code, so the results are the same bit for bit. */
    const __m128d vrx = _mm_set1_pd(rx);
    for (; k + 1 < na; k += 2) {
      const __m128d a = _mm_loadu_pd(ax + k);
      const __m128d t = _mm_loadu_pd(totRad + k);
      const __m128d level = _mm_and_pd(_mm_cmplt_pd(_mm_sub_pd(a, t), vrx),
                                       _mm_cmplt_pd(vrx, _mm_add_pd(a, t)));
      const int lanes = _mm_movemask_pd(level);
      if (lanes != 0) {
        if ((lanes & 1) != 0 && hitsLevelAtom(rx, ry, ax[k], ay[k], totRad[k])) {
          hit = true;
          break;
        }
        if ((lanes & 2) != 0 && hitsLevelAtom(rx, ry, ax[k + 1], ay[k + 1], totRad[k + 1])) {
          hit = true;
          break;
        }
      }
      if (*breakFlag != 0U) {
        return -1;
      }
    }
#endif
    for (; !hit && k < na; k++) {
      const real_T t = totRad[k];
      if (rx > ax[k] - t && ax[k] + t > rx && hitsLevelAtom(rx, ry, ax[k], ay[k], t)) {
        hit = true;
        break;
      }
      if (*breakFlag != 0U) {
        return -1;
      }
    }
    if (hit) {
      inOut[j] = 1;
      count++;
    }
    if (*breakFlag != 0U) {
      return -1;
    }
  }
  return count;
}

real_T mean(const real_T *x, int32_T n)
{
  if (n == 0) {
    return 0.0 / (real_T)n; /* 0 / 0: NaN */
  }
  return support_blockedColumnSum(x, n) / (real_T)n;
}
