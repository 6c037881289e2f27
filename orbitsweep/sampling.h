/* The trajectory regions of one orientation: the samplers of the entry point,
 * direction and reduced speed on the sphere and on the three pairs of box faces,
 * and the parallel loop that reseeds, samples, integrates and stores one result
 * row per trajectory. The samplers are pure functions of a generator state (safe
 * on any thread); the region runner forks the loop and is called by the driver on
 * the calling thread. */
#ifndef ORBITSWEEP_SAMPLING_H
#define ORBITSWEEP_SAMPLING_H

#include <omp.h>

#include "emlrt.h"
#include "integrators.h"
#include "random.h"
#include "sweep_domain.h"
#include "sweep_sampling.h"

/* The trajectory starts are the shared samplers of the two trajectory engines,
 * under this engine's names. */
typedef sweep_Start orbitsweep_Start;
#define ORBITSWEEP_SPHERE_TRIES SWEEP_SPHERE_TRIES

static inline real_T orbitsweep_reducedSpeed(uint32_T state[SUPPORT_MT_WORDS])
{
  return sweep_reducedSpeed(state);
}

static inline void orbitsweep_sampleSphere(uint32_T state[SUPPORT_MT_WORDS], int32_T i,
                                           real_T N_total, const real_T centre[3], real_T R,
                                           orbitsweep_Start *s, real_T *tries)
{
  sweep_sampleSphere(state, i, N_total, centre, R, s, tries);
}

static inline void orbitsweep_sampleFace(uint32_T state[SUPPORT_MT_WORDS], int32_T axis,
                                         const real_T lo[3], const real_T hi[3],
                                         const real_T len[3], orbitsweep_Start *s)
{
  sweep_sampleFace(state, axis, lo, hi, len, s);
}

/* Seed of trajectory i of a region: (i + 1) + seedBase, as rng takes it. */
static inline real_T orbitsweep_trajectorySeed(int32_T i, real_T seedBase)
{
  return ((real_T)i + 1.0) + seedBase;
}

/* Everything the integrators read, built once per orientation by the driver and
 * read-only during a region: the integrators' record, and the two inputs that
 * choose among them. */
typedef struct orbitsweep_TrajectoryInputs {
  orbitsweep_KernelInputs kernel;
  real_T qpol;
  real_T Number_atoms;
} orbitsweep_TrajectoryInputs;

typedef enum {
  ORBITSWEEP_REGION_SPHERE = 0,
  ORBITSWEEP_REGION_XFACES,
  ORBITSWEEP_REGION_YFACES,
  ORBITSWEEP_REGION_ZFACES
} orbitsweep_RegionKind;

typedef sweep_RegionGeometry orbitsweep_RegionGeometry;

/* Totals a region adds to, under the module's nest lock, once per thread. */
typedef struct orbitsweep_RegionTotals {
  omp_nest_lock_t *lock; /* the module's nest lock */
  real_T *trajCount; /* trajectories started */
  real_T *capped;    /* of them, abandoned at the step cap (may be null) */
  real_T *steps;     /* integration steps taken (may be null) */
} orbitsweep_RegionTotals;

/* Runs n trajectories of one region in parallel (the processor count requested,
 * the calling thread's loop stream swapped in): row i of trajResults (3 columns,
 * column-major with leading dimension ld >= n) receives trajectory i's momentum
 * transfer. Every trajectory is
 * reseeded from seedBase, so the rows depend neither on the thread count nor on
 * the schedule; `dynamicSchedule` hands out iterations on demand. */
void orbitsweep_runRegion(emlrtCTX ctx, orbitsweep_RegionKind kind, int32_T n, real_T seedBase,
                          const orbitsweep_RegionGeometry *geo,
                          const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                          int32_T ld, const orbitsweep_RegionTotals *totals,
                          boolean_T dynamicSchedule);

/* The four region bodies: the sphere, and the pairs of faces normal to x, y and z
 * (orbitsweep_runRegion with the region's kind). */
void sphereTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                            const orbitsweep_RegionGeometry *geo,
                            const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                            int32_T ld, const orbitsweep_RegionTotals *totals,
                            boolean_T dynamicSchedule);
void xFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule);
void yFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule);
void zFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule);

/* The integrator a trajectory runs: the three-site gas when qpol is 1, the
 * all-charged form when there are at least 3 sites and they are the atoms, the
 * general form otherwise. */
orbitsweep_Integrator orbitsweep_integratorChoice(real_T qpol, int32_T nSites,
                                                  real_T Number_atoms);

#endif
