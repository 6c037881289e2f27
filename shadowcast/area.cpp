/* Projected-area arithmetic: sampling box, hit test, blocked mean. Called from the
 * loop bodies of every thread on their own buffers, and from the driver for the
 * mean. No host call, no allocation, no shared state. */
#include "area.h"

#include <math.h>

#include "mathutil.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/* The bounds of one axis exactly as the one-by-one scan below gives them, four
 * atoms at a time, when that is possible: false (and nothing written) when a
 * bound is NaN somewhere, which the scan treats atom by atom, or when lanes
 * end on equal bounds of different bits (+0 and -0), where only the scan
 * knows which came first. Otherwise every lane keeps its first smallest
 * (largest) bound, as the scan does, and equal values have equal bits, so the
 * lane merged in does not matter. */
static bool boxAxisPacked(const real_T *v, const real_T *rad, real_T radgas, int32_T n,
                          real_T *loOut, real_T *hiOut)
{
#if defined(__SSE2__)
  if (n < 4) {
    return false;
  }
  const __m128d g = _mm_set1_pd(radgas);
  /* _mm_min_pd(l, lo) is (l < lo) ? l : lo and _mm_max_pd(h, hi) is
   * (h > hi) ? h : hi: the strict improvement of the scan. */
  __m128d lo0 = _mm_sub_pd(_mm_sub_pd(_mm_loadu_pd(v), g), _mm_loadu_pd(rad));
  __m128d hi0 = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(v), g), _mm_loadu_pd(rad));
  __m128d lo1 = _mm_sub_pd(_mm_sub_pd(_mm_loadu_pd(v + 2), g), _mm_loadu_pd(rad + 2));
  __m128d hi1 = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(v + 2), g), _mm_loadu_pd(rad + 2));
  __m128d bad = _mm_or_pd(_mm_cmpunord_pd(lo0, hi0), _mm_cmpunord_pd(lo1, hi1));
  int32_T k = 4;
  for (;; k += 4) {
    /* The last block overlaps the one before: an atom seen twice cannot move a
     * smallest or largest value. */
    if (k + 4 > n) {
      if (k == n) {
        break;
      }
      k = n - 4;
    }
    const __m128d v0 = _mm_loadu_pd(v + k);
    const __m128d v1 = _mm_loadu_pd(v + k + 2);
    const __m128d r0 = _mm_loadu_pd(rad + k);
    const __m128d r1 = _mm_loadu_pd(rad + k + 2);
    const __m128d l0 = _mm_sub_pd(_mm_sub_pd(v0, g), r0);
    const __m128d h0 = _mm_add_pd(_mm_add_pd(v0, g), r0);
    const __m128d l1 = _mm_sub_pd(_mm_sub_pd(v1, g), r1);
    const __m128d h1 = _mm_add_pd(_mm_add_pd(v1, g), r1);
    bad = _mm_or_pd(bad, _mm_or_pd(_mm_cmpunord_pd(l0, h0), _mm_cmpunord_pd(l1, h1)));
    lo0 = _mm_min_pd(l0, lo0);
    hi0 = _mm_max_pd(h0, hi0);
    lo1 = _mm_min_pd(l1, lo1);
    hi1 = _mm_max_pd(h1, hi1);
    if (k + 4 == n) {
      break;
    }
  }
  if (_mm_movemask_pd(bad) != 0) {
    return false;
  }
  real_T lo[4];
  real_T hi[4];
  _mm_storeu_pd(lo, lo0);
  _mm_storeu_pd(lo + 2, lo1);
  _mm_storeu_pd(hi, hi0);
  _mm_storeu_pd(hi + 2, hi1);
  real_T mlo = lo[0];
  real_T mhi = hi[0];
  for (int32_T i = 1; i < 4; i++) {
    mlo = lo[i] < mlo ? lo[i] : mlo;
    mhi = hi[i] > mhi ? hi[i] : mhi;
  }
  for (int32_T i = 0; i < 4; i++) {
    /* With NaN ruled out, equal values differ in their bits only as +0 and
     * -0. */
    if ((lo[i] == mlo && signbit(lo[i]) != signbit(mlo)) ||
        (hi[i] == mhi && signbit(hi[i]) != signbit(mhi))) {
      return false;
    }
  }
  *loOut = mlo;
  *hiOut = mhi;
  return true;
