/* The three trajectory integrators of orbitsweep: one call moves one gas particle
 * (or three-site gas molecule) through the fixed ion and writes its momentum
 * transfer. Called by the trajectory loop bodies from every thread at once: pure
 * arithmetic on read-only inputs and a caller-owned scratch block, no host call,
 * no allocation, no lock, no error raised, nothing printed. */
#ifndef ORBITSWEEP_INTEGRATORS_H
#define ORBITSWEEP_INTEGRATORS_H

#include <stddef.h>

#include "rtwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Steps after which a trajectory is abandoned; one that is still inside, or that
 * leaves on exactly this step, returns a zero momentum transfer. */
#define ORBITSWEEP_STEP_CAP 50000

/* Per-thread working memory. The loop body sizes it once per thread (or once per
 * region) with orbitsweep_scratchLength for the largest site and atom counts it
 * will hand over, and passes the same block to every trajectory of that thread.
 * A block shorter than the kernel needs makes the kernel write NaN to the result
 * (and steps = 0 in the outcome) instead of touching memory it does not own. */
typedef struct orbitsweep_KernelScratch {
  real_T *data;
  size_t length; /* doubles available at data */
} orbitsweep_KernelScratch;

/* Doubles of scratch every one of the three kernels needs for nSites charge
 * sites and nAtoms atoms (negative counts count as 0). */
size_t orbitsweep_scratchLength(int32_T nSites, int32_T nAtoms);

/* What happened to one trajectory, beside its result. The result of a capped
 * trajectory is (0, 0, 0) yet the trajectory still counts as started; the loop
 * bodies can sum `capped` to make the number of such trajectories visible. */
typedef struct orbitsweep_TrajectoryOutcome {
  int32_T steps;     /* velocity Verlet steps taken, 1 ... ORBITSWEEP_STEP_CAP
                        (0: not run, the scratch block was too short) */
  boolean_T left;    /* the particle crossed a face of domainBounds */
  boolean_T capped;  /* the step counter reached ORBITSWEEP_STEP_CAP: result zeroed */
  real_T dtMin;      /* smallest and largest time step taken (the first is dt0;
                        a NaN step length is never smaller or larger) */
  real_T dtMax;
} orbitsweep_TrajectoryOutcome;

/* Which integrator a trajectory runs (the loop bodies choose by the charge layout
 * and the gas model). */
typedef enum orbitsweep_Integrator {
  ORBITSWEEP_INTEGRATOR_GENERAL = 0,     /* any layout: Lennard-Jones over the atoms */
  ORBITSWEEP_INTEGRATOR_ALL_CHARGED = 1, /* every atom a site: both terms over the sites */
  ORBITSWEEP_INTEGRATOR_THREE_SITE = 2   /* three-site gas molecule */
} orbitsweep_Integrator;

/* The ion and the gas as the integrators read them: built once per region and
 * shared read-only by every trajectory of it. Arrays are column-major doubles:
 * siteXYZ is nSites x 3, atomXYZ nAtoms x 3, in metres; the columns of ones are
 * the multipliers of the position in the offsets.
 * - general: sites (siteXYZ, siteQ, siteQ2, onesSites) for the induced-dipole term,
 *   atoms (atomXYZ, onesAtoms, c6, c12) for Lennard-Jones; one site selects the
 *   closed form with siteQ2;
 * - all-charged: the sites are the atoms (nSites >= 3), c6 and c12 in site order;
 *   atom fields are not read;
 * - three-site: the atoms are the sites (siteQ, c6, c12, ljAttractionEnergy,
 *   scaledCharges and scaledChargesRow have nAtoms entries in atom order); site
 *   fields other than siteQ are not read. */
