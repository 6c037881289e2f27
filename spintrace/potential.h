/* The ion-gas interaction of spintrace: energy (ljpot) and its gradient with the
 * nearest-atom distance (dljpot), single-site gas particle or rigid three-site
 * linear gas molecule in three Boltzmann-weighted orientations. Called by the
 * start-distance search and, at every step and on every thread, by the trajectory
 * integrator: pure, re-entrant, no allocation, no host call, no error. */
#ifndef SPINTRACE_POTENTIAL_H
#define SPINTRACE_POTENTIAL_H

#include "rtwtypes.h"

/* Half length of the three-site gas molecule (end sites at +-h along x, y or z)
 * and the thermal energy of the orientation weights. */
#define SPINTRACE_GAS_HALF_LENGTH 5.4879999999999996e-11 /* m, nearest double to 5.488e-11 */
#define SPINTRACE_ORIENT_KT 2.622e-21                   /* J */

/* Energy at the point (x, y, z), J. Atom rows fx, fy, fz (m) and the per-atom rows
 * hold at least n = trunc(inatom) elements (not tested here; the entry checks
 * it). qpol_calc == 0: single-site model; any other value (NaN too): three-site
 * model, which also reads const_k. */
real_T ljpot(real_T x, real_T y, real_T z, const real_T *fx, const real_T *fy,
             const real_T *fz, real_T dipol, real_T inatom, const real_T *pcharge,
             const real_T *eox4_ro6, const real_T *eox4_ro12, real_T qpol_calc,
             const real_T *const_k);

/* Gradient of the energy at (x, y, z) into grad[0..2], J/m, and the distance to
 * the nearest atom into *dmin (5.0 m when no atom is closer). qpol_calc == 1:
 * three-site model (reads every row and const_k, const1, const12); any other
 * value: single-site model (reads pcharge, eox4_dro6, eox4_dro12 only). */
void dljpot(real_T x, real_T y, real_T z, const real_T *fx, const real_T *fy,
            const real_T *fz, real_T dipol, real_T inatom, const real_T *pcharge,
            const real_T *eox4_ro6, const real_T *eox4_ro12, const real_T *eox4_dro6,
            const real_T *eox4_dro12, real_T qpol_calc, const real_T *const_k,
            real_T const1, real_T const12, real_T grad[3], real_T *dmin);

/* Vector width of the gradient in use, in doubles: 2 (SSE2), 4 (AVX2) or 8
 * (AVX-512F), the widest the processor has unless set. Every width gives the
 * same bits; setting one is for tests and benchmarks, not while other threads
 * evaluate the potential. Returns false, changing nothing, for a width the
 * processor lacks. */
int32_T spintrace_potentialLanes(void);
bool spintrace_setPotentialLanes(int32_T lanes);

#endif