#else
  (void)v;
  (void)rad;
  (void)radgas;
  (void)n;
  (void)loOut;
  (void)hiOut;
  return false;
#endif
}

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
    if (boxAxisPacked(v, rad, radgas, n, &box[2 * axis], &box[2 * axis + 1])) {
      continue;
    }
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

/* Tries atoms begin .. end - 1 on the point (rx, ry) in order: 1 at the first
 * hit, 0 when none is hit, -1 when a break is requested (the byte is read after
 * every atom, or pair of atoms, the point misses). */
static inline int32_T scanAtoms(real_T rx, real_T ry, const real_T *ax, const real_T *ay,
                                const real_T *totRad, int32_T begin, int32_T end,
                                const volatile uint8_T *breakFlag)
{
  /* Per atom the tests run in the order rx > ax - t, ax + t > rx, the two y
   * edges, then t >= distance, stopping at the first that fails; the four
   * comparisons of the bounding square come before the square root. A point on
   * the square's edge is outside; a NaN fails every comparison (a miss). */
  int32_T k = begin;
#if defined(__SSE2__)
  /* The two x comparisons of two atoms at a time, without branches: they
   * have no side effects, so their outcome is that of testing them one by
   * one, and the branch that remains (is the point level with either atom?)
   * is almost never taken, where the first comparison alone would send the
   * branch predictor the wrong way half of the time. Lane by lane the
   * subtraction, addition and ordered comparisons are those of the scalar
   * code, so the results are the same bit for bit. */
  const __m128d vrx = _mm_set1_pd(rx);
  for (; k + 1 < end; k += 2) {
    const __m128d a = _mm_loadu_pd(ax + k);
    const __m128d t = _mm_loadu_pd(totRad + k);
    const __m128d level = _mm_and_pd(_mm_cmplt_pd(_mm_sub_pd(a, t), vrx),
                                     _mm_cmplt_pd(vrx, _mm_add_pd(a, t)));
    const int lanes = _mm_movemask_pd(level);
    if (lanes != 0) {
      if ((lanes & 1) != 0 && hitsLevelAtom(rx, ry, ax[k], ay[k], totRad[k])) {
        return 1;
      }
      if ((lanes & 2) != 0 && hitsLevelAtom(rx, ry, ax[k + 1], ay[k + 1], totRad[k + 1])) {
        return 1;
      }
    }
    if (*breakFlag != 0U) {
      return -1;
    }
  }
#endif
  for (; k < end; k++) {
    const real_T t = totRad[k];
    if (rx > ax[k] - t && ax[k] + t > rx && hitsLevelAtom(rx, ry, ax[k], ay[k], t)) {
      return 1;
    }
    if (*breakFlag != 0U) {
      return -1;
    }
  }
  return 0;
}

/* scanAtoms' answer for atoms begin .. end - 1 of a cell run, where most
 * atoms are level with the point and the branch of scanAtoms would be a coin
 * toss: all five comparisons of two atoms at once, the square root included,
 * and one branch per pair. Lane by lane every operation is the scalar one
 * (packed subtraction, addition, product, square root and ordered comparisons
 * round and compare exactly as the scalar forms), and the comparisons have no
 * side effects, so the answer is the one of testing them in order. */
