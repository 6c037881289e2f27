/* Lanes of doubles for the modules' packed passes, and the small packed pieces
 * the passes share: one lane (the element-by-element form of a pass, for the
 * elements after the last whole vector), two lanes of SSE2, and, in a file built
 * for them, four of AVX2 and eight of AVX-512F. Packed division, square root,
 * multiplication and addition round exactly as their scalar forms, so a pass
 * written once over P gives the same values in every width. Included by the
 * per-instruction-set files of the passes only; arithmetic only, any thread. */
#ifndef SUPPORT_PACKED_LANES_H
#define SUPPORT_PACKED_LANES_H

#include <math.h>

#include <immintrin.h>

#include "rtwtypes.h"

/* Everything here has internal linkage: each instruction-set file gets its own
 * copy, and the copies never merge at link time. */
namespace {

/* One lane: the same operations on plain doubles. Its masks are 1.0 and 0.0. */
struct Scalar {
  typedef real_T V;
  static const int W = 1;
  static inline V set1(real_T x) { return x; }
  static inline V zero() { return 0.0; }
  static inline V load(const real_T *p) { return *p; }
  static inline void store(real_T *p, V v) { *p = v; }
  static inline V add(V a, V b) { return a + b; }
  static inline V sub(V a, V b) { return a - b; }
  static inline V mul(V a, V b) { return a * b; }
  static inline V div(V a, V b) { return a / b; }
  static inline V sqrt(V a) { return ::sqrt(a); }
  static inline V minLess(V a, V b) { return a < b ? a : b; }
  static inline V ordered(V a, V b) { return a == a && b == b ? 1.0 : 0.0; }
  static inline V orMask(V a, V b) { return a != 0.0 || b != 0.0 ? 1.0 : 0.0; }
  static inline bool laneSet(real_T flag) { return flag != 0.0; }
};

/* The x86-64 baseline: two lanes. */
struct Sse2 {
  typedef __m128d V;
  static const int W = 2;
  static inline V set1(real_T x) { return _mm_set1_pd(x); }
  static inline V zero() { return _mm_setzero_pd(); }
  static inline V load(const real_T *p) { return _mm_loadu_pd(p); }
  static inline void store(real_T *p, V v) { _mm_storeu_pd(p, v); }
  static inline V add(V a, V b) { return _mm_add_pd(a, b); }
  static inline V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static inline V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static inline V div(V a, V b) { return _mm_div_pd(a, b); }
  static inline V sqrt(V a) { return _mm_sqrt_pd(a); }
  /* a < b ? a : b per lane: a NaN a never wins */
  static inline V minLess(V a, V b) { return _mm_min_pd(a, b); }
  static inline V ordered(V a, V b) { return _mm_cmpord_pd(a, b); }
  static inline V orMask(V a, V b) { return _mm_or_pd(a, b); }
  static inline bool laneSet(real_T flag) { return flag != 0.0 || flag != flag; }
};

#ifdef __AVX2__
/* Four lanes; the file is built without fused multiply-add. */
struct Avx2 {
  typedef __m256d V;
  static const int W = 4;
  static inline V set1(real_T x) { return _mm256_set1_pd(x); }
  static inline V zero() { return _mm256_setzero_pd(); }
  static inline V load(const real_T *p) { return _mm256_loadu_pd(p); }
  static inline void store(real_T *p, V v) { _mm256_storeu_pd(p, v); }
  static inline V add(V a, V b) { return _mm256_add_pd(a, b); }
  static inline V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static inline V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static inline V div(V a, V b) { return _mm256_div_pd(a, b); }
  static inline V sqrt(V a) { return _mm256_sqrt_pd(a); }
  /* a < b ? a : b per lane: a NaN a never wins */
  static inline V minLess(V a, V b) { return _mm256_min_pd(a, b); }
  static inline V ordered(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_ORD_Q); }
  static inline V orMask(V a, V b) { return _mm256_or_pd(a, b); }
  static inline bool laneSet(real_T flag) { return flag != 0.0 || flag != flag; }
};
#endif

