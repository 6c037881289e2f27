/* Result rows, mobilities and cross sections of orbitsweep. Calling thread only;
 * every product is evaluated left to right as the results depend on it. */
#include "results.h"

#include "arrays.h"
#include "mathutil.h"
#include "numerics.h"

boolean_T orbitsweep_everyColumnHasNaN(const real_T *rows, int32_T n)
{
  for (int32_T j = 0; j < 3; j++) {
    boolean_T found = false;
    for (int32_T i = 0; i < n && !found; i++) {
      found = muDoubleScalarIsNaN(rows[i + j * n]);
    }
    if (!found) {
      return false;
    }
  }
  return true;
}

void orbitsweep_axisMobilities(const real_T *lambda, int32_T n, real_T g, real_T z, real_T e,
                               real_T *mobilityA, real_T *mobilityB)
{
  /* An empty eigenvalue list sums to 0: mobilityA is 0 and mobilityB infinite. */
  int32_T size[2];
  emxArray_real_T lam = sweep_rowView(lambda, n, size);
  real_T sumLam = sum(&lam);
  *mobilityA = sweep_eigenMobility(lambda, n, g, z, e);
  *mobilityB = (((g / (sumLam / 3.0)) * z) * e) * 10000.0;
}

real_T orbitsweep_meanValidMobility(const real_T *mobility, int32_T n, boolean_T *anyNaN)
{
  /* The valid ones are packed in place of a copy; orientation order is kept. */
  emxArray_real_T *valid = NULL;
  support_emxInit_real_T(NULL, &valid, 2, true);
  valid->size[0] = 1;
  valid->size[1] = 0;
  for (int32_T k = 0; k < n; k++) {
    if (mobility[k] != 0.0 && !muDoubleScalarIsNaN(mobility[k])) {
      valid->size[1]++;
    }
  }
  support_emxEnsureCapacity_real_T(valid, 0);
  int32_T m = 0;
  boolean_T nan = false;
  for (int32_T k = 0; k < n; k++) {
    if (muDoubleScalarIsNaN(mobility[k])) {
      nan = true;
    } else if (mobility[k] != 0.0) {
      valid->data[m++] = mobility[k];
    }
  }
  real_T K = mean(valid);
  support_emxFree_real_T(&valid);
  *anyNaN = nan;
  return K;
}
