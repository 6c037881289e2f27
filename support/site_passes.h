/* The induced-dipole field of charge sites in block passes, shared by the
 * trajectory engines: for each block of sites a packed pass forms the
 * element-wise terms (offsets, squared distances, the division, the square root,
 * the products) into small buffers, then the ordered sums run over the buffers
 * in site order. Built for two (SSE2), four (AVX2 without fused multiply-add)
 * and eight (AVX-512F) lanes; every width gives the values of the plain loops.
 * Called on every thread at once: arithmetic on the caller's arrays only. */
#ifndef SUPPORT_SITE_PASSES_H
#define SUPPORT_SITE_PASSES_H

#include "rtwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The Lennard-Jones factor c6 / r^8 - c12 / r^14 with x = 1 / r^2, powers by
 * products, not pow(). Static, so that every instruction-set build of the passes
 * keeps its own copy. */
static inline real_T support_ljFactor(real_T x, real_T c6, real_T c12)
{
  real_T x6 = (x * x) * x;
  return ((c6 - x6 * c12) * x6) * x;
}

/* Whether every entry of a column of ones is exactly 1.0: the product of a
 * coordinate with it is then the coordinate itself, and the passes, which leave
 * the product out, give the same offsets. */
static inline bool support_onesAreOne(const real_T *ones, int32_T n)
{
  bool all = true;
  for (int32_T i = 0; i < n; i++) {
    all = all & (ones[i] == 1.0);
  }
  return all;
}

/* Per-site values the field pass leaves for the later passes of a step (arrays of
 * the site count): offsets r = X - p, y = 1/rho, w = q y sqrt(y), and sqrt(y)
 * when z is not NULL. */
typedef struct support_SitePass {
  real_T *rx, *ry, *rz, *y, *w, *z;
} support_SitePass;

/* The field of n >= 0 sites X (n x 3, column-major) with charges q, seen from p:
 * E = sum w_k r_k (from 0.0), S = sum w_k (from the first term; 0.0 for no
 * sites), and, when T is not NULL, T = sum g_k r_k (from 0.0) with
 * g_k = ((w_k y_k) (r_k . E)) 3; when c6 is not NULL also the Lennard-Jones sum
 * sum lambda_k r_k (from 0.0) over the same offsets into LJ. m receives the
 * smallest squared distance (NaN entries skipped, NaN when none is a number).
 * Every sum in site order; the per-site values go to o. Which of two NaN
 * operands an operation passes on is not fixed here: a caller that must give
 * the plain loops' NaN bits checks its results. */
typedef void (*support_FieldSums)(const real_T *X, int32_T n, const real_T p[3],
                                  const real_T *q, const real_T *c6, const real_T *c12,
                                  const support_SitePass *o, real_T E[3], real_T *S,
                                  real_T T[3], real_T LJ[3], real_T *m);

void support_fieldSumsSse2(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                           const real_T *c6, const real_T *c12, const support_SitePass *o,
                           real_T E[3], real_T *S, real_T T[3], real_T LJ[3], real_T *m);
/* Only where the processor has AVX2. */
void support_fieldSumsAvx2(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                           const real_T *c6, const real_T *c12, const support_SitePass *o,
                           real_T E[3], real_T *S, real_T T[3], real_T LJ[3], real_T *m);
/* Only where the processor has AVX-512F. */
void support_fieldSumsAvx512(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                             const real_T *c6, const real_T *c12, const support_SitePass *o,
                             real_T E[3], real_T *S, real_T T[3], real_T LJ[3], real_T *m);

/* The pass of `lanes` lanes (2, 4 or 8), NULL when the processor lacks them;
 * 0 gives the widest the processor has. Asks the processor on every call (no
 * state of its own), so a module may take its choice while it is being loaded. */
support_FieldSums support_fieldSumsOfWidth(int32_T lanes);

#ifdef __cplusplus
}
#endif

#endif