typedef struct orbitsweep_KernelInputs {
  int32_T nSites;
  const real_T *siteXYZ;
  const real_T *siteQ;
  const real_T *siteQ2;
  const real_T *onesSites;
  int32_T nAtoms;
  const real_T *atomXYZ;
  const real_T *onesAtoms;
  const real_T *c6;  /* coefficient of the r^-8 force term, per unit mass */
  const real_T *c12; /* of the r^-14 term */
  const real_T *ljAttractionEnergy; /* c6 / 6 (three-site) */
  real_T chargeFactor;              /* three-site: charge of the molecule's sites per unit mass */
  const real_T *scaledCharges;      /* three-site: chargeFactor * siteQ */
  const real_T *scaledChargesRow;   /* the same values as a row */
  boolean_T refineNearCharges;      /* shorten the step near the listed sites */
  const real_T *highQList;          /* 1-based site numbers, as doubles */
  int32_T nHighQ;
  const real_T *domainBounds; /* 6: x min, x max, y min, y max, z min, z max (m) */
  real_T dt0;                 /* first time step (s) */
  real_T deltatenhance;       /* divisor of the adaptive step */
  real_T Force_const;         /* induced-dipole factor */
  real_T m_gas;
  real_T v_c;   /* speed scale of the time step */
  real_T v_c_t; /* speed unit of the reduced speed */
} orbitsweep_KernelInputs;

/* One trajectory: from `entry` (angstrom) along the unit vector `dir` with the
 * speed at infinity L v_c_t; writes the momentum transfer to result and, when
 * outcome is not NULL, what happened. */
void orbitsweep_generalTrajectory(const orbitsweep_KernelInputs *in, const real_T entry[3],
                                  const real_T dir[3], real_T L, real_T result[3],
                                  const orbitsweep_KernelScratch *scratch,
                                  orbitsweep_TrajectoryOutcome *outcome);
void orbitsweep_allChargedTrajectory(const orbitsweep_KernelInputs *in, const real_T entry[3],
                                     const real_T dir[3], real_T L, real_T result[3],
                                     const orbitsweep_KernelScratch *scratch,
                                     orbitsweep_TrajectoryOutcome *outcome);
void orbitsweep_threeSiteTrajectory(const orbitsweep_KernelInputs *in, const real_T entry[3],
                                    const real_T dir[3], real_T L, real_T result[3],
                                    const orbitsweep_KernelScratch *scratch,
                                    orbitsweep_TrajectoryOutcome *outcome);

static inline void orbitsweep_trajectory(orbitsweep_Integrator kind,
                                         const orbitsweep_KernelInputs *in,
                                         const real_T entry[3], const real_T dir[3], real_T L,
                                         real_T result[3],
                                         const orbitsweep_KernelScratch *scratch,
                                         orbitsweep_TrajectoryOutcome *outcome)
{
  switch (kind) {
  case ORBITSWEEP_INTEGRATOR_THREE_SITE:
    orbitsweep_threeSiteTrajectory(in, entry, dir, L, result, scratch, outcome);
    break;
  case ORBITSWEEP_INTEGRATOR_ALL_CHARGED:
    orbitsweep_allChargedTrajectory(in, entry, dir, L, result, scratch, outcome);
    break;
  default:
    orbitsweep_generalTrajectory(in, entry, dir, L, result, scratch, outcome);
    break;
  }
}

/* The integrators under their own names and with their own argument lists, for
 * callers that hold the inputs one by one. nSites and highQFlag are passed as
 * doubles (nSites truncated to an integer, highQFlag compared with 1.0); nAtoms
 * and nHighQ are the lengths of the atom arrays and of highQList. outcome may be
 * NULL. */

/* Ion whose atoms all carry charges (sites are the atoms, nSites >= 3). */
void mompolsimpGUIFreeLJparforpc(real_T nSites, real_T deltatenhance,
                                 const real_T domainBounds[6], real_T Force_const,
                                 const real_T *siteQ, real_T dt0, const real_T *siteXYZ,
                                 real_T L, real_T m_gas, real_T v_c, const real_T entry[3],
                                 const real_T dir[3], real_T v_c_t, const real_T *c6,
                                 const real_T *c12, const real_T *onesSites,
                                 real_T highQFlag, const real_T *highQList, int32_T nHighQ,
                                 real_T result[3], const orbitsweep_KernelScratch *scratch,
                                 orbitsweep_TrajectoryOutcome *outcome);

