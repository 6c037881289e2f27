/* The site field pass in four lanes of AVX2. Built with AVX2 and without fused
 * multiply-add (a contraction would change the bits); reached only through the
 * choice made at load time on a processor that has AVX2. */
#include "site_blocks.h"

void support_fieldSumsAvx2(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                           const real_T *c6, const real_T *c12, const support_SitePass *o,
                           real_T E[3], real_T *S, real_T T[3], real_T LJ[3], real_T *m)
{
  fieldSums<Avx2>(X, n, p, q, c6, c12, o, E, S, T, LJ, m);
}
