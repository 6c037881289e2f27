/* From momentum transfers to mobilities and cross sections: the result row of one
 * orientation, the per-orientation mobility of the random-orientation mode, the
 * two mobilities of either mode (mean of the valid ones, or from the eigenvalues of
 * the axis-permuted result matrix) and the cross section of a mobility.
 * Called by the driver on the calling thread; arithmetic only, except the
 * eigenvalue step, which calls LAPACK through the support routine. */
#ifndef ORBITSWEEP_RESULTS_H
#define ORBITSWEEP_RESULTS_H

#include "emlrt.h"
#include "emxtypes.h"
#include "sweep_results.h"

/* True when each of the three columns of the n x 3 column-major matrix holds at
 * least one NaN (false for no row). */
boolean_T orbitsweep_everyColumnHasNaN(const real_T *rows, int32_T n);

/* The formulas both engines share, under this engine's names. */
static inline void orbitsweep_orientationRow(const real_T colSum[3], real_T normalisation,
                                             int32_T k, boolean_T axisMode, real_T row[3])
{
  sweep_orientationRow(colSum, normalisation, k, axisMode, row);
}
static inline real_T orbitsweep_massFactor(real_T m_gas, real_T m_w)
{
  return sweep_massFactor(m_gas, m_w);
}
static inline real_T orbitsweep_orientationMobility(real_T g, real_T r1, real_T z, real_T e)
{
  return sweep_orientationMobility(g, r1, z, e);
}
static inline real_T orbitsweep_crossSection(real_T K, real_T m_gas, real_T Kb, real_T T0,
                                             real_T g, real_T z, real_T e, real_T rho_g)
{
  return sweep_crossSection(K, m_gas, Kb, T0, g, z, e, rho_g);
}
static inline int32_T orbitsweep_eigenvalues(emlrtCTX ctx, const real_T *orientationResults,
                                             int32_T n, real_T *lambda)
{
  return sweep_eigenvalues(ctx, orientationResults, n, lambda);
}

/* Axis mode: both mobilities from the real parts of the eigenvalues (n of them):
 * A the mean of the three axis mobilities, B from the mean eigenvalue. */
void orbitsweep_axisMobilities(const real_T *lambda, int32_T n, real_T g, real_T z, real_T e,
                               real_T *mobilityA, real_T *mobilityB);

/* Random-orientation mode: mean of the non-zero, non-NaN mobilities (NaN when there
 * is none); *anyNaN tells whether one of them was NaN. */
real_T orbitsweep_meanValidMobility(const real_T *mobility, int32_T n, boolean_T *anyNaN);

#endif
