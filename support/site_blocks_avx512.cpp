/* The site field pass in eight lanes of AVX-512. Built for AVX-512F with
 * contraction off (no fused multiply-add is formed, and none is called); reached
 * only through the choice made at load time on a processor that has AVX-512F. */
/* GCC 12 warns inside its own AVX-512 headers (an undefined start value of a
 * masked operation); the warning is not about this file. */
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "site_blocks.h"

void support_fieldSumsAvx512(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                             const real_T *c6, const real_T *c12, const support_SitePass *o,
                             real_T E[3], real_T *S, real_T T[3], real_T LJ[3], real_T *m)
{
  fieldSums<Avx512>(X, n, p, q, c6, c12, o, E, S, T, LJ, m);
}
