/* The integrators' block passes in eight lanes of AVX-512. Built for AVX-512F
 * with contraction off (no fused multiply-add is formed, and none is called);
 * reached only through the table chosen at load time on a processor that has
 * AVX-512F. */
/* GCC 12 warns inside its own AVX-512 headers (an undefined start value of a
 * masked operation); the warning is not about this file. */
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "kernel_blocks.h"

namespace {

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

} // namespace

const orbitsweep_BlockPasses orbitsweep_blocksAvx512 = ORBITSWEEP_BLOCK_PASSES(Avx512);
