/* The scattering-angle integrator of spintrace: one gas particle by velocity
 * Verlet with a step that follows the nearest-atom distance, from the start point
 * until it has left the ion again. Called serially by the impact-parameter search
 * and concurrently by every thread of the trajectory loop: no allocation; the only
 * host call is the loss message (queued print from a worker thread). */
#ifndef SPINTRACE_GSANG_H
#define SPINTRACE_GSANG_H

#include "emlrt.h"
#include "rtwtypes.h"

#define SPINTRACE_MIN_STEPS_BOUND 50   /* keep stepping while the counter is below */
#define SPINTRACE_MAX_STEPS 30000      /* a trajectory still inside after this is lost */
#define SPINTRACE_LOST_ANGLE 1.5707963267948966 /* pi/2 */

/* Where one trajectory ended. */
typedef struct spintrace_Trajectory {
  int32_T steps;      /* Verlet steps taken */
  boolean_T lost;     /* still inside after SPINTRACE_MAX_STEPS steps */
  real_T pos[3];      /* final position, m */
  real_T vel[3];      /* final velocity, m/s */
  real_T dt;          /* step length that the next step would use, s */
} spintrace_Trajectory;

/* Step length for a distance d: ((d*1e10*d)/timeStepCorrector)/vtherm, bounded by
 * maxTimeStep above and minTimeStep below (NaN stays NaN). */
real_T spintrace_stepLength(real_T d, real_T vtherm, real_T maxTimeStep, real_T minTimeStep,
                            real_T timeStepCorrector);

/* The integration of gsangGasRot without the angle and without any host call:
 * fills *out. */
void spintrace_followTrajectory(real_T vtherm, real_T vx, real_T vy, real_T vz, real_T x,
                                real_T y, real_T z, real_T mu, const real_T *fx,
                                const real_T *fy, const real_T *fz, real_T dipol,
                                real_T inatom, const real_T *pcharge, const real_T *eox4_ro6,
                                const real_T *eox4_ro12, const real_T *eox4_dro6,
                                const real_T *eox4_dro12, real_T maxTimeStep,
                                real_T minTimeStep, real_T timeStepCorrector, real_T qpol_calc,
                                const real_T *const_k, real_T const1, real_T const12,
                                spintrace_Trajectory *out);

/* Angle in [0, pi] between two velocities: acos(dot / (|a| |b|)) with scaled
 * 2-norms and BLAS ddot; the cosine is clamped to [-1, 1] against rounding. */
real_T spintrace_scatteringAngle(const real_T vin[3], const real_T vout[3]);

/* Scattering angle of one trajectory, radians. A lost trajectory prints
 * "trajectory lost: b = <x>, v= <v>" and counts as pi/2. ctx is the calling
 * thread's context: inside a parallel region (a thread context) the message goes
 * through the run-time layer's queued print, otherwise straight to the host. */
real_T gsangGasRot(emlrtCTX ctx, real_T vtherm, real_T v, real_T vx, real_T vy, real_T vz,
                   real_T x, real_T y, real_T z, real_T mu, const real_T *fx, const real_T *fy,
                   const real_T *fz, real_T dipol, real_T inatom, const real_T *pcharge,
                   const real_T *eox4_ro6, const real_T *eox4_ro12, const real_T *eox4_dro6,
                   const real_T *eox4_dro12, real_T maxTimeStep, real_T minTimeStep,
                   real_T timeStepCorrector, real_T qpol_calc, const real_T *const_k,
                   real_T const1, real_T const12);

#endif