/* Every other layout. */
void mompolsimpGUIFreeLJparfor(const real_T *onesAtoms, int32_T nAtoms, real_T nSites,
                               real_T deltatenhance, const real_T domainBounds[6],
                               real_T Force_const, const real_T *siteQ, const real_T *siteQ2,
                               real_T dt0, const real_T *siteXYZ, real_T L, real_T m_gas,
                               real_T v_c, const real_T entry[3], const real_T dir[3],
                               real_T v_c_t, const real_T *c6, const real_T *atomXYZ,
                               const real_T *c12, const real_T *onesSites, real_T highQFlag,
                               const real_T *highQList, int32_T nHighQ, real_T result[3],
                               const orbitsweep_KernelScratch *scratch,
                               orbitsweep_TrajectoryOutcome *outcome);

/* Three-site linear gas molecule (qpol = 1). */
void mompolsimpGUIFreeLJparforoctopole(const real_T *onesAtoms, int32_T nAtoms,
                                       real_T deltatenhance, const real_T domainBounds[6],
                                       real_T Force_const, const real_T *siteQ, real_T dt0,
                                       real_T L, real_T m_gas, real_T v_c,
                                       const real_T entry[3], const real_T dir[3],
                                       real_T v_c_t, const real_T *c6, const real_T *atomXYZ,
                                       const real_T *c12, real_T highQFlag,
                                       const real_T *highQList, int32_T nHighQ,
                                       const real_T *ljAttractionEnergy, real_T chargeFactor,
                                       const real_T *scaledCharges,
                                       const real_T *scaledChargesRow, real_T result[3],
                                       const orbitsweep_KernelScratch *scratch,
                                       orbitsweep_TrajectoryOutcome *outcome);

/* The accelerations the kernels integrate, at one position p (metres), for
 * tests and benchmarks; the kernels evaluate exactly these at every step.
 *
 * Point particle: the induced-dipole term over the nSites sites plus the
 * Lennard-Jones term over nLJ centres (the atoms, or for the all-charged layout
 * the sites again). singleSiteForm selects the closed form of the induced-dipole
 * term for one site (nSites must then be 1). Writes the acceleration a, the field
 * sum E = sum_k q_k r_k / |r_k|^3 over the sites (r_k = site - p) and m, the
 * smallest squared distance to a Lennard-Jones centre (m^2; NaN entries skipped). */
void orbitsweep_pointAcceleration(const real_T p[3], real_T nSites, const real_T *siteXYZ,
                                  const real_T *onesSites, const real_T *siteQ,
                                  const real_T *siteQ2, real_T Force_const,
                                  boolean_T singleSiteForm, int32_T nLJ, const real_T *ljXYZ,
                                  const real_T *onesLJ, const real_T *c6, const real_T *c12,
                                  const orbitsweep_KernelScratch *scratch, real_T a[3],
                                  real_T E[3], real_T *m);

/* Three-site molecule with its centre at p: per orientation k (x, y, z) the
 * acceleration A[3k .. 3k+2] and the energy e[k] in joules, and the
 * Boltzmann-weighted acceleration a that the kernel moves the molecule with;
 * m as above (over the atoms). */
void orbitsweep_octopoleAcceleration(const real_T p[3], int32_T nAtoms,
                                     const real_T *onesAtoms, const real_T *atomXYZ,
                                     const real_T *siteQ, const real_T *c6, const real_T *c12,
                                     const real_T *ljAttractionEnergy, real_T chargeFactor,
                                     const real_T *scaledCharges, const real_T *scaledChargesRow,
                                     real_T Force_const, real_T m_gas,
                                     const orbitsweep_KernelScratch *scratch, real_T A[9],
                                     real_T e[3], real_T a[3], real_T *m);

#ifdef __cplusplus
}
#endif

#endif