static inline int32_T scanRun(real_T rx, real_T ry, const real_T *ax, const real_T *ay,
                              const real_T *totRad, int32_T begin, int32_T end)
{
  int32_T k = begin;
#if defined(__SSE2__)
  const __m128d vrx = _mm_set1_pd(rx);
  const __m128d vry = _mm_set1_pd(ry);
  for (; k + 1 < end; k += 2) {
    const __m128d a = _mm_loadu_pd(ax + k);
    const __m128d b = _mm_loadu_pd(ay + k);
    const __m128d t = _mm_loadu_pd(totRad + k);
    const __m128d inX = _mm_and_pd(_mm_cmplt_pd(_mm_sub_pd(a, t), vrx),
                                   _mm_cmplt_pd(vrx, _mm_add_pd(a, t)));
    const __m128d inY = _mm_and_pd(_mm_cmplt_pd(_mm_sub_pd(b, t), vry),
                                   _mm_cmplt_pd(vry, _mm_add_pd(t, b)));
    const __m128d dy = _mm_sub_pd(vry, b);
    const __m128d dx = _mm_sub_pd(vrx, a);
    const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx)));
    const __m128d hit = _mm_and_pd(_mm_and_pd(inX, inY), _mm_cmpge_pd(t, d));
    if (_mm_movemask_pd(hit) != 0) {
      return 1;
    }
  }
#endif
  for (; k < end; k++) {
    const real_T t = totRad[k];
    if (rx > ax[k] - t && ax[k] + t > rx && hitsLevelAtom(rx, ry, ax[k], ay[k], t)) {
      return 1;
    }
  }
  return 0;
}

/* The point loop of both hit tests: scanPoint(j) answers 1 (hit), 0 (miss)
 * or -1 (break requested) for point j; hits are marked and counted, and the
 * break byte is read again after every point. */
template <class ScanPoint>
static inline int32_T countPoints(int32_T np, int8_T *inOut, const volatile uint8_T *breakFlag,
                                  ScanPoint scanPoint)
{
  int32_T count = 0;
  for (int32_T j = 0; j < np; j++) {
    const int32_T r = scanPoint(j);
    if (r < 0) {
      return -1;
    }
    if (r > 0) {
      inOut[j] = 1;
      count++;
    }
    if (*breakFlag != 0U) {
      return -1;
    }
  }
  return count;
}

int32_T shadowcast_countHits(const real_T *px, const real_T *py, int32_T np, const real_T *ax,
                             const real_T *ay, const real_T *totRad, int32_T na, int8_T *inOut,
                             const volatile uint8_T *breakFlag)
{
  return countPoints(np, inOut, breakFlag, [&](int32_T j) {
    return scanAtoms(px[j], py[j], ax, ay, totRad, 0, na, breakFlag);
  });
}

/* ---- The binned hit test.
 *
 * Which atoms a point is tried against, and in which order, cannot change
 * whether it hits one: the answer is a yes or no over the atoms, and each
 * (point, atom) test is the very expression of the plain scan (scanAtoms), on
 * copies of the same values. So the atoms of a projection are sorted into
 * square cells of side s, a little above the largest enlarged radius, and a
 * point is tried only against the atoms of the 3 x 3 cells around its own.
 * What must hold is that no atom that would hit the point is left out, and it
 * is made to hold by the comparisons themselves, not by an error estimate:
 *   - the cell of a coordinate v is C(v) = trunc(clamp((v - origin) * (1 / s),
 *     0, cells - 1)); rounding is monotone, so C is monotone in v;
 *   - a point hits an atom only if lo < rx < hi with lo = ax - t and hi = ax + t
 *     rounded as the test rounds them, so C(lo) <= C(rx) <= C(hi);
 *   - the atom is filed under the middle of C(lo) .. C(hi), and only when that
 *     range spans at most three cells, so every C(rx) it allows is within one
 *     cell of it (likewise in y with ay - t and t + ay, the same sum).
 * The side makes a wider range impossible but for coordinates so large that
 * their rounding is of the order of the radii, or a wrong bound on the radii;
 * an atom whose range is wider sends the whole projection to the plain scan,
 * as does a box that is not finite. An atom with lo < hi false in either axis
 * (NaN coordinate or radius, radius <= 0, infinite coordinate) can hit no
 * point and is not filed at all. */

