/* Result formulas shared by the two trajectory engines: the result row of one
 * orientation (with the axis-mode remapping), the mass factor, the mobility of one
 * orientation, the mobility from the eigenvalues of the orientation results, their
 * eigenvalues, and the cross section of a mobility. What the engines do
 * differently with these (the second axis-mode mobility, which mobilities are
 * averaged, messages) stays in each engine.
 * Called by the drivers on the calling thread; arithmetic only, except the
 * eigenvalue step, which calls LAPACK through the support routine. */
#ifndef SWEEP_RESULTS_H
#define SWEEP_RESULTS_H

#include "emlrt.h"
#include "emxtypes.h"

/* Row k (1-based) of the orientation results from the column sums of the
 * orientation's trajectory results. In the axis mode rows 2 and 3 are turned back
 * to the axes of the centred ion, undoing the column shifts of those orientations. */
void sweep_orientationRow(const real_T colSum[3], real_T normalisation, int32_T k,
                          boolean_T axisMode, real_T row[3]);

/* sqrt(m_gas / m_w + 1). */
real_T sweep_massFactor(real_T m_gas, real_T m_w);

/* ((g / r1) * z) * e * 10000: the mobility of one orientation with first result
 * component r1. */
real_T sweep_orientationMobility(real_T g, real_T r1, real_T z, real_T e);

/* ((((sum of 1 / lambda_i) * (g / 3)) * z) * e) * 10000 over the n eigenvalues: the
 * mean of the three axis mobilities. An empty list sums to 0. */
real_T sweep_eigenMobility(const real_T *lambda, int32_T n, real_T g, real_T z, real_T e);

/* Cross section (Å^2) of a mobility K. */
real_T sweep_crossSection(real_T K, real_T m_gas, real_T Kb, real_T T0, real_T g, real_T z,
                          real_T e, real_T rho_g);

/* Real parts of the eigenvalues of the n x 3 orientation results (0, 3 or n values,
 * as the eigenvalue routine gives them) into lambda (room for max(3, n)); returns
 * their number. */
int32_T sweep_eigenvalues(emlrtCTX ctx, const real_T *orientationResults, int32_T n,
                          real_T *lambda);

/* A borrowed 1 x n row record around a plain array, for the support reductions;
 * `size` is the caller's storage for the record's sizes. */
static inline emxArray_real_T sweep_rowView(const real_T *x, int32_T n, int32_T size[2])
{
  emxArray_real_T r;
  size[0] = 1;
  size[1] = n;
  r.data = const_cast<real_T *>(x);
  r.size = size;
  r.allocatedSize = n;
  r.numDimensions = 2;
  r.canFreeData = false;
  return r;
}

#endif
