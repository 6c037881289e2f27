/* Lanes of doubles for the modules' packed passes, and the small packed pieces
 * the passes share: one lane (the element-by-element form of a pass, for the
 * elements after the last whole vector), two lanes of SSE2, and, in a file built
 * for them, four of AVX2 and eight of AVX-512F. Packed division, square root,
 * multiplication and addition round exactly as their scalar forms, so a pass
 * written once over P gives the same values in every width. Four ordered sums
 * run side by side in one accumulator (Acc): storeRows transposes the W sites of
 * four term vectors a, b, c, d into rows (a_l, b_l, c_l, d_l) of four doubles
 * (32-byte aligned), and addRow adds one row, so that, row after row, lane j of
 * the accumulator is one sum in site order, as four scalar chains would give
 * it. Included by the per-instruction-set files of the passes only; arithmetic
 * only, any thread. */
#ifndef SUPPORT_PACKED_LANES_H
#define SUPPORT_PACKED_LANES_H

#include <math.h>

#include <immintrin.h>

#include "rtwtypes.h"

/* The small pieces of a pass are inlined into its loops whatever their size: a
 * call per vector would cost more than the vector's arithmetic. */
#define SUPPORT_LANES_INLINE inline __attribute__((always_inline))
#define SUPPORT_LANES_LAMBDA __attribute__((always_inline))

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
  /* Four ordered sums side by side, as the vector sets keep them. */
  struct Acc {
    real_T v[4];
  };
  static inline Acc accLoad(const real_T a[4]) { return {{a[0], a[1], a[2], a[3]}}; }
  static inline void accStore(real_T a[4], const Acc &acc)
  {
    for (int j = 0; j < 4; j++) {
      a[j] = acc.v[j];
    }
  }
  static inline void storeRows(real_T *rows, V a, V b, V c, V d)
  {
    rows[0] = a;
    rows[1] = b;
    rows[2] = c;
    rows[3] = d;
  }
  static inline void addRow(Acc &acc, const real_T *row)
  {
    acc.v[0] = acc.v[0] + row[0];
    acc.v[1] = acc.v[1] + row[1];
    acc.v[2] = acc.v[2] + row[2];
    acc.v[3] = acc.v[3] + row[3];
  }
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
  struct Acc {
    __m128d lo, hi;
  };
  static inline Acc accLoad(const real_T a[4]) { return {_mm_loadu_pd(a), _mm_loadu_pd(a + 2)}; }
  static inline void accStore(real_T a[4], const Acc &acc)
  {
    _mm_storeu_pd(a, acc.lo);
    _mm_storeu_pd(a + 2, acc.hi);
  }
  static inline void storeRows(real_T *rows, V a, V b, V c, V d)
  {
    _mm_store_pd(rows, _mm_unpacklo_pd(a, b));
    _mm_store_pd(rows + 2, _mm_unpacklo_pd(c, d));
    _mm_store_pd(rows + 4, _mm_unpackhi_pd(a, b));
    _mm_store_pd(rows + 6, _mm_unpackhi_pd(c, d));
  }
  static inline void addRow(Acc &acc, const real_T *row)
  {
    acc.lo = _mm_add_pd(acc.lo, _mm_load_pd(row));
    acc.hi = _mm_add_pd(acc.hi, _mm_load_pd(row + 2));
  }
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
  typedef __m256d Acc;
  static inline Acc accLoad(const real_T a[4]) { return _mm256_loadu_pd(a); }
  static inline void accStore(real_T a[4], Acc acc) { _mm256_storeu_pd(a, acc); }
  /* The 4 x 4 transpose: row l is (a_l, b_l, c_l, d_l). */
  static inline void storeRows(real_T *rows, V a, V b, V c, V d)
  {
    const V ab0 = _mm256_unpacklo_pd(a, b), ab1 = _mm256_unpackhi_pd(a, b);
    const V cd0 = _mm256_unpacklo_pd(c, d), cd1 = _mm256_unpackhi_pd(c, d);
    _mm256_store_pd(rows, _mm256_permute2f128_pd(ab0, cd0, 0x20));
    _mm256_store_pd(rows + 4, _mm256_permute2f128_pd(ab1, cd1, 0x20));
    _mm256_store_pd(rows + 8, _mm256_permute2f128_pd(ab0, cd0, 0x31));
    _mm256_store_pd(rows + 12, _mm256_permute2f128_pd(ab1, cd1, 0x31));
  }
  static inline void addRow(Acc &acc, const real_T *row)
  {
    acc = _mm256_add_pd(acc, _mm256_load_pd(row));
  }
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
  /* Rows of four in the AVX2 form (AVX-512F includes it): the lower four lanes,
   * then the upper four. */
  typedef Avx2::Acc Acc;
  static inline Acc accLoad(const real_T a[4]) { return Avx2::accLoad(a); }
  static inline void accStore(real_T a[4], Acc acc) { Avx2::accStore(a, acc); }
  static inline void storeRows(real_T *rows, V a, V b, V c, V d)
  {
    Avx2::storeRows(rows, _mm512_castpd512_pd256(a), _mm512_castpd512_pd256(b),
                    _mm512_castpd512_pd256(c), _mm512_castpd512_pd256(d));
    Avx2::storeRows(rows + 16, _mm512_extractf64x4_pd(a, 1), _mm512_extractf64x4_pd(b, 1),
                    _mm512_extractf64x4_pd(c, 1), _mm512_extractf64x4_pd(d, 1));
  }
  static inline void addRow(Acc &acc, const real_T *row) { Avx2::addRow(acc, row); }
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
  SUPPORT_LANES_INLINE void keep(typename P::V rho)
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
SUPPORT_LANES_INLINE PackedOffsets<P> offsetsAt(const real_T *X, int32_T n, int32_T i, typename P::V px,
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
SUPPORT_LANES_INLINE typename P::V ljFactorLanes(typename P::V x, const real_T *c6, const real_T *c12,
                                   int32_T i)
{
  typename P::V x6 = P::mul(P::mul(x, x), x);
  return P::mul(P::mul(P::sub(P::load(c6 + i), P::mul(x6, P::load(c12 + i))), x6), x);
}

/* (rx s, ry s, rz s) into the buffers at k. */
template <class P>
SUPPORT_LANES_INLINE void storeScaled(real_T *bx, real_T *by, real_T *bz, int32_T k, typename P::V rx,
                        typename P::V ry, typename P::V rz, typename P::V s)
{
  P::store(bx + k, P::mul(rx, s));
  P::store(by + k, P::mul(ry, s));
  P::store(bz + k, P::mul(rz, s));
}

} // namespace

#endif