namespace {

const int32_T kGridMinAtoms = 32; /* below this the plain scan is as fast */
const int32_T kGridMinPoints = 8;
const int32_T kGridExtraCells = 64;
const real_T kMaxDouble = 1.7976931348623157e308;

/* Cells at most: one per atom and a few, so the grid's memory follows the
 * ion and not the spread of its coordinates. */
inline int32_T gridMaxCells(int32_T na) { return na + kGridExtraCells; }

/* Layout of the scratch: sorted x, y and radius (na doubles each), then the
 * int32 cell of every atom (na) and the cell starts (maxCells + 1). */
inline int32_T gridIntWords(int32_T na) { return na + gridMaxCells(na) + 1; }

/* C of an (x, y) pair, into c[0], c[1]. Atoms and points go through this one
 * function, so both see the same monotone C. */
inline void cellPair(const shadowcast_Grid &g, real_T x, real_T y, int32_T c[2])
{
#if defined(__SSE2__)
  __m128d f = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(y, x), _mm_loadu_pd(g.origin)), _mm_set1_pd(g.inv));
  /* (f > 0) ? f : 0, so NaN goes to 0; then (f < last) ? f : last. */
  f = _mm_max_pd(f, _mm_setzero_pd());
  f = _mm_min_pd(f, _mm_loadu_pd(g.last));
  const __m128i i = _mm_cvttpd_epi32(f);
  c[0] = _mm_cvtsi128_si32(i);
  c[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
#else
  const real_T v[2] = {x, y};
  for (int32_T a = 0; a < 2; a++) {
    real_T f = (v[a] - g.origin[a]) * g.inv;
    f = f > 0.0 ? f : 0.0;
    f = f < g.last[a] ? f : g.last[a];
    c[a] = (int32_T)f;
  }
#endif
}

#if defined(__SSE2__)
/* C of two coordinates of one axis: the arithmetic of cellPair. */
inline __m128i cellAxis2(__m128d v, __m128d origin, __m128d inv, __m128d last)
{
  __m128d f = _mm_mul_pd(_mm_sub_pd(v, origin), inv);
  f = _mm_max_pd(f, _mm_setzero_pd());
  f = _mm_min_pd(f, last);
  return _mm_cvttpd_epi32(f);
}
#endif

} // namespace

int32_T shadowcast_binScratchLength(int32_T na)
{
  /* Small ions take the plain scan; so would ions too large for the int32
   * count of the scratch (beyond any atom table the module accepts). */
  if (na < kGridMinAtoms || na > 100000000) {
    return 0;
  }
  /* 3 na doubles and the int32 words, two to a double. */
  return 3 * na + (gridIntWords(na) + 1) / 2;
}

real_T shadowcast_enlargeRadii(const real_T *rad, real_T radgas, const real_T *x,
                               const real_T *y, const real_T *z, int32_T n, real_T *totRad)
{
  /* An atom with a coordinate that is not finite rotates to a non-finite
   * point and is never hit; nor is one whose radius is not above 0. */
  real_T reach = 0.0;
  for (int32_T k = 0; k < n; k++) {
    const real_T t = rad[k] + radgas;
    totRad[k] = t;
    if (x[k] - x[k] == 0.0 && y[k] - y[k] == 0.0 && z[k] - z[k] == 0.0 && t > reach &&
        t <= kMaxDouble) {
      reach = t;
    }
  }
  return reach;
}

