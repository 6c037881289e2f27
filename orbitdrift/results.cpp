/* Tensor and average evaluation of orbitdrift. Calling thread only; the products
 * are evaluated in the written order, and the random directions come from the
 * serial stream after the regions, so they depend only on seedn. */
#include "results.h"

#include "arrays.h"
#include "numerics.h"
#include "random.h"
#include "routines.h"
#include "sweep_ion.h"

static const real_T kTwoPi = 6.283185307179586;

real_T orbitdrift_projection(const real_T M[9], const real_T n[3])
{
  real_T y[3];
  for (int32_T i = 0; i < 3; i++) {
    real_T s = 0.0;
    for (int32_T k = 0; k < 3; k++) {
      const real_T m = M[k + 3 * i];
      if (m != 0.0) { /* an exact zero adds nothing, not even 0 * Inf */
        s = s + m * n[k];
      }
    }
    y[i] = s;
  }
  return ((y[0] * n[0] + 0.0) + y[1] * n[1]) + y[2] * n[2];
}

void orbitdrift_tensorMobilities(emlrtCTX ctx, const real_T M[9], real_T m_gas, real_T m_w,
                                 real_T z, real_T e, orbitdrift_Evaluation *ev)
{
  real_T lambda[3] = {0.0, 0.0, 0.0};
  const int32_T nl = sweep_eigenvalues(ctx, M, 3, lambda);
  const real_T F = sweep_massFactor(m_gas, m_w);
  ev->mobilityA = sweep_eigenMobility(lambda, nl, F, z, e);
  for (int32_T j = 0; j < 3; j++) {
    ev->lambda[j] = lambda[j];
  }

  /* Each direction is a random turn of the previous one, starting from x. */
  real_T p[ORBITDRIFT_DIRECTIONS];
  real_T n[3] = {1.0, 0.0, 0.0};
  for (int32_T t = 0; t < ORBITDRIFT_DIRECTIONS; t++) {
    const real_T b1 = c_rand() * kTwoPi;
    const real_T b2 = c_rand() * kTwoPi;
    const real_T b3 = c_rand() * kTwoPi;
    sweep_Turn turn;
    sweep_turnMatrices(b1, b2, b3, &turn);
    sweep_turnRows(n, 1, &turn);
    p[t] = orbitdrift_projection(M, n);
  }
  ev->projectionMean = mean2000(p);
  ev->mobilityB = (((F / ev->projectionMean) * z) * e) * 10000.0;
}

void orbitdrift_averageMobilities(const real_T *mobility, int32_T n, orbitdrift_Evaluation *ev)
{
  emxArray_real_T *kept = NULL;
  support_emxInit_real_T(NULL, &kept, 2, true);
  kept->size[0] = 1;
  kept->size[1] = 0;
  for (int32_T k = 0; k < n; k++) {
    if (mobility[k] != 0.0) { /* true for NaN */
      kept->size[1]++;
    }
  }
  support_emxEnsureCapacity_real_T(kept, 0);
  for (int32_T k = 0, m = 0; k < n; k++) {
    if (mobility[k] != 0.0) {
      kept->data[m++] = mobility[k];
    }
  }
  ev->mobilityA = mean(kept);
  ev->mobilityB = ev->mobilityA;
  support_emxFree_real_T(&kept);
  for (int32_T j = 0; j < 3; j++) {
    ev->lambda[j] = 0.0;
  }
  ev->projectionMean = 0.0;
}
