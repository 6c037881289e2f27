/* The integrators' block passes in four lanes of AVX2. Built with AVX2 and
 * without fused multiply-add (a contraction would change the bits); reached only
 * through the table chosen at load time on a processor that has AVX2. */
#include <immintrin.h>

#include "kernel_blocks.h"

namespace {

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

} // namespace

const orbitsweep_BlockPasses orbitsweep_blocksAvx2 = ORBITSWEEP_BLOCK_PASSES(Avx2);
