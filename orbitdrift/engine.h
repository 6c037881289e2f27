/* The orbitdrift engine: input checks, ion and frame set-up, the orientation loop
 * with its trajectory regions, and the evaluation into mobilities and cross
 * sections; and the interface between the driver and the four region bodies.
 * `orbitdrift` is the entry the marshalling function calls; `orbitdrift_engine` is
 * the same computation on records, used by it and by tests.
 * Driver: calling thread only (it forks the regions through the bodies); raises
 * host errors. Region bodies: fork one parallel region each. */
#ifndef ORBITDRIFT_ENGINE_H
#define ORBITDRIFT_ENGINE_H

#include <omp.h>

#include "emlrt.h"
#include "emxtypes.h"
#include "loopframe.h"
#include "sweep_domain.h"

/* The 30 inputs in host order. */
typedef struct orbitdrift_Inputs {
  real_T boxdomain;
  real_T deltatenhance;
  real_T random_C;
  real_T diffusive;
  real_T multiplier;
  real_T U_vel; /* not read; handed back unchanged */
  real_T z;
  real_T e;
  real_T m_w;
  real_T Kb;
  real_T T0;
  real_T N_total;
  real_T rho_g;
  real_T Kappa;
  real_T n_rotations;
  real_T Force_const;
  real_T a;
  real_T m_gas;
  real_T v_c;
  real_T v_c2;
  real_T v_c_return;
  const emxArray_real_T *DATA_atoms;
  real_T Number_atoms;
  real_T r_probe;
  real_T v_c_t;
  real_T seedn;
  real_T ClassicHS;
  const emxArray_real_T *massarray;
  emxArray_real_T *Move_pos; /* the protected copy: centred and rotated in place */
  real_T cfactor;
} orbitdrift_Inputs;

/* The scalar outputs by their host position (out[k - 1] is output k; outputs 1, 5,
 * 13, 14 and 15 are not held here). */
typedef struct orbitdrift_Outputs {
  emxArray_real_T *orientationResults; /* output 1, two dimensions; created by the caller */
  real_T out[16];
} orbitdrift_Outputs;

/* What a run did, for tests. */
typedef struct orbitdrift_Diagnostics {
  int32_T orientationsRun;
  int32_T spheres;          /* orientations that injected through the sphere */
  int32_T boxes;            /* ... through the box faces */
  sweep_Domain lastDomain;
  int32_T lastNSites;
  int32_T lastManyCharges;  /* the integrator selector of the last orientation */
  int32_T lastNHighQ;
  real_T lastSingleSiteReach;
  real_T lastSiteXYZ[3];    /* first charge site of the last orientation, metres */
  int32_T regionsRun;
  real_T regionTrajectories; /* trajectories handed to the regions, all orientations */
  real_T flightsUsedUp;      /* of them, every flight used without finishing */
  real_T stepCapped;         /* of them, the last flight stopped by the step cap */
  real_T lambda[3];          /* tensor mode: the eigenvalues */
  real_T projectionMean;     /* tensor mode: mean of the 2000 projections */
} orbitdrift_Diagnostics;

/* Refuses inputs the engine would otherwise index or allocate by without a bound,
 * or that make the evaluation meaningless: raises "orbitdrift:badInput:<name>"
 * naming the input. Runs before anything is computed. */
void orbitdrift_checkInputs(emlrtCTX ctx, const orbitdrift_Inputs *in);

/* The whole computation; `diag` may be null. `countLock` is the module's nest lock. */
void orbitdrift_engine(emlrtCTX ctx, const orbitdrift_Inputs *in, orbitdrift_Outputs *out,
                       omp_nest_lock_t *countLock, orbitdrift_Diagnostics *diag);

/* ---- the regions --------------------------------------------------------------- */

/* Everything the driver hands to every region of one orientation; fixed during the
 * region. Atom coordinates in ångström, charge sites in metres. */
