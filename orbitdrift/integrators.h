/* The two trajectory kernels of orbitdrift: one call moves one gas particle
 * through the hard-sphere atoms and the charge field of the ion, flight after
 * flight, and writes its momentum transfer. Called by the trajectory loop bodies
 * from every thread at once: arithmetic on read-only inputs, the caller's
 * private arrays and the thread's random stream; no host call, no allocation,
 * no lock, no BLAS, no error raised, nothing printed (a break request is read
 * from the byte handed in, never raised). */
#ifndef ORBITDRIFT_INTEGRATORS_H
#define ORBITDRIFT_INTEGRATORS_H

#include <stddef.h>

#include "random.h"
#include "rtwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Steps after which a flight ends without leaving the domain or touching an atom. */
#define ORBITDRIFT_STEP_CAP 50000
/* The flight index at which a trajectory still inside returns its velocity change. */
#define ORBITDRIFT_FLIGHT_MARK 800.0

/* What both kernels read: built once per orientation, read-only during a region.
 * Atom arrays have nAtoms rows (column-major nAtoms x 3 for atomXYZ, ångström),
 * site arrays nSites rows (siteXYZ nSites x 3, metres). */
typedef struct orbitdrift_KernelInputs {
  int32_T nAtoms;                /* trunc(Number_atoms): atoms and rows per frame */
  const real_T *atomXYZ;         /* fixed atom centres */
  const real_T *radii;           /* atom radius + probe radius */
  const real_T *radii2;          /* their squares */
  const real_T *onesAtoms;
  const real_T *contactTemplate; /* nAtoms + 1 values of 1000.0 */

  int32_T nSites;                /* rows of the site arrays */
  const real_T *siteXYZ;
  const real_T *siteQ;
  const real_T *siteQ2;          /* moving-atom kernel */
  const real_T *onesSites;       /* many-charge kernel */
  int32_T siteNumberRows;        /* 1 enables the single-site fitted deflection */
  real_T singleSiteReach;        /* m: hard core of the single-site capture test */
  real_T highQFlag;              /* compared with 1.0 */
  const real_T *highQList;       /* 1-based site positions */
  int32_T nHighQ;

  const real_T *massarray;       /* moving-atom kernel: nAtoms masses */
  real_T massTotal;              /* their sum, added left to right */
  const real_T *movePos;         /* frames of nAtoms rows, column-major, ångström */
  int32_T moveRows;              /* rows of movePos (its leading dimension) */
  real_T cfactor;

  const real_T *domainBounds;    /* x min, x max, y min, y max, z min, z max (m) */
  real_T dt0;
  real_T deltatenhance;
  real_T random_C;
  real_T diffusive;
  real_T Force_const;
  real_T a;
  real_T m_gas;
  real_T v_c;
  real_T v_c2;
  real_T v_c_return;
  real_T v_c_t;
  real_T multiplier;

  /* The host's break-request byte, read before every flight and
   * every 1024 steps within one (null: never read).
   * A trajectory may run trunc(multiplier) flights, far longer than an interrupt
   * may wait: on a request the kernel stops and reports `interrupted`; the loop
   * frame raises the break error on the calling thread. */
  const volatile uint8_T *breakFlag;
} orbitdrift_KernelInputs;

/* One trajectory start. The kernels write into it as the model does: entry
 * receives the particle position (ångström) at every contact check and
 * refinement trial, dir the particle velocity at a specular re-emission. */
typedef struct orbitdrift_Shot {
  real_T entry[3];
  real_T dir[3];
  real_T L;
} orbitdrift_Shot;

/* Per-thread working memory, sized once per thread by the loop body with
 * orbitdrift_contactLength and orbitdrift_siteScratchLength. `contact` is the
 * private contact list: the caller fills it with the template before every
 * trajectory. A block shorter than the kernel needs makes it return NaN (and
 * `refused`) instead of touching memory it does not own. */
typedef struct orbitdrift_KernelScratch {
  real_T *contact;
  size_t contactLength;
  real_T *sites;
  size_t sitesLength;
} orbitdrift_KernelScratch;

size_t orbitdrift_contactLength(int32_T nAtoms);
/* Site scratch of the many-charge kernel (the moving-atom kernel needs none). */
size_t orbitdrift_siteScratchLength(int32_T nSites);

/* What happened to one trajectory, beside its result. */
typedef struct orbitdrift_TrajectoryOutcome {
  int32_T flights;     /* flights started */
  real_T steps;        /* velocity Verlet steps of all flights */
  real_T evaluations;  /* field sums evaluated for accelerations (steps, flight
                          starts and contact refinement trials) */
  int32_T contacts;    /* contacts resolved as a collision with one atom */
  boolean_T left;      /* the last flight left the domain */
  boolean_T stepCapped;     /* the last flight ran the step cap without leaving */
  boolean_T flightsUsedUp;  /* every one of trunc(multiplier) flights ended in a
                               contact: the trajectory never finished */
  boolean_T analytic;  /* single-site fitted deflection, nothing integrated */
  boolean_T refused;   /* inputs or scratch failed the kernel's checks: NaN result */
  boolean_T interrupted; /* stopped by a break request before a flight: NaN result */
} orbitdrift_TrajectoryOutcome;

/* Ions with at most ten charge sites: atoms with masses and velocities from the
 * frames of movePos. Draws from `state` (the calling thread's stream). */
void mompoloptGUIFreeparforMD(const orbitdrift_KernelInputs *in, orbitdrift_Shot *shot,
                              uint32_T state[SUPPORT_MT_WORDS],
                              const orbitdrift_KernelScratch *scratch, real_T result[3],
                              orbitdrift_TrajectoryOutcome *outcome);

/* Ions with more than ten charge sites: atoms at rest, field sums over all sites
 * as row-times-matrix products (in block passes, same values). */
void mompolsimpGUIFree20parfor(const orbitdrift_KernelInputs *in, orbitdrift_Shot *shot,
                               uint32_T state[SUPPORT_MT_WORDS],
                               const orbitdrift_KernelScratch *scratch, real_T result[3],
                               orbitdrift_TrajectoryOutcome *outcome);

/* The accelerations the kernels integrate, at p (metres), for tests and
 * benchmarks. `field` receives the field each kernel forms for speeds (the
 * moving-atom kernel's sum of q (p - s) / |p - s|^3; the many-charge kernel's
 * row product, which points the other way). */
void orbitdrift_movingAcceleration(const orbitdrift_KernelInputs *in, const real_T p[3],
                                   real_T a[3], real_T field[3]);
void orbitdrift_manyChargeAcceleration(const orbitdrift_KernelInputs *in, const real_T p[3],
                                       const orbitdrift_KernelScratch *scratch, real_T a[3],
                                       real_T field[3]);

/* For tests and benchmarks: the many-charge kernel's field sums in the block
 * passes of `lanes` lanes (2 SSE2, 4 AVX2, 8 AVX-512F, 0 the widest the processor
 * has, the default) or, with 1, in the element-by-element loops. Returns false,
 * changing nothing, when the processor lacks the width. Not to be called while
 * trajectories run. */
boolean_T orbitdrift_setSiteLanes(int32_T lanes);

#ifdef __cplusplus
}
#endif

#endif