boolean_T shadowcast_binAtoms(shadowcast_Grid *grid, real_T *scratch, const real_T *ax,
                              const real_T *ay, const real_T *totRad, int32_T na,
                              const real_T box[4], real_T reach)
{
  const real_T w = box[1] - box[0];
  const real_T h = box[3] - box[2];
  /* Written so that NaN fails: every finite box and reach pass. */
  if (scratch == nullptr || na < kGridMinAtoms || na > 100000000 ||
      !(w >= 0.0 && w <= kMaxDouble && h >= 0.0 && h <= kMaxDouble) ||
      !(reach > 0.0 && reach <= kMaxDouble)) {
    return false;
  }
  shadowcast_Grid &g = *grid;
  g.sx = scratch;
  g.sy = scratch + na;
  g.st = scratch + 2 * (size_t)na;
  int32_T *cell = reinterpret_cast<int32_T *>(scratch + 3 * (size_t)na);
  int32_T *start = cell + na;
  g.start = start;
  const int32_T maxCells = gridMaxCells(na);

  /* The side: a little above the reach, doubled while the grid would need
   * more cells than the scratch holds (at most some 2100 times: from the
   * smallest double to the largest). */
  real_T s = reach * 1.0009765625; /* 1 + 2^-10 */
  real_T gx = 0.0;
  real_T gy = 0.0;
  for (int32_T tries = 0; tries < 2200; tries++) {
    gx = muDoubleScalarFloor(w / s) + 1.0;
    gy = muDoubleScalarFloor(h / s) + 1.0;
    if (gx * gy <= (real_T)maxCells) {
      break;
    }
    s = s * 2.0;
  }
  if (!(gx * gy <= (real_T)maxCells && s <= kMaxDouble)) {
    return false;
  }
  g.origin[0] = box[0];
  g.origin[1] = box[2];
  g.last[0] = gx - 1.0;
  g.last[1] = gy - 1.0;
  g.inv = 1.0 / s;
  g.cols = (int32_T)gx;
  g.rows = (int32_T)gy;
  const int32_T cells = g.cols * g.rows;

  /* File every atom that can be hit; count per cell into start[c + 1]. */
  for (int32_T c = 0; c <= cells; c++) {
    start[c] = 0;
  }
  int32_T k = 0;
#if defined(__SSE2__)
  {
    /* Two atoms at a time, one per lane: the same subtraction, addition and
     * cell function as one by one (cellAxis2 is cellPair lane by lane). */
    const __m128d ox = _mm_set1_pd(g.origin[0]);
    const __m128d oy = _mm_set1_pd(g.origin[1]);
    const __m128d lx = _mm_set1_pd(g.last[0]);
    const __m128d ly = _mm_set1_pd(g.last[1]);
    const __m128d inv = _mm_set1_pd(g.inv);
    const __m128i two = _mm_set1_epi32(2);
    for (; k + 1 < na; k += 2) {
      const __m128d x = _mm_loadu_pd(ax + k);
      const __m128d y = _mm_loadu_pd(ay + k);
      const __m128d t = _mm_loadu_pd(totRad + k);
      const __m128d xlo = _mm_sub_pd(x, t);
      const __m128d xhi = _mm_add_pd(x, t);
      const __m128d ylo = _mm_sub_pd(y, t);
      const __m128d yhi = _mm_add_pd(t, y);
      const int ok = _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(xlo, xhi), _mm_cmplt_pd(ylo, yhi)));
      const __m128i cx0 = cellAxis2(xlo, ox, inv, lx);
      const __m128i cx1 = cellAxis2(xhi, ox, inv, lx);
      const __m128i cy0 = cellAxis2(ylo, oy, inv, ly);
      const __m128i cy1 = cellAxis2(yhi, oy, inv, ly);
      /* Lanes 0 and 1 of the spans; the two upper lanes of the conversions
       * are 0. */
      const __m128i wide = _mm_or_si128(_mm_cmpgt_epi32(_mm_sub_epi32(cx1, cx0), two),
                                        _mm_cmpgt_epi32(_mm_sub_epi32(cy1, cy0), two));
      const int wideLanes = _mm_movemask_ps(_mm_castsi128_ps(wide)) & ok;
      if (wideLanes != 0) {
        return false;
      }
      const __m128i mx = _mm_srai_epi32(_mm_add_epi32(cx0, cx1), 1);
      const __m128i my = _mm_srai_epi32(_mm_add_epi32(cy0, cy1), 1);
      int32_T colv[4];
      int32_T rowv[4];
      _mm_storeu_si128(reinterpret_cast<__m128i *>(colv), mx);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(rowv), my);
      for (int32_T lane = 0; lane < 2; lane++) {
        if ((ok & (1 << lane)) != 0) {
          const int32_T c = rowv[lane] * g.cols + colv[lane];
          cell[k + lane] = c;
          start[c + 1]++;
        } else {
          cell[k + lane] = -1;
        }
      }
    }
  }