#ifdef __AVX512F__
/* Eight lanes; contraction is off, so no fused multiply-add is formed. */
struct Avx512 {
  typedef __m512d V;
  static const int W = 8;
  static inline V set1(real_T x) { return _mm512_set1_pd(x); }
  static inline V zero() { return _mm512_setzero_pd(); }
  static inline V load(const real_T *p) { return _mm512_loadu_pd(p); }
  static inline void store(real_T *p, V v) { _mm512_storeu_pd(p, v); }
  static inline V add(V a, V b) { return _mm512_add_pd(a, b); }
  static inline V sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static inline V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static inline V div(V a, V b) { return _mm512_div_pd(a, b); }
  static inline V sqrt(V a) { return _mm512_sqrt_pd(a); }
  /* a < b ? a : b per lane: a NaN a never wins */
  static inline V minLess(V a, V b) { return _mm512_min_pd(a, b); }
  /* The comparison gives a lane mask; widened to all-ones lanes like the other sets. */
  static inline V ordered(V a, V b)
  {
    return _mm512_castsi512_pd(_mm512_maskz_set1_epi64(_mm512_cmp_pd_mask(a, b, _CMP_ORD_Q), -1));
  }
  static inline V orMask(V a, V b)
  {
    return _mm512_castsi512_pd(_mm512_or_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
  }
  static inline bool laneSet(real_T flag) { return flag != 0.0 || flag != flag; }
};
#endif

/* Elements per block of a pass: the block's buffers (a few kilobytes) stay in L1. */
const int32_T kBlock = 64;

/* Smallest squared distance, NaN entries skipped, kept per lane: a lane takes a
 * new value only when it is smaller (a NaN never is) and notes whether it saw a
 * number at all. The minimum of a set does not depend on the order it is taken
 * in, so the lanes merge into the value the plain scan gives. */
template <class P> struct PackedNearest {
  typename P::V m = P::set1(INFINITY);
  typename P::V seen = P::zero();
  inline void keep(typename P::V rho)
  {
    m = P::minLess(rho, m);
    seen = P::orMask(seen, P::ordered(rho, rho));
  }
  inline void merge(real_T *mOut, bool *seenOut) const
  {
    real_T lanes[P::W], flags[P::W];
    P::store(lanes, m);
    P::store(flags, seen);
    for (int l = 0; l < P::W; l++) {
      *mOut = lanes[l] < *mOut ? lanes[l] : *mOut;
      *seenOut = *seenOut || P::laneSet(flags[l]);
    }
  }
};

/* Offsets r = X_i - p of centre i of an n x 3 column-major table and their squared
 * length ((rx rx + ry ry) + rz rz). */
template <class P> struct PackedOffsets {
  typename P::V rx, ry, rz, rho;
};

template <class P>
inline PackedOffsets<P> offsetsAt(const real_T *X, int32_T n, int32_T i, typename P::V px,
                                  typename P::V py, typename P::V pz)
{
  PackedOffsets<P> o;
  o.rx = P::sub(P::load(X + i), px);
  o.ry = P::sub(P::load(X + n + i), py);
  o.rz = P::sub(P::load(X + 2 * n + i), pz);
  o.rho = P::add(P::add(P::mul(o.rx, o.rx), P::mul(o.ry, o.ry)), P::mul(o.rz, o.rz));
  return o;
}

/* The Lennard-Jones factor of support_ljFactor, lane by lane, for x = 1 / r^2
 * and the coefficients of elements i ... */
template <class P>
inline typename P::V ljFactorLanes(typename P::V x, const real_T *c6, const real_T *c12,
                                   int32_T i)
{
  typename P::V x6 = P::mul(P::mul(x, x), x);
  return P::mul(P::mul(P::sub(P::load(c6 + i), P::mul(x6, P::load(c12 + i))), x6), x);
}

/* (rx s, ry s, rz s) into the buffers at k. */
template <class P>
inline void storeScaled(real_T *bx, real_T *by, real_T *bz, int32_T k, typename P::V rx,
                        typename P::V ry, typename P::V rz, typename P::V s)
{
  P::store(bx + k, P::mul(rx, s));
  P::store(by + k, P::mul(ry, s));
  P::store(bz + k, P::mul(rz, s));
}

} // namespace

#endif
