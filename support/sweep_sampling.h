/* Trajectory starts of the two trajectory engines: the reduced speed, the entry
 * point and direction on the injection sphere (rejection search for the inward
 * cosine law, second half mirrored in x) and on the three pairs of box faces.
 * Pure functions of the generator state handed in: safe on any thread, no host
 * call, no allocation. Each engine decides which stream it draws from. */
#ifndef SUPPORT_SWEEP_SAMPLING_H
#define SUPPORT_SWEEP_SAMPLING_H

#include "random.h"
#include "rtwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One sampled trajectory start: entry point (ångström), direction, reduced speed. */
typedef struct sweep_Start {
  real_T entry[3];
  real_T dir[3];
  real_T L;
} sweep_Start;

/* Candidates the sphere direction search tries before it takes one unconditionally. */
#define SWEEP_SPHERE_TRIES 1000.0

/* Reduced speed with density proportional to L^4 exp(-L^2) on [0, 5), by rejection:
 * two draws per attempt. */
real_T sweep_reducedSpeed(uint32_T state[SUPPORT_MT_WORDS]);

/* Sphere of radius R around `centre`: trajectory i (0-based) of N_total; the second
 * half of the trajectories is mirrored in x. `tries`, when given, receives the
 * number of direction candidates drawn (1 ... 1000). */
void sweep_sampleSphere(uint32_T state[SUPPORT_MT_WORDS], int32_T i, real_T N_total,
                        const real_T centre[3], real_T R, sweep_Start *s, real_T *tries);

/* Box faces normal to x, y or z (axis 0, 1, 2). lo and len are the box's lower
 * bounds and edge lengths per axis, hi its upper bounds (only hi[axis] is read). */
void sweep_sampleFace(uint32_T state[SUPPORT_MT_WORDS], int32_T axis, const real_T lo[3],
                      const real_T hi[3], const real_T len[3], sweep_Start *s);

#ifdef __cplusplus
}
#endif

#endif