#endif
  for (; k < na; k++) {
    const real_T t = totRad[k];
    const real_T xlo = ax[k] - t;
    const real_T xhi = ax[k] + t;
    const real_T ylo = ay[k] - t;
    const real_T yhi = t + ay[k];
    if (!(xlo < xhi && ylo < yhi)) {
      cell[k] = -1;
      continue;
    }
    int32_T c0[2];
    int32_T c1[2];
    cellPair(g, xlo, ylo, c0);
    cellPair(g, xhi, yhi, c1);
    if (c1[0] - c0[0] > 2 || c1[1] - c0[1] > 2) {
      return false;
    }
    const int32_T c = ((c0[1] + c1[1]) >> 1) * g.cols + ((c0[0] + c1[0]) >> 1);
    cell[k] = c;
    start[c + 1]++;
  }
  for (int32_T c = 0; c < cells; c++) {
    start[c + 1] += start[c];
  }
  /* Stable scatter: start[c] runs up to the end of cell c, then every start
   * is moved back by one cell. */
  for (int32_T k = 0; k < na; k++) {
    const int32_T c = cell[k];
    if (c < 0) {
      continue;
    }
    const int32_T p = start[c]++;
    g.sx[p] = ax[k];
    g.sy[p] = ay[k];
    g.st[p] = totRad[k];
  }
  for (int32_T c = cells; c > 0; c--) {
    start[c] = start[c - 1];
  }
  start[0] = 0;

  return true;
}

int32_T shadowcast_countHitsInGrid(const shadowcast_Grid *grid, const real_T *px,
                                   const real_T *py, int32_T np, int8_T *inOut,
                                   const volatile uint8_T *breakFlag)
{
  const shadowcast_Grid &g = *grid;
  return countPoints(np, inOut, breakFlag, [&](int32_T j) {
    const real_T rx = px[j];
    const real_T ry = py[j];
    /* A NaN point fails every comparison of the plain scan: a miss. */
    if (muDoubleScalarIsNaN(rx) || muDoubleScalarIsNaN(ry)) {
      return 0;
    }
    int32_T c[2];
    cellPair(g, rx, ry, c);
    const int32_T first = c[0] > 0 ? c[0] - 1 : 0;
    const int32_T last = c[0] + 1 < g.cols ? c[0] + 1 : c[0];
    /* The point's own row first: most hits are found there. The cells of a
     * row lie side by side in the sorted arrays, so three cells are one
     * run. */
    const int32_T rows[3] = {c[1], c[1] - 1, c[1] + 1};
    for (int32_T i = 0; i < 3; i++) {
      if (rows[i] < 0 || rows[i] >= g.rows) {
        continue;
      }
      const int32_T base = rows[i] * g.cols;
      if (scanRun(rx, ry, g.sx, g.sy, g.st, g.start[base + first], g.start[base + last + 1]) != 0) {
        return 1;
      }
      if (*breakFlag != 0U) {
        return -1;
      }
    }
    return 0;
  });
}

int32_T shadowcast_countHitsBinned(const real_T *px, const real_T *py, int32_T np,
                                   const real_T *ax, const real_T *ay, const real_T *totRad,
                                   int32_T na, const real_T box[4], real_T reach,
                                   real_T *scratch, int8_T *inOut,
                                   const volatile uint8_T *breakFlag)
{
  shadowcast_Grid g;
  if (np >= kGridMinPoints && shadowcast_binAtoms(&g, scratch, ax, ay, totRad, na, box, reach)) {
    return shadowcast_countHitsInGrid(&g, px, py, np, inOut, breakFlag);
  }
  return shadowcast_countHits(px, py, np, ax, ay, totRad, na, inOut, breakFlag);
}

real_T mean(const real_T *x, int32_T n)
{
  if (n == 0) {
    return 0.0 / (real_T)n; /* 0 / 0: NaN */
  }
  return support_blockedColumnSum(x, n) / (real_T)n;
}