typedef struct orbitdrift_TrajectoryInputs {
  const real_T *domainBounds; /* 6, metres */
  int32_T highQFlag;          /* 1 when some site has |q| > 1.5 */
  int32_T nSites;             /* m >= 1 */
  int32_T manyCharges;        /* the integrator selector: 1 when m > 10 */
  real_T dt0;
  real_T singleSiteReach;     /* metres; 0 when m > 1 */
  const real_T *siteNumbers;  /* m, 1-based atom numbers of the sites (or the single 1) */
  const real_T *highQList;    /* nHighQ, 1-based site positions */
  int32_T nHighQ;
  const real_T *siteQ2;       /* m */
  const real_T *onesSites;    /* m */
  const real_T *siteQ;        /* m */
  const real_T *siteXYZ;      /* m x 3, metres */
  const real_T *onesAtoms;    /* nAtoms */
  const real_T *contactTemplate; /* contactLength, every element 1000.0 */
  const real_T *contactList;     /* contactLength, every element 1000.0 */
  int32_T contactLength;      /* trunc(Number_atoms + 1) */
  const real_T *atomXYZ;      /* atomRows x 3, ångström */
  int32_T atomRows;           /* rows of atomXYZ, the leading dimension */
  int32_T nAtoms;             /* trunc(Number_atoms) (equal to atomRows) */
  const real_T *radii2;       /* nAtoms, Å^2 */
  const real_T *radii;        /* nAtoms, Å */
  real_T deltatenhance;
  real_T random_C;
  real_T diffusive;
  real_T multiplier;
  real_T Force_const;
  real_T a;
  real_T m_gas;
  real_T v_c;
  real_T v_c2;
  real_T v_c_return;
  real_T Number_atoms;
  real_T v_c_t;
  const real_T *massarray;    /* nAtoms (used only when manyCharges is 0) */
  const real_T *Move_pos;     /* movePosRows x 3, ångström (only when manyCharges is 0) */
  int32_T movePosRows;        /* whole frames of nAtoms rows, at least two */
  real_T cfactor;
} orbitdrift_TrajectoryInputs;

/* Where one region's particles enter (ångström). */
typedef sweep_RegionGeometry orbitdrift_RegionGeometry;

/* The result matrix of a region and the shared counts. Row i (0-based) of the
 * region is trajResults[i], trajResults[i + ld], trajResults[i + 2 ld]; the body
 * writes only its own rows. Each thread adds the trajectories it started to
 * *trajCount once, under `lock`, and nothing when it failed; likewise, when the
 * pointers are given, the trajectories that used every flight without finishing
 * and those whose last flight ran the step cap (both return 0 and still count). */
typedef struct orbitdrift_RegionOutput {
  real_T *trajResults;
  int32_T ld;
  omp_nest_lock_t *lock; /* the module's nest lock */
  real_T *trajCount;
  real_T *flightsUsedUp; /* may be null */
  real_T *stepCapped;    /* may be null */
} orbitdrift_RegionOutput;

/* How every region forks: the processor count requested, the calling thread on its
 * loop stream during the region, contiguous static blocks (the loop streams are
 * never reseeded, so the split is part of the result). */
static inline support_ForkSpec orbitdrift_regionSpec(void)
{
  support_ForkSpec spec = support_forkSpec(omp_get_num_procs());
  spec.swapStreams = true;
  return spec;
}

/* The four region bodies: each runs the n trajectories of its region (n <= 0 runs
 * none) through support_forkLoop with orbitdrift_regionSpec(), drawing from the
 * running thread's own stream, and fills row i of the result matrix with
 * trajectory i's 3-vector. */
void orbitdrift_sphereLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                           const orbitdrift_TrajectoryInputs *tin,
                           const orbitdrift_RegionOutput *out);
void orbitdrift_xFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out);
void orbitdrift_yFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out);
void orbitdrift_zFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out);

/* ---- the host side ------------------------------------------------------------- */

/* The entry function as the marshalling function calls it: the 30 inputs in host
 * order, U_vel by reference, then output 1 and outputs 2, 3, 4, 6, 7, 8, 9, 10, 11,
 * 12 and 16. */
void orbitdrift_entry(const emlrtStack *sp, real_T boxdomain, real_T deltatenhance, real_T random_C,
                      real_T diffusive, real_T multiplier, real_T *U_vel, real_T z, real_T e,
                      real_T m_w, real_T Kb, real_T T0, real_T N_total, real_T rho_g, real_T Kappa,
                      real_T n_rotations, real_T Force_const, real_T a, real_T m_gas, real_T v_c,
                      real_T v_c2, real_T v_c_return, const emxArray_real_T *DATA_atoms,
                      real_T Number_atoms, real_T r_probe, real_T v_c_t, real_T seedn,
                      real_T ClassicHS, const emxArray_real_T *massarray, emxArray_real_T *Move_pos,
                      real_T cfactor, emxArray_real_T *out1, real_T *out2, real_T *out3,
                      real_T *out4, real_T *out6, real_T *out7, real_T *out8, real_T *out9,
                      real_T *out10, real_T *out11, real_T *out12, real_T *out16);

/* The marshalling function: protects Move_pos, converts the 30 inputs in order,
 * calls orbitdrift and creates the requested outputs. */
void orbitdrift_api(const mxArray *const prhs[30], int32_T nlhs, const mxArray *plhs[16]);

#endif
