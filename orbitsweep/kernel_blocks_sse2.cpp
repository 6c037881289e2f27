/* The integrators' block passes for the x86-64 baseline, two lanes of SSE2, and
 * the choice of the table at load time. Arithmetic only; safe on every thread. */
#include <emmintrin.h>

#include "kernel_blocks.h"
#include "processor.h"

namespace {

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

} // namespace

const orbitsweep_BlockPasses orbitsweep_blocksSse2 = ORBITSWEEP_BLOCK_PASSES(Sse2);

static const orbitsweep_BlockPasses *widest()
{
  if (support_processorHas(8)) {
    return &orbitsweep_blocksAvx512;
  }
  return support_processorHas(4) ? &orbitsweep_blocksAvx2 : &orbitsweep_blocksSse2;
}

static const orbitsweep_BlockPasses *gPasses = widest();

const orbitsweep_BlockPasses *orbitsweep_blockPasses(void) { return gPasses; }

const orbitsweep_BlockPasses *orbitsweep_setBlockMode(orbitsweep_BlockMode mode)
{
  switch (mode) {
  case ORBITSWEEP_BLOCKS_PLAIN:
    gPasses = nullptr;
    break;
  case ORBITSWEEP_BLOCKS_BASELINE:
    gPasses = &orbitsweep_blocksSse2;
    break;
  case ORBITSWEEP_BLOCKS_AVX2:
    gPasses = support_processorHas(4) ? &orbitsweep_blocksAvx2 : &orbitsweep_blocksSse2;
    break;
  default:
    gPasses = widest();
    break;
  }
  return gPasses;
}
