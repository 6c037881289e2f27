/* The orbitdrift driver: checks the inputs, prepares the ion and its recorded
 * frames once (seed, radii, contact lists, centring), walks the orientations
 * (turn, charge sites, integrator selector, domain, the domain line, trajectory
 * regions, result row) and hands the rows to the evaluation. Runs on the calling
 * thread; the regions it starts are the only parallel part. Prints only the
 * domain line of each orientation. */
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
#include "routines.h"
#include "sweep_ion.h"

/* Ions with more charge sites than this run the many-charge integrator. */
static const int32_T kMaxMovingAtomSites = 10;

/* ---- input checks -------------------------------------------------------------- */

static void refuse(emlrtCTX ctx, const char *what, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

static void refuse(emlrtCTX ctx, const char *what, const char *fmt, ...)
{
  char id[96];
  snprintf(id, sizeof(id), "orbitdrift:badInput:%s", what);
  va_list ap;
  va_start(ap, fmt);
  support_vraisef(ctx, id, fmt, ap);
}

/* Charged atoms of the table: column 5 entries that are not NaN. */
static int32_T chargedAtoms(const emxArray_real_T *D)
{
  const int32_T N = D->size[0];
  int32_T n = 0;
  if (D->size[1] > 4) {
    for (int32_T i = 0; i < N; i++) {
      if (!muDoubleScalarIsNaN(D->data[i + 4 * N])) {
        n++;
      }
    }
  }
  return n;
}

static void checkCount(emlrtCTX ctx, const char *name, real_T v, real_T limit,
                       const char *what)
{
  if (!support_isFinite(v) || v >= limit + 1.0) {
    refuse(ctx, name, "Input '%s' (%g) must be finite and at most %.0f %s.", name, v, limit,
           what);
  }
}

void orbitdrift_checkInputs(emlrtCTX ctx, const orbitdrift_Inputs *in)
{
  const emxArray_real_T *D = in->DATA_atoms;
  const int32_T N = D->size[0];
  const int32_T M = D->size[1];
  if (M < 4 || N < 1) {
    refuse(ctx, "DATA_atoms",
           "Input 'DATA_atoms' is %d x %d; at least one row of x, y, z and radius "
           "(4 columns) is required.",
           (int)N, (int)M);
  }
  if (in->Number_atoms != (real_T)N) {
    refuse(ctx, "Number_atoms",
           "Input 'Number_atoms' (%g) must equal the number of rows of DATA_atoms (%d).",
           in->Number_atoms, (int)N);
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

  /* The moving-atom integrator reads a mass per atom and at least two frames. */
  int32_T sites = chargedAtoms(D);
  if (sites < 1) {
    sites = 1;
  }
  if (sites <= kMaxMovingAtomSites) {
    const int32_T nm = support_emxNumel(in->massarray);
    if (nm != N) {
      refuse(ctx, "massarray",
             "Input 'massarray' has %d elements; one mass per atom (%d) is required.",
             (int)nm, (int)N);
    }
    for (int32_T i = 0; i < N; i++) {
      const real_T m = in->massarray->data[i];
      /* A mass of 0 is a massless site (a dummy or virtual atom): a contact with
       * it is a contact with the whole ion, the gas particle being heavier. */
      if (!support_isFinite(m) || m < 0.0) {
        refuse(ctx, "massarray",
               "Input 'massarray' holds %g for atom %d; every mass must be finite and "
               "not negative (0 for a massless site).",
               m, (int)(i + 1));
      }
    }
    const emxArray_real_T *P = in->Move_pos;
    const int32_T rows = P->size[0];
    if (P->size[1] != 3) {
      refuse(ctx, "Move_pos", "Input 'Move_pos' has %d columns; x, y and z (3) are required.",
             (int)P->size[1]);
    }
    if (rows % N != 0 || rows / N < 2) {
      refuse(ctx, "Move_pos",
             "Input 'Move_pos' has %d rows; whole frames of %d rows (Number_atoms), at least "
             "two of them, are required.",
             (int)rows, (int)N);
    }
    for (int32_T i = 0; i < 3 * rows; i++) {
      if (!support_isFinite(P->data[i])) {
        refuse(ctx, "Move_pos", "Input 'Move_pos' holds a non-finite value in row %d.",
               (int)(i % rows + 1));
      }
    }
  }

  checkCount(ctx, "n_rotations", in->n_rotations, sweep_maxRows, "orientations");
  checkCount(ctx, "N_total", in->N_total, sweep_maxRows - 2.0, "trajectories");
  checkCount(ctx, "multiplier", in->multiplier, 2147483647.0, "flights");
  if (in->ClassicHS == 0.0 && support_truncToInt32(in->n_rotations) != 3) {
    refuse(ctx, "n_rotations",
           "Input 'n_rotations' (%g) must be 3 when ClassicHS is 0: the evaluation reads the "
           "3 x 3 matrix of the three axis orientations.",
           in->n_rotations);
  }

  /* Divisors of the time step, the sampled speeds and the evaluation. */
  const struct {
    real_T v;
    const char *name;
  } positive[8] = {{in->v_c, "v_c"},   {in->v_c_t, "v_c_t"}, {in->m_gas, "m_gas"},
                   {in->m_w, "m_w"},   {in->rho_g, "rho_g"}, {in->Kb, "Kb"},
                   {in->T0, "T0"},     {in->deltatenhance, "deltatenhance"}};
  for (const auto &p : positive) {
    if (!support_isFinite(p.v) || !(p.v > 0.0)) {
      refuse(ctx, p.name, "Input '%s' (%g) must be finite and positive.", p.name, p.v);
    }
  }
  if (!support_isFinite(in->seedn)) {
    refuse(ctx, "seedn", "Input 'seedn' (%g) must be finite.", in->seedn);
  }
  if (in->diffusive != 0.0 && in->diffusive != 1.0) {
    refuse(ctx, "diffusive",
           "Input 'diffusive' (%g) must be 1 (diffuse re-emission) or 0 (specular).",
           in->diffusive);
  }
  if (muDoubleScalarIsNaN(in->a)) {
    refuse(ctx, "a", "Input 'a' (the re-emission probability) must not be NaN.");
  }
  if (in->random_C == 1.0 && in->v_c2 == 0.0) {
    refuse(ctx, "v_c2",
           "Input 'v_c2' is 0 while random_C is 1: a re-emitted particle would be at rest.");
  }
}

/* ---- helpers of the driver ----------------------------------------------------- */

/* Largest over the first nA atoms of |site - atom| + radius (ångström), NaN terms
 * skipped: the first non-NaN value, replaced only by larger ones. */
static real_T singleSiteReach(const real_T siteXYZ[3], const real_T *coords, int32_T N,
                              int32_T nA, const real_T *radii)
{
  real_T reach = NAN;
  for (int32_T i = 0; i < nA && i < N; i++) {
    real_T d[3];
    for (int32_T a = 0; a < 3; a++) {
      d[a] = siteXYZ[a] * 1e10 - coords[i + N * a];
    }
    reach = muDoubleScalarMax(reach, norm(d) + radii[i]);
  }
  return reach * 1e-10;
}

/* ---- the engine ------------------------------------------------------------------ */

namespace {

/* Every array of one call, registered for release when an error unwinds it. */
struct CallArrays {
  emxArray_real_T *coords = NULL;     /* N x 3, ångström, turned in place */
  emxArray_real_T *radii = NULL;      /* N */
  emxArray_real_T *radii2 = NULL;     /* N */
  emxArray_real_T *charges = NULL;    /* N (NaN: no charge) */
  emxArray_real_T *contact = NULL;    /* 1 x (n_A + 1), 1000.0 */
  emxArray_real_T *contactTemplate = NULL;
  emxArray_real_T *onesAtoms = NULL;  /* n_A */
  emxArray_real_T *siteXYZ = NULL;    /* m x 3, metres */
  emxArray_real_T *siteQ = NULL;      /* m */
  emxArray_real_T *siteQ2 = NULL;     /* m */
  emxArray_real_T *siteNumbers = NULL; /* m */
  emxArray_real_T *onesSites = NULL;  /* m */
  emxArray_real_T *highQ = NULL;      /* m' x 1, or 0 x 0 */
  emxArray_real_T *traj = NULL;       /* stacked trajectory results, n x 3 */
  emxArray_real_T *mobility = NULL;   /* 1 x orientations */

  void init(emlrtCTX ctx)
  {
    emxArray_real_T **all2[] = {&coords, &contact, &contactTemplate, &siteXYZ, &highQ,
                                &traj,   &mobility};
    emxArray_real_T **all1[] = {&radii, &radii2, &charges, &onesAtoms,
                                &siteQ, &siteQ2, &siteNumbers, &onesSites};
    for (emxArray_real_T **p : all2) {
      support_emxInit_real_T(ctx, p, 2, true);
    }
    for (emxArray_real_T **p : all1) {
      support_emxInit_real_T(ctx, p, 1, true);
    }
  }
  void release()
  {
    emxArray_real_T **all[] = {&coords,   &radii,   &radii2,      &charges,   &contact,
                               &contactTemplate, &onesAtoms, &siteXYZ, &siteQ, &siteQ2,
                               &siteNumbers, &onesSites, &highQ, &traj, &mobility};
    for (emxArray_real_T **p : all) {
      support_emxFree_real_T(p);
    }
  }
};

} // namespace

void orbitdrift_engine(emlrtCTX ctx, const orbitdrift_Inputs *in, orbitdrift_Outputs *out,
                       omp_nest_lock_t *countLock, orbitdrift_Diagnostics *diag)
{
  orbitdrift_checkInputs(ctx, in);
  if (diag != NULL) {
    memset(diag, 0, sizeof(*diag));
  }
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  CallArrays A;
  A.init(ctx);

  const emxArray_real_T *D = in->DATA_atoms;
  const int32_T N = D->size[0];
  const int32_T M = D->size[1];
  const int32_T nA = support_countOrZero(in->Number_atoms); /* equal to N after the checks */
  const int32_T nRot = support_countOrZero(in->n_rotations);
  const boolean_T axisMode = !(in->ClassicHS != 0.0); /* NaN selects random turns */
  emxArray_real_T *P = in->Move_pos;
  /* Frames are read only by the moving-atom integrator, whose inputs the checks
   * guarantee to be whole frames of three columns; an ion with more sites may
   * hand in anything else, which is then left alone. */
  const boolean_T framesUsable = P->size[1] == 3;
  const int32_T nFrameRows = framesUsable ? P->size[0] : 0;

  /* Preparation, once per call. */
  rng(in->seedn);
  support_emxResize_real_T(A.radii, N, 0);
  real_T rMax = NAN;
  for (int32_T i = 0; i < N; i++) {
    A.radii->data[i] = in->r_probe + D->data[i + 3 * N];
    rMax = muDoubleScalarMax(rMax, A.radii->data[i]);
  }
  power_col(A.radii, A.radii2);
  support_emxResize_real_T(A.charges, N, 0);
  for (int32_T i = 0; i < N; i++) {
    A.charges->data[i] = M > 4 ? D->data[i + 4 * N] : NAN;
  }
  emxArray_real_T *R = out->orientationResults;
  support_emxResize_real_T(R, nRot, 3);
  for (int32_T i = 0; i < 3 * nRot; i++) {
    R->data[i] = 0.0;
  }
  support_emxResize_real_T(A.coords, N, 3);
  memcpy(A.coords->data, D->data, sizeof(real_T) * 3 * (size_t)N);
  support_emxResize_real_T(A.mobility, 1, nRot);
  for (int32_T k = 0; k < nRot; k++) {
    A.mobility->data[k] = 0.0;
  }
  real_T trajCount = 0.0;
  const int32_T contactLength = support_countOrZero(in->Number_atoms + 1.0);
  support_emxResize_real_T(A.contact, 1, contactLength);
  for (int32_T i = 0; i < contactLength; i++) {
    A.contact->data[i] = 1000.0;
  }
  support_emxResize_real_T(A.contactTemplate, 1, contactLength);
  memcpy(A.contactTemplate->data, A.contact->data, sizeof(real_T) * (size_t)contactLength);
  support_emxResize_real_T(A.onesAtoms, nA, 0);
  for (int32_T i = 0; i < nA; i++) {
    A.onesAtoms->data[i] = 1.0;
  }

  /* Centring: the atoms, then every frame on the same centroid, in place. */
  real_T c1[3];
  sweep_centre(A.coords, in->Number_atoms, c1);
  sweep_subtractRow(P->data, nFrameRows, c1);

  /* The charge sites are the charged atoms, in atom order, or one site of charge z
   * at the origin; their number is the same in every orientation. */
  int32_T nSites = chargedAtoms(D);
  const boolean_T loneSite = nSites == 0;
  if (loneSite) {
    nSites = 1;
  }
  /* The site charges do not turn with the ion: whether the field search sizes
   * the box, and with it whether every orientation's domain has an extent, is
   * decided here, before the first orientation is turned or printed. */
  real_T firstSiteQ = in->z;
  for (int32_T i = 0; i < N && !loneSite; i++) {
    if (!muDoubleScalarIsNaN(A.charges->data[i])) {
      firstSiteQ = A.charges->data[i];
      break;
    }
  }
  orbitdrift_checkDomainMargins(ctx, sweep_searchRuns(nSites, &firstSiteQ), rMax,
                                in->boxdomain);
  support_emxResize_real_T(A.siteXYZ, nSites, 3);
  support_emxResize_real_T(A.siteQ, nSites, 0);
  support_emxResize_real_T(A.siteNumbers, nSites, 0);
  support_emxResize_real_T(A.onesSites, nSites, 0);

  int32_T extremeSites[6] = {0, 0, 0, 0, 0, 0};
  sweep_Domain dom;
  memset(&dom, 0, sizeof(dom));

  for (int32_T k = 1; k <= nRot; k++) {
    /* 1. Orientation: the frames turn with the atoms; the axis mode shifts only
     * the atoms, the frames stay in the axes of the centred input. */
    if (!axisMode) {
      sweep_Turn turn;
      sweep_randomTurn(&turn);
      sweep_turnRows(A.coords->data, N, &turn);
      sweep_turnRows(P->data, nFrameRows, &turn);
    } else if (k == 2 || k == 3) {
      sweep_shiftColumns(A.coords->data, N);
    }

    /* 2. Charge sites. */
    if (loneSite) {
      for (int32_T j = 0; j < 3; j++) {
        A.siteXYZ->data[j] = 0.0; /* exactly the origin, not the recomputed centroid */
      }
      A.siteQ->data[0] = in->z;
      A.siteNumbers->data[0] = 1.0;
    } else {
      sweep_chargedAtomSites(A.coords->data, N, A.charges->data, nSites, A.siteXYZ->data,
                             A.siteQ->data, A.siteNumbers->data);
    }

    /* 3. Site values and the integrator selector. */
    for (int32_T s = 0; s < nSites; s++) {
      A.onesSites->data[s] = 1.0;
    }
    const int32_T manyCharges = nSites > kMaxMovingAtomSites ? 1 : 0;
    b_power(A.siteQ, A.siteQ2);

    /* 4. Domain: the atoms' own extent, no further margin; the count restarts. */
    sweep_DomainIon ion = {A.coords->data, N,   A.radii->data, rMax,
                           A.siteXYZ->data, A.siteQ->data, nSites};
    sweep_DomainInputs din = {in->boxdomain, in->Kappa, in->Number_atoms, in->N_total,
                              in->rho_g,     in->m_gas, in->v_c};
    orbitdrift_domain(&ion, &din, extremeSites, &dom);
    orbitdrift_checkDomain(ctx, &dom);
    trajCount = 0.0;

    /* 5. Reach of a lone site, and the strongly charged sites. */
    const real_T reach =
        nSites == 1 ? singleSiteReach(A.siteXYZ->data, A.coords->data, N, nA, A.radii->data)
                    : 0.0;
    const int32_T nHighQ = sweep_highChargeList(A.siteQ->data, nSites, A.highQ);

    /* 6. The domain line, then the regions. */
    mexPrintf(dom.useSphere ? "SPHERE \n" : "BOX \n");

    orbitdrift_TrajectoryInputs tin;
    tin.domainBounds = dom.domainBounds;
    tin.highQFlag = nHighQ > 0 ? 1 : 0;
    tin.nSites = nSites;
    tin.manyCharges = manyCharges;
    tin.dt0 = dom.dt0;
    tin.singleSiteReach = reach;
    tin.siteNumbers = A.siteNumbers->data;
    tin.highQList = A.highQ->data;
    tin.nHighQ = nHighQ;
    tin.siteQ2 = A.siteQ2->data;
    tin.onesSites = A.onesSites->data;
    tin.siteQ = A.siteQ->data;
    tin.siteXYZ = A.siteXYZ->data;
    tin.onesAtoms = A.onesAtoms->data;
    tin.contactTemplate = A.contactTemplate->data;
    tin.contactList = A.contact->data;
    tin.contactLength = contactLength;
    tin.atomXYZ = A.coords->data;
    tin.atomRows = N;
    tin.nAtoms = nA;
    tin.radii2 = A.radii2->data;
    tin.radii = A.radii->data;
    tin.deltatenhance = in->deltatenhance;
    tin.random_C = in->random_C;
    tin.diffusive = in->diffusive;
    tin.multiplier = in->multiplier;
    tin.Force_const = in->Force_const;
    tin.a = in->a;
    tin.m_gas = in->m_gas;
    tin.v_c = in->v_c;
    tin.v_c2 = in->v_c2;
    tin.v_c_return = in->v_c_return;
    tin.Number_atoms = in->Number_atoms;
    tin.v_c_t = in->v_c_t;
    tin.massarray = in->massarray->data;
    tin.Move_pos = P->data;
    tin.movePosRows = nFrameRows;
    tin.cfactor = in->cfactor;

    orbitdrift_RegionGeometry geo;
    int32_T counts[3];
    const int32_T nTraj = sweep_regions(ctx, "orbitdrift", &dom, in->N_total, &geo, counts, A.traj);
    /* Each region writes its own block of rows of the stacked matrix: column j of
     * region r starts at offset(r) + nTraj * j. */
    real_T *usedUp = diag != NULL ? &diag->flightsUsedUp : NULL;
    real_T *capped = diag != NULL ? &diag->stepCapped : NULL;
    if (dom.useSphere) {
      orbitdrift_RegionOutput ro = {A.traj->data, nTraj, countLock, &trajCount, usedUp, capped};
      orbitdrift_sphereLoop(ctx, counts[0], &geo, &tin, &ro);
    } else {
      void (*const bodies[3])(emlrtCTX, int32_T, const orbitdrift_RegionGeometry *,
                              const orbitdrift_TrajectoryInputs *,
                              const orbitdrift_RegionOutput *) = {
          orbitdrift_xFaceLoop, orbitdrift_yFaceLoop, orbitdrift_zFaceLoop};
      int32_T offset = 0;
      for (int32_T r = 0; r < 3; r++) {
        orbitdrift_RegionOutput ro = {A.traj->data + offset, nTraj, countLock, &trajCount,
                                      usedUp, capped};
        bodies[r](ctx, counts[r], &geo, &tin, &ro);
        offset += counts[r];
      }
    }

    /* 7. The orientation's result row. */
    real_T colSum[3], row[3];
    c_sum(A.traj, colSum);
    sweep_orientationRow(colSum, dom.normalisation, k, axisMode, row);
    for (int32_T j = 0; j < 3; j++) {
      R->data[(k - 1) + nRot * j] = row[j];
    }
    if (!axisMode) {
      A.mobility->data[k - 1] = sweep_orientationMobility(sweep_massFactor(in->m_gas, in->m_w),
                                                          row[0], in->z, in->e);
    }
    if (diag != NULL) {
      diag->orientationsRun++;
      diag->spheres += dom.useSphere ? 1 : 0;
      diag->boxes += dom.useSphere ? 0 : 1;
      diag->lastDomain = dom;
      diag->lastNSites = nSites;
      diag->lastManyCharges = manyCharges;
      diag->lastNHighQ = nHighQ;
      diag->lastSingleSiteReach = reach;
      for (int32_T j = 0; j < 3; j++) {
        diag->lastSiteXYZ[j] = A.siteXYZ->data[nSites * j];
      }
      diag->regionsRun += dom.useSphere ? 1 : 3;
      diag->regionTrajectories = diag->regionTrajectories + (real_T)nTraj;
    }
  }

  /* Evaluation after the walk. */
  orbitdrift_Evaluation ev;
  if (axisMode) {
    orbitdrift_tensorMobilities(ctx, R->data, in->m_gas, in->m_w, in->z, in->e, &ev);
  } else {
    orbitdrift_averageMobilities(A.mobility->data, nRot, &ev);
  }
  const real_T F = sweep_massFactor(in->m_gas, in->m_w);
  const real_T csA =
      sweep_crossSection(ev.mobilityA, in->m_gas, in->Kb, in->T0, F, in->z, in->e, in->rho_g);
  const real_T csB =
      sweep_crossSection(ev.mobilityB, in->m_gas, in->Kb, in->T0, F, in->z, in->e, in->rho_g);
  if (diag != NULL) {
    for (int32_T j = 0; j < 3; j++) {
      diag->lambda[j] = ev.lambda[j];
    }
    diag->projectionMean = ev.projectionMean;
  }

  for (int32_T i = 0; i < 16; i++) {
    out->out[i] = 0.0;
  }
  out->out[1] = 1.0;
  out->out[4] = in->U_vel;
  out->out[6] = trajCount;
  out->out[8] = csA;
  out->out[9] = ev.mobilityA;
  out->out[10] = csB;
  out->out[11] = ev.mobilityB;

  A.release();
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
}
