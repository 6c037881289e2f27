/* The site field pass in two lanes of SSE2 (the x86-64 baseline), and the choice
 * of a width by what the processor has. Arithmetic only; safe on every thread. */
#include "processor.h"
#include "site_blocks.h"

void support_fieldSumsSse2(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                           const real_T *c6, const real_T *c12, const support_SitePass *o,
                           real_T E[3], real_T *S, real_T T[3], real_T LJ[3], real_T *m)
{
  fieldSums<Sse2>(X, n, p, q, c6, c12, o, E, S, T, LJ, m);
}

static support_FieldSums widestFieldSums()
{
  if (support_processorHas(8)) {
    return &support_fieldSumsAvx512;
  }
  return support_processorHas(4) ? &support_fieldSumsAvx2 : &support_fieldSumsSse2;
}

support_FieldSums support_fieldSumsOfWidth(int32_T lanes)
{
  switch (lanes) {
  case 0:
    return widestFieldSums();
  case 2:
    return &support_fieldSumsSse2;
  case 4:
    return support_processorHas(4) ? &support_fieldSumsAvx2 : nullptr;
  case 8:
    return support_processorHas(8) ? &support_fieldSumsAvx512 : nullptr;
  default:
    return nullptr;
  }
}
