/* Result rows, mobilities and cross sections common to both trajectory engines.
 * Calling thread only; every product is evaluated left to right as the results
 * depend on it. */
#include "sweep_results.h"

#include "arrays.h"
#include "eig.h"
#include "mathutil.h"
#include "numerics.h"

// Turns trajectory sums into one result row per orientation, and those rows into mobilities and a
// cross section. The rows, stacked as an n x 3 matrix, go through the eigenvalue step, whose
// values feed the mean mobility. Plain arrays are wrapped in borrowed records for the support
// routines, so their storage stays with the caller.
static const real_T kPi = 3.141592653589793;

void sweep_orientationRow(const real_T colSum[3], real_T normalisation, int32_T k,
                          boolean_T axisMode, real_T row[3])
{
  real_T r[3];
  for (int32_T j = 0; j < 3; j++) {
    r[j] = colSum[j] / normalisation;
  }
  // One column shift puts the ion's y, z, x into columns 0, 1, 2, so r[0] belongs in row[1]. For k
  // = 3 two shifts give z, x, y, so r[0] belongs in row[2].
  if (axisMode && k == 2) {
    row[0] = r[2];
    row[1] = r[0];
    row[2] = r[1];
  } else if (axisMode && k == 3) {
    row[0] = r[1];
    row[1] = r[2];
    row[2] = r[0];
  } else {
    row[0] = r[0];
    row[1] = r[1];
    row[2] = r[2];
  }
}

real_T sweep_massFactor(real_T m_gas, real_T m_w)
{
  return muDoubleScalarSqrt(m_gas / m_w + 1.0);
}

real_T sweep_orientationMobility(real_T g, real_T r1, real_T z, real_T e)
{
  return (((g / r1) * z) * e) * 10000.0;
}

real_T sweep_eigenMobility(const real_T *lambda, int32_T n, real_T g, real_T z, real_T e)
{
  int32_T size[2];
  emxArray_real_T lam = sweep_rowView(lambda, n, size);
  emxArray_real_T *inv = NULL;
  // The reciprocals need a record of their own, since lam only borrows the caller's const array.
  support_emxInit_real_T(NULL, &inv, 2, true);
  rdivide(&lam, inv);
  real_T sumInv = sum(inv);
  support_emxFree_real_T(&inv);
  return (((sumInv * (g * 0.3333333333333333)) * z) * e) * 10000.0;
}

real_T sweep_crossSection(real_T K, real_T m_gas, real_T Kb, real_T T0, real_T g, real_T z,
                          real_T e, real_T rho_g)
{
  /* 0.3580986219567645 = 9 / (8 pi). */
  real_T a = muDoubleScalarSqrt(((m_gas * 0.3580986219567645) / Kb) / T0);
  real_T b = ((g * z) * e) / rho_g;
  // The 10000 cancels the same factor in the mobility K, and 1e20 converts m^2 to Å^2.
  return (((((a * b) / K) * 10000.0) * 1e20) * kPi) / 4.0;
}

int32_T sweep_eigenvalues(emlrtCTX ctx, const real_T *orientationResults, int32_T n,
                          real_T *lambda)
{
  emxArray_real_T A;
  int32_T size[2] = {n, 3};
  A.data = const_cast<real_T *>(orientationResults);
  A.size = size;
  A.allocatedSize = n * 3;
  A.numDimensions = 2;
  A.canFreeData = false;
  emxArray_creal_T *V = NULL;
  // Entered before V is created, so that the host can release V if eig ends in an error; the leave
  // call below must pair with it.
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  support_emxInit_creal_T(ctx, &V, 1, true);
  eig(ctx, &A, V);
  int32_T m = V->size[0];
  for (int32_T i = 0; i < m; i++) {
    lambda[i] = V->data[i].re;
  }
  support_emxFree_creal_T(&V);
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
  return m;
}
