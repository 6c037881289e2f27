/* The orbitsweep engine: input checks, ion set-up, the orientation loop with its
 * trajectory regions, and the evaluation into mobilities and cross sections.
 * `orbitsweep` is the entry the marshalling function calls; `orbitsweep_engine` is
 * the same computation on records, used by it and by tests and benchmarks.
 * Calling thread only (it forks the regions itself); raises host errors. */
#ifndef ORBITSWEEP_ENGINE_H
#define ORBITSWEEP_ENGINE_H

#include <omp.h>

#include "emlrt.h"
#include "emxtypes.h"
#include "domain.h"
#include "integrators.h"

/* The 31 inputs in host order. */
typedef struct orbitsweep_Inputs {
  real_T boxdomain;
  real_T deltatenhance;
  real_T random_C;   /* not read */
  real_T diffusive;  /* not read */
  real_T multiplier; /* not read */
  real_T U_vel;      /* not read; handed back unchanged */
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
  real_T a; /* not read */
  real_T m_gas;
  real_T v_c;
  real_T v_c2;       /* not read */
  real_T v_c_return; /* not read */
  const emxArray_real_T *DATA_atoms;
  real_T Number_atoms;
  real_T r_probe;
  real_T v_c_t;
  const emxArray_real_T *epsili;
  const emxArray_real_T *sigmai;
  const emxArray_real_T *sigma2i;
  real_T seedn;
  real_T ClassicHS;
  real_T qpol;
} orbitsweep_Inputs;

/* The scalar outputs by their host position (out[k - 1] is output k; outputs 4, 12,
 * 13, 14 and 16 are not held here). */
typedef struct orbitsweep_Outputs {
  real_T out[15];
  emxArray_real_T *out16; /* two dimensions; created by the caller */
} orbitsweep_Outputs;

/* How the engine runs, beside its inputs. */
typedef struct orbitsweep_RunOptions {
  omp_nest_lock_t *countLock;  /* the module's nest lock */
  boolean_T dynamicSchedule;   /* hand out trajectories on demand */
} orbitsweep_RunOptions;

/* What a run did, for tests and benchmarks. */
typedef struct orbitsweep_Diagnostics {
  int32_T orientationsRun;   /* orientations that reached their regions */
  real_T trajectoriesRun;    /* over all orientations */
  real_T cappedTrajectories; /* of them, abandoned at the step cap */
  real_T stepsTaken;         /* integration steps of all of them */
  orbitsweep_Domain lastDomain;
  real_T lastSeedBase;
  real_T lastChargeFactor;
  int32_T lastNSites;
  orbitsweep_Integrator lastIntegrator;
} orbitsweep_Diagnostics;

/* Whether the regions hand out trajectories on demand by default. */
extern const boolean_T orbitsweep_defaultDynamicSchedule;

/* Refuses inputs the engine would otherwise index or allocate by without a bound:
 * raises "orbitsweep:badInput:<name>" naming the input. */
void orbitsweep_checkInputs(emlrtCTX ctx, const orbitsweep_Inputs *in);

/* The whole computation; `diag` may be null. */
void orbitsweep_engine(emlrtCTX ctx, const orbitsweep_Inputs *in, orbitsweep_Outputs *out,
                       const orbitsweep_RunOptions *opts, orbitsweep_Diagnostics *diag);

/* The seed base of the regions: a function of seedn and N_total only. */
real_T orbitsweep_seedBase(real_T seedn, real_T N_total);

/* The entry function as the marshalling function calls it: the 31 inputs in host
 * order, U_vel by reference, then outputs 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 15 and 16. */
void orbitsweep_entry(const emlrtStack *sp, real_T boxdomain, real_T deltatenhance, real_T random_C,
                      real_T diffusive, real_T multiplier, real_T *U_vel, real_T z, real_T e,
                      real_T m_w, real_T Kb, real_T T0, real_T N_total, real_T rho_g, real_T Kappa,
                      real_T n_rotations, real_T Force_const, real_T a, real_T m_gas, real_T v_c,
                      real_T v_c2, real_T v_c_return, const emxArray_real_T *DATA_atoms,
                      real_T Number_atoms, real_T r_probe, real_T v_c_t,
                      const emxArray_real_T *epsili, const emxArray_real_T *sigmai,
                      const emxArray_real_T *sigma2i, real_T seedn, real_T ClassicHS, real_T qpol,
                      real_T *out1, real_T *out2, real_T *out3, real_T *out5, real_T *out6,
                      real_T *out7, real_T *out8, real_T *out9, real_T *out10, real_T *out11,
                      real_T *out15, emxArray_real_T *out16);

/* The marshalling function: converts the 31 inputs in order, calls orbitsweep and
 * creates the requested outputs. */
void orbitsweep_api(const mxArray *const prhs[31], int32_T nlhs, const mxArray *plhs[16]);

#endif
