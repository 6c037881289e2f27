/* The orbitsweep driver: checks the inputs, prepares the ion once (seed, radii,
 * charges, Lennard-Jones coefficients, centring), walks the orientations (turn,
 * charge sites, domain, trajectory regions, result row) and evaluates the rows
 * into mobilities and cross sections. Runs on the calling thread; the regions it
 * forks are the only parallel part. Prints only the three messages of the engine. */
#include "engine.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "arrays.h"
#include "convert.h"
#include "domain.h"
#include "mathutil.h"
#include "numerics.h"
#include "raise.h"
#include "random.h"
#include "results.h"
#include "sampling.h"
#include "sweep_ion.h"

/* Trajectories are handed out on demand: their lengths vary widely, and the
 * per-trajectory reseed keeps the rows independent of the schedule. */
const boolean_T orbitsweep_defaultDynamicSchedule = true;

/* ---- input checks -------------------------------------------------------------- */

static void refuse(emlrtCTX ctx, const char *what, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

static void refuse(emlrtCTX ctx, const char *what, const char *fmt, ...)
{
  char id[96];
  snprintf(id, sizeof(id), "orbitsweep:badInput:%s", what);
  va_list ap;
  va_start(ap, fmt);
  support_vraisef(ctx, id, fmt, ap);
}

void orbitsweep_checkInputs(emlrtCTX ctx, const orbitsweep_Inputs *in)
{
  const emxArray_real_T *D = in->DATA_atoms;
  const int32_T N = D->size[0];
  const int32_T M = D->size[1];
  if (M < 4) {
    refuse(ctx, "DATA_atoms",
           "Input 'DATA_atoms' has %d columns; x, y, z and radius (4 columns) are required.",
           (int)M);
  }
  if (N < 1 || in->Number_atoms != (real_T)N) {
    refuse(ctx, "Number_atoms",
           "Input 'Number_atoms' (%g) must equal the number of rows of DATA_atoms (%d) and "
           "be at least 1.",
           in->Number_atoms, (int)N);
  }
  const struct {
    const emxArray_real_T *v;
    const char *name;
  } coeffs[3] = {{in->epsili, "epsili"}, {in->sigmai, "sigmai"}, {in->sigma2i, "sigma2i"}};
  for (const auto &c : coeffs) {
    int32_T n = support_emxNumel(c.v);
    if (n < N) {
      refuse(ctx, c.name, "Input '%s' has %d elements; one per atom (%d) is required.", c.name,
             (int)n, (int)N);
    }
  }
  for (int32_T j = 0; j < 4; j++) {
    for (int32_T i = 0; i < N; i++) {
      if (!support_isFinite(D->data[i + N * j])) {
        refuse(ctx, "DATA_atoms",
               "Input 'DATA_atoms' holds a non-finite %s in row %d; positions and radii must "
               "be finite.",
               j < 3 ? "position" : "radius", (int)(i + 1));
      }
    }
  }
  if (!support_isFinite(in->r_probe)) {
    refuse(ctx, "r_probe", "Input 'r_probe' must be finite (it is added to every radius).");
  }
  if (!support_isFinite(in->n_rotations) || in->n_rotations >= sweep_maxRows + 1.0) {
    refuse(ctx, "n_rotations",
           "Input 'n_rotations' (%g) must be finite and below %.0f orientations.",
           in->n_rotations, sweep_maxRows + 1.0);
  }
  if (!support_isFinite(in->N_total) || in->N_total >= sweep_maxRows + 1.0) {
    refuse(ctx, "N_total",
           "Input 'N_total' (%g) must be finite and below %.0f trajectories.", in->N_total,
           sweep_maxRows + 1.0);
  }
  /* The seed base is a sine of seedn * 1e9: a seed that is not a number, or so large
   * that the product overflows, makes it NaN, and every trajectory would then be
   * reseeded alike. */
  if (!support_isFinite(in->seedn * 1e9)) {
    refuse(ctx, "seedn",
           "Input 'seedn' (%g) must be finite and at most 1.7e299 in magnitude (the "
           "trajectory seeds derive from sin(seedn * 1e9)).",
           in->seedn);
  }
}

/* ---- helpers of the driver ----------------------------------------------------- */

real_T orbitsweep_seedBase(real_T seedn, real_T N_total)
{
  real_T s = muDoubleScalarSin(seedn * 1e9);
  real_T base = muDoubleScalarRound(muDoubleScalarAbs((s * s) * 4294800000.0) + 1.0);
  /* Keep the trajectory seeds below the top of the seed range. */
  if (base + N_total >= 4294800000.0) {
    base = base - N_total * 2.0;
  }
  return base;
}

/* ---- the engine ------------------------------------------------------------------ */

namespace {

/* Every array of one call, registered for release when an error unwinds it. */
struct CallArrays {
  emxArray_real_T *coords = NULL;     /* N x 3, ångström, turned in place */
  emxArray_real_T *radii = NULL;      /* N */
  emxArray_real_T *charges = NULL;    /* N (NaN: no charge) */
  emxArray_real_T *c6 = NULL;         /* N */
  emxArray_real_T *lje = NULL;        /* N, c6 / 6 */
  emxArray_real_T *c12 = NULL;        /* N */
  emxArray_real_T *onesAtoms = NULL;  /* N */
  emxArray_real_T *atomXYZ = NULL;    /* N x 3, metres */
  emxArray_real_T *siteXYZ = NULL;    /* m x 3, metres */
  emxArray_real_T *siteQ = NULL;      /* m */
  emxArray_real_T *siteQ2 = NULL;     /* m */
  emxArray_real_T *scaled = NULL;     /* m */
  emxArray_real_T *scaledRow = NULL;  /* 1 x m */
  emxArray_real_T *onesSites = NULL;  /* m */
  emxArray_real_T *highQ = NULL;      /* sites with |q| > 1.5, 1-based */
  emxArray_real_T *traj = NULL;       /* stacked trajectory results, n x 3 */
  emxArray_real_T *results = NULL;    /* orientations x 3 */
  emxArray_real_T *mobility = NULL;   /* 1 x orientations */
  emxArray_real_T *lambda = NULL;     /* eigenvalues */

  void init(emlrtCTX ctx)
  {
    emxArray_real_T **all2[] = {&coords, &atomXYZ, &siteXYZ, &scaledRow,
                                &traj,   &results, &mobility};
    emxArray_real_T **all1[] = {&radii, &charges, &c6,    &lje,    &c12,   &onesAtoms,
                                &siteQ, &siteQ2,  &scaled, &onesSites, &highQ, &lambda};
    for (emxArray_real_T **p : all2) {
      support_emxInit_real_T(ctx, p, 2, true);
    }
    for (emxArray_real_T **p : all1) {
      support_emxInit_real_T(ctx, p, 1, true);
    }
  }
  void release()
  {
    emxArray_real_T **all[] = {&coords, &radii,  &charges,   &c6,       &lje,
                               &c12,    &onesAtoms, &atomXYZ, &siteXYZ, &siteQ, &siteQ2,
                               &scaled, &scaledRow, &onesSites, &highQ, &traj, &results,
                               &mobility, &lambda};
    for (emxArray_real_T **p : all) {
      support_emxFree_real_T(p);
    }
  }
};

} // namespace

void orbitsweep_engine(emlrtCTX ctx, const orbitsweep_Inputs *in, orbitsweep_Outputs *out,
                       const orbitsweep_RunOptions *opts, orbitsweep_Diagnostics *diag)
{
  orbitsweep_checkInputs(ctx, in);
  if (diag != NULL) {
    memset(diag, 0, sizeof(*diag));
  }
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  CallArrays A;
  A.init(ctx);

  const emxArray_real_T *D = in->DATA_atoms;
  const int32_T N = D->size[0];
  const int32_T M = D->size[1];
  const int32_T nRot = support_countOrZero(in->n_rotations);
  const boolean_T axisMode = !(in->ClassicHS != 0.0); /* NaN selects random turns */

  /* Preparation, once per call. */
  rng(in->seedn);
  support_emxResize_real_T(A.radii, N, 0);
  real_T rMax = NAN;
  for (int32_T i = 0; i < N; i++) {
    A.radii->data[i] = D->data[i + 3 * N] + in->r_probe;
    rMax = muDoubleScalarMax(rMax, A.radii->data[i]);
  }
  support_emxResize_real_T(A.charges, N, 0);
  for (int32_T i = 0; i < N; i++) {
    A.charges->data[i] = M >= 5 ? D->data[i + 4 * N] : NAN;
  }
  support_emxResize_real_T(A.c6, N, 0);
  support_emxResize_real_T(A.lje, N, 0);
  support_emxResize_real_T(A.c12, N, 0);
  for (int32_T i = 0; i < N; i++) {
    real_T eps24 = (in->epsili->data[i] * 24.0) / in->m_gas;
    A.c6->data[i] = eps24 * in->sigmai->data[i];
    A.lje->data[i] = A.c6->data[i] / 6.0;
    A.c12->data[i] = (in->sigma2i->data[i] * 2.0) * eps24;
  }
  support_emxResize_real_T(A.results, nRot, 3);
  support_emxResize_real_T(out->out16, 3, 3);
  for (int32_T i = 0; i < 9; i++) {
    out->out16->data[i] = 0.0;
  }
  const real_T chargeFactorBase = 1.1189573200754354e-28 / in->m_gas;
  support_emxResize_real_T(A.coords, N, 3);
  memcpy(A.coords->data, D->data, sizeof(real_T) * 3 * (size_t)N);
  support_emxResize_real_T(A.mobility, 1, nRot);
  real_T trajCount = 0.0;
  support_emxResize_real_T(A.onesAtoms, N, 0);
  for (int32_T i = 0; i < N; i++) {
    A.onesAtoms->data[i] = 1.0;
  }

  /* Centring; c0 is the centroid of the centred ion, numerically the origin. */
  real_T c1[3], c0[3];
  sweep_centre(A.coords, in->Number_atoms, c1);
  c_sum(A.coords, c0);
  for (int32_T j = 0; j < 3; j++) {
    c0[j] = c0[j] / in->Number_atoms;
  }

  /* The charge sites are the charged atoms, in atom order, or one site of charge z
   * at the centre; their number is the same in every orientation. */
  int32_T nSites = 0;
  for (int32_T i = 0; i < N; i++) {
    if (!muDoubleScalarIsNaN(A.charges->data[i])) {
      nSites++;
    }
  }
  const boolean_T centreSite = nSites == 0;
  if (centreSite) {
    nSites = 1;
  }
  support_emxResize_real_T(A.siteXYZ, nSites, 3);
  support_emxResize_real_T(A.siteQ, nSites, 0);
  support_emxResize_real_T(A.siteQ2, nSites, 0);
  support_emxResize_real_T(A.scaled, nSites, 0);
  support_emxResize_real_T(A.scaledRow, 1, nSites);
  support_emxResize_real_T(A.onesSites, nSites, 0);
  support_emxResize_real_T(A.atomXYZ, N, 3);

  int32_T extremeSites[6] = {0, 0, 0, 0, 0, 0};
  orbitsweep_Domain dom;
  memset(&dom, 0, sizeof(dom));

  for (int32_T k = 1; k <= nRot; k++) {
    /* 1. Orientation. */
    if (!axisMode) {
      sweep_Turn turn;
      sweep_randomTurn(&turn);
      sweep_turnRows(A.coords->data, N, &turn);
    } else if (k == 2 || k == 3) {
      sweep_shiftColumns(A.coords->data, N);
    }

    /* 2. Charge sites. */
    if (centreSite) {
      for (int32_T j = 0; j < 3; j++) {
        A.siteXYZ->data[j] = c0[j] * 1e-10;
      }
      A.siteQ->data[0] = in->z;
    } else {
      sweep_chargedAtomSites(A.coords->data, N, A.charges->data, nSites, A.siteXYZ->data,
                             A.siteQ->data, NULL);
    }

    /* 3. Sign of the charge factor: negative for a negative ion, in every orientation. */
    const real_T qSum = sum(A.siteQ);
    const real_T chargeFactor = qSum < 0.0 ? -chargeFactorBase : chargeFactorBase;

    /* 4. Total-charge check (a NaN value prints nothing). */
    if (muDoubleScalarAbs(1.0 - muDoubleScalarAbs(qSum) / in->z) >= 0.08) {
      mexPrintf("Total charge does not agree with sum of partial charges\n");
    }

    /* 5. Site values handed to the integrators. */
    b_power(A.siteQ, A.siteQ2);
    for (int32_T s = 0; s < nSites; s++) {
      A.scaled->data[s] = chargeFactor * A.siteQ->data[s];
    }
    for (int32_T s = 0; s < nSites; s++) {
      A.scaledRow->data[s] = A.scaled->data[s];
      A.onesSites->data[s] = 1.0;
    }

    /* 6. The three-site gas needs a charge on every atom: stop the walk silently. */
    if (in->qpol == 1.0 && in->Number_atoms > (real_T)nSites) {
      break;
    }

    /* 7. Domain; the count restarts for this orientation. */
    orbitsweep_DomainIon ion = {A.coords->data, N, A.radii->data, rMax,
                                A.siteXYZ->data, A.siteQ->data, nSites};
    orbitsweep_DomainInputs din = {in->boxdomain, in->Kappa,  in->Number_atoms, in->N_total,
                                   in->rho_g,     in->m_gas,  in->v_c};
    orbitsweep_domain(&ion, &din, extremeSites, &dom);
    for (int32_T j = 0; j < 3; j++) {
      for (int32_T i = 0; i < N; i++) {
        A.atomXYZ->data[i + N * j] = A.coords->data[i + N * j] * 1e-10;
      }
    }
    trajCount = 0.0;

    /* 8. Strongly charged sites, for the time-step refinement. */
    const int32_T nHighQ = sweep_highChargeList(A.siteQ->data, nSites, A.highQ);

    /* 9. Seed base: the same in every orientation. */
    const real_T seedBase = orbitsweep_seedBase(in->seedn, in->N_total);

    /* 10. Trajectory regions. */
    orbitsweep_TrajectoryInputs tin;
    orbitsweep_KernelInputs &kin = tin.kernel;
    kin.nSites = nSites;
    kin.siteXYZ = A.siteXYZ->data;
    kin.siteQ = A.siteQ->data;
    kin.siteQ2 = A.siteQ2->data;
    kin.onesSites = A.onesSites->data;
    kin.nAtoms = N;
    kin.atomXYZ = A.atomXYZ->data;
    kin.onesAtoms = A.onesAtoms->data;
    kin.c6 = A.c6->data;
    kin.c12 = A.c12->data;
    kin.ljAttractionEnergy = A.lje->data;
    kin.chargeFactor = chargeFactor;
    kin.scaledCharges = A.scaled->data;
    kin.scaledChargesRow = A.scaledRow->data;
    kin.refineNearCharges = nHighQ > 0;
    kin.highQList = A.highQ->data;
    kin.nHighQ = nHighQ;
    kin.domainBounds = dom.domainBounds;
    kin.dt0 = dom.dt0;
    kin.deltatenhance = in->deltatenhance;
    kin.Force_const = in->Force_const;
    kin.m_gas = in->m_gas;
    kin.v_c = in->v_c;
    kin.v_c_t = in->v_c_t;
    tin.qpol = in->qpol;
    tin.Number_atoms = in->Number_atoms;

    orbitsweep_RegionGeometry geo;
    int32_T counts[3];
    const int32_T nTraj = sweep_regions(ctx, "orbitsweep", &dom, in->N_total, &geo, counts, A.traj);
    real_T capped = 0.0;
    real_T steps = 0.0;
    orbitsweep_RegionTotals totals = {opts->countLock, &trajCount, &capped, &steps};
    /* Each region writes its own block of rows of the stacked matrix: column j of
     * region r starts at offset(r) + nTraj * j. */
    if (dom.useSphere) {
      sphereTrajectoryParfor(ctx, counts[0], seedBase, &geo, &tin, A.traj->data, nTraj, &totals,
                             opts->dynamicSchedule);
    } else {
      /* x faces, then y, then z, each region after the rows of the one before. */
      real_T *rows = A.traj->data;
      xFaceTrajectoryParfor(ctx, counts[0], seedBase, &geo, &tin, rows, nTraj, &totals,
                            opts->dynamicSchedule);
      yFaceTrajectoryParfor(ctx, counts[1], seedBase + dom.Nx, &geo, &tin, rows + counts[0],
                            nTraj, &totals, opts->dynamicSchedule);
      zFaceTrajectoryParfor(ctx, counts[2], (seedBase + dom.Nx) + dom.Ny, &geo, &tin,
                            rows + counts[0] + counts[1], nTraj, &totals,
                            opts->dynamicSchedule);
    }

    /* 11. The orientation's result row. */
    if (orbitsweep_everyColumnHasNaN(A.traj->data, nTraj)) {
      mexPrintf("hello got ya2 \n");
    }
    real_T colSum[3], row[3];
    c_sum(A.traj, colSum);
    orbitsweep_orientationRow(colSum, dom.normalisation, k, axisMode, row);
    for (int32_T j = 0; j < 3; j++) {
      A.results->data[(k - 1) + nRot * j] = row[j];
    }
    if (!axisMode) {
      A.mobility->data[k - 1] = orbitsweep_orientationMobility(
          orbitsweep_massFactor(in->m_gas, in->m_w), row[0], in->z, in->e);
    }
    if (diag != NULL) {
      diag->orientationsRun++;
      diag->trajectoriesRun = diag->trajectoriesRun + trajCount;
      diag->cappedTrajectories = diag->cappedTrajectories + capped;
      diag->stepsTaken = diag->stepsTaken + steps;
      diag->lastDomain = dom;
      diag->lastSeedBase = seedBase;
      diag->lastChargeFactor = chargeFactor;
      diag->lastNSites = nSites;
      diag->lastIntegrator = orbitsweep_integratorChoice(in->qpol, nSites, in->Number_atoms);
    }
  }

  /* Evaluation after the walk (also when it ended early or did not run). */
  const real_T g = orbitsweep_massFactor(in->m_gas, in->m_w);
  real_T mobilityA, mobilityB;
  if (axisMode) {
    support_emxResize_real_T(A.lambda, nRot > 3 ? nRot : 3, 0);
    int32_T nl = orbitsweep_eigenvalues(ctx, A.results->data, nRot, A.lambda->data);
    orbitsweep_axisMobilities(A.lambda->data, nl, g, in->z, in->e, &mobilityA, &mobilityB);
    support_emxResize_real_T(out->out16, nRot, 3);
    for (int32_T i = 0; i < 3 * nRot; i++) {
      out->out16->data[i] = A.results->data[i] / g;
    }
  } else {
    boolean_T anyNaN = false;
    mobilityA = orbitsweep_meanValidMobility(A.mobility->data, nRot, &anyNaN);
    mobilityB = mobilityA;
    if (anyNaN) {
      mexPrintf("one here\n");
    }
  }
  const real_T csA =
      orbitsweep_crossSection(mobilityA, in->m_gas, in->Kb, in->T0, g, in->z, in->e, in->rho_g);
  const real_T csB =
      orbitsweep_crossSection(mobilityB, in->m_gas, in->Kb, in->T0, g, in->z, in->e, in->rho_g);

  for (int32_T i = 0; i < 15; i++) {
    out->out[i] = 0.0;
  }
  out->out[0] = 1.0;
  out->out[3] = in->U_vel;
  out->out[5] = trajCount;
  out->out[7] = csA;
  out->out[8] = mobilityA;
  out->out[9] = csB;
  out->out[10] = mobilityB;

  A.release();
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
}
