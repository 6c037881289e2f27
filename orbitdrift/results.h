/* The evaluation of orbitdrift after its orientations: in the tensor mode one
 * mobility from the eigenvalues of the 3 x 3 orientation results and one from 2000
 * random directions drawn from the calling thread's serial stream; in the average
 * mode the mean of the orientation mobilities that are not 0 (a NaN one is kept
 * and makes the mean NaN). The result row, the mass factor, the mobility of one
 * orientation and the cross sections are the shared formulas (sweep_results.h).
 * Calling thread only, outside the regions. */
#ifndef ORBITDRIFT_RESULTS_H
#define ORBITDRIFT_RESULTS_H

#include "emlrt.h"
#include "sweep_results.h"

/* Number of random directions of the tensor evaluation. */
#define ORBITDRIFT_DIRECTIONS 2000

typedef struct orbitdrift_Evaluation {
  real_T mobilityA;
  real_T mobilityB;
  real_T lambda[3];      /* tensor mode: real parts of the eigenvalues; else 0 */
  real_T projectionMean; /* tensor mode: mean of the projections n M n'; else 0 */
} orbitdrift_Evaluation;

/* n M n' for the row n and the 3 x 3 column-major M: y(i) = sum over k of
 * M(k, i) n(k) from 0.0, a term with M(k, i) exactly 0 skipped; then
 * ((y(1) n(1) + 0.0) + y(2) n(2)) + y(3) n(3). */
real_T orbitdrift_projection(const real_T M[9], const real_T n[3]);

/* Tensor mode on the 3 x 3 orientation results M (column-major). Draws 6000
 * numbers from the calling thread's serial stream. */
void orbitdrift_tensorMobilities(emlrtCTX ctx, const real_T M[9], real_T m_gas, real_T m_w,
                                 real_T z, real_T e, orbitdrift_Evaluation *ev);

/* Average mode: both mobilities are the mean of the n orientation mobilities that
 * are not equal to 0 (NaN is not, and is collected); NaN when there is none. */
void orbitdrift_averageMobilities(const real_T *mobility, int32_T n, orbitdrift_Evaluation *ev);

#endif
