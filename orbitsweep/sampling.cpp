/* Trajectory starts on the sphere and on the box faces, and the parallel region
 * that runs them. Samplers: pure functions of the generator state handed in.
 * Region workers: one per thread, no host call and no allocation per trajectory;
 * the only shared write besides their own result rows is the count, added once
 * per thread under the module's nest lock. */
#include "sampling.h"

#include <omp.h>

#include <new>

#include "integrators.h"
#include "loopframe.h"
#include "mathutil.h"
#include "numerics.h"

static const real_T kPi = 3.141592653589793;
static const real_T kTwoPi = 6.283185307179586;
static const real_T kHalfPi = 1.5707963267948966;

real_T orbitsweep_reducedSpeed(uint32_T state[SUPPORT_MT_WORDS])
{
  for (;;) {
    real_T L = 5.0 * genrandu(state);
    real_T t = 0.545 * genrandu(state);
    /* The density's peak, 4 exp(-2) = 0.5413, lies just below 0.545. */
    if (muDoubleScalarExp(0.0 - L * L) * muDoubleScalarPower(L, 4.0) >= t) {
      return L;
    }
  }
}

void orbitsweep_sampleSphere(uint32_T state[SUPPORT_MT_WORDS], int32_T i, real_T N_total,
                             const real_T centre[3], real_T R, orbitsweep_Start *s,
                             real_T *tries)
{
  real_T ct, st, cp, sp, ca, sa, cb, sb;
  real_T c = 0.0;
  for (;;) {
    real_T theta = kPi * genrandu(state);
    real_T phi = kTwoPi * genrandu(state);
    real_T alpha = kHalfPi * genrandu(state);
    real_T beta = kTwoPi * genrandu(state);
    ct = muDoubleScalarCos(theta);
    st = muDoubleScalarSin(theta);
    cp = muDoubleScalarCos(phi);
    sp = muDoubleScalarSin(phi);
    ca = muDoubleScalarCos(alpha);
    sa = muDoubleScalarSin(alpha);
    cb = muDoubleScalarCos(beta);
    sb = muDoubleScalarSin(beta);
    /* w . n for the outward normal n and the candidate direction w. */
    real_T d = (((cb * sa) * st) * cp + ca * ct) + ((sb * sa) * st) * sp;
    c = c + 1.0;
    if (c == ORBITSWEEP_SPHERE_TRIES) {
      break; /* the last candidate is taken as it is, even pointing outward */
    }
    if (d <= 0.0) {
      real_T u5 = genrandu(state);
      /* -1/pi^2: the cosine law of the inward flux over the hemisphere. */
      if (((((d * -0.10132118364233778) * ca) * sa) * st) >= 0.045 * u5) {
        break;
      }
    }
  }
  if (tries != NULL) {
    *tries = c;
  }
  s->L = orbitsweep_reducedSpeed(state);
  real_T p[3];
  if (N_total / 2.0 >= (real_T)i + 1.0) {
    p[0] = ct;
    p[1] = cp * st;
    p[2] = sp * st;
    s->dir[0] = (ca + ct) - ct;
  } else {
    /* Second half mirrored in x, so the two halves cover both hemispheres. */
    p[0] = -ct;
    p[1] = cp * st;
    p[2] = sp * st;
    s->dir[0] = ((-ct) - ca) - (-ct);
  }
  /* Formed as (w + p) - p: the integrator receives these rounded values. */
  s->dir[1] = (cb * sa + cp * st) - cp * st;
  s->dir[2] = (sb * sa + sp * st) - sp * st;
  for (int32_T k = 0; k < 3; k++) {
    s->entry[k] = centre[k] + p[k] * R;
  }
}

void orbitsweep_sampleFace(uint32_T state[SUPPORT_MT_WORDS], int32_T axis, const real_T lo[3],
                           const real_T hi[3], const real_T len[3], orbitsweep_Start *s)
{
  if (axis == 0) {
    s->L = orbitsweep_reducedSpeed(state);
    real_T c = nthroot(1.0 - 2.0 * genrandu(state));
    real_T sn = muDoubleScalarSqrt(1.0 - c * c);
    real_T psi = kTwoPi * genrandu(state);
    s->dir[0] = c;
    s->dir[1] = muDoubleScalarCos(psi) * sn;
    s->dir[2] = muDoubleScalarSin(psi) * sn;
    s->entry[0] = c >= 0.0 ? lo[0] : hi[0];
    real_T uy = genrandu(state);
    real_T uz = genrandu(state);
    s->entry[1] = uy * len[1] + lo[1];
    s->entry[2] = uz * len[2] + lo[2];
    return;
  }
  real_T sn = nthroot(genrandu(state));
  real_T c = muDoubleScalarSqrt(1.0 - sn * sn) * muDoubleScalarSign(2.0 * genrandu(state) - 1.0);
  real_T w = 2.0 * genrandu(state) - 1.0;
  real_T t = muDoubleScalarSqrt(1.0 - w * w) * muDoubleScalarSign(2.0 * genrandu(state) - 1.0);
  s->L = orbitsweep_reducedSpeed(state);
  s->dir[0] = t * sn;
  if (axis == 1) {
    s->dir[1] = c;
    s->dir[2] = w * sn;
    s->entry[1] = c >= 0.0 ? lo[1] : hi[1];
    real_T ux = genrandu(state);
    real_T uz = genrandu(state);
    s->entry[0] = ux * len[0] + lo[0];
    s->entry[2] = uz * len[2] + lo[2];
  } else {
    s->dir[1] = w * sn;
    s->dir[2] = c;
    s->entry[2] = c >= 0.0 ? lo[2] : hi[2];
    real_T ux = genrandu(state);
    real_T uy = genrandu(state);
    s->entry[0] = ux * len[0] + lo[0];
    s->entry[1] = uy * len[1] + lo[1];
  }
}

orbitsweep_Integrator orbitsweep_integratorChoice(real_T qpol, int32_T nSites,
                                                  real_T Number_atoms)
{
  if (qpol == 1.0) {
    return ORBITSWEEP_INTEGRATOR_THREE_SITE;
  }
  if (nSites >= 3 && (real_T)nSites == Number_atoms) {
    return ORBITSWEEP_INTEGRATOR_ALL_CHARGED;
  }
  return ORBITSWEEP_INTEGRATOR_GENERAL;
}

/* The integrators' record of the region's ion and gas. */
static orbitsweep_KernelInputs kernelInputsOf(const orbitsweep_TrajectoryInputs *t)
{
  orbitsweep_KernelInputs in;
  in.nSites = t->nSites;
  in.siteXYZ = t->siteXYZ;
  in.siteQ = t->siteQ;
  in.siteQ2 = t->siteQ2;
  in.onesSites = t->onesSites;
  in.nAtoms = t->nAtoms;
  in.atomXYZ = t->atomXYZ;
  in.onesAtoms = t->onesAtoms;
  in.c6 = t->c6;
  in.c12 = t->c12;
  in.ljAttractionEnergy = t->ljAttractionEnergy;
  in.chargeFactor = t->chargeFactor;
  in.scaledCharges = t->scaledCharges;
  in.scaledChargesRow = t->scaledChargesRow;
  in.refineNearCharges = t->highQFlag == 1;
  in.highQList = t->highQList;
  in.nHighQ = t->nHighQ;
  in.domainBounds = t->domainBounds;
  in.dt0 = t->dt0;
  in.deltatenhance = t->deltatenhance;
  in.Force_const = t->Force_const;
  in.m_gas = t->m_gas;
  in.v_c = t->v_c;
  in.v_c_t = t->v_c_t;
  return in;
}

namespace {

/* One thread's share of a region: its kernel scratch (sized once), its private
 * counts, and the shared rows it writes. */
class RegionWorker {
public:
  RegionWorker(emlrtCTX tctx, orbitsweep_RegionKind kind, real_T seedBase,
               const orbitsweep_RegionGeometry *geo, const orbitsweep_TrajectoryInputs *tin,
               real_T *rows, int32_T ld, const orbitsweep_RegionTotals *totals)
      : kind_(kind), seedBase_(seedBase), geo_(geo), tin_(tin), rows_(rows), ld_(ld),
        totals_(totals), choice_(orbitsweep_integratorChoice(tin->qpol, tin->nSites,
                                                             tin->Number_atoms)),
        kernel_(kernelInputsOf(tin))
  {
    scratch_.length = orbitsweep_scratchLength(tin->nSites, tin->nAtoms);
    scratch_.data = (real_T *)emlrtCallocMex(scratch_.length > 0 ? scratch_.length : 1,
                                             sizeof(real_T));
    if (scratch_.data == NULL) {
      emlrtHeapAllocationErrorR2012b(NULL, tctx);
    }
  }
  RegionWorker(RegionWorker &&o) noexcept
      : kind_(o.kind_), seedBase_(o.seedBase_), geo_(o.geo_), tin_(o.tin_), rows_(o.rows_),
        ld_(o.ld_), totals_(o.totals_), choice_(o.choice_), kernel_(o.kernel_),
        scratch_(o.scratch_),
        started_(o.started_), capped_(o.capped_), steps_(o.steps_)
  {
    o.scratch_.data = NULL;
    o.scratch_.length = 0;
  }
  RegionWorker(const RegionWorker &) = delete;
  RegionWorker &operator=(const RegionWorker &) = delete;
  ~RegionWorker()
  {
    if (scratch_.data != NULL) {
      emlrtFreeMex(scratch_.data);
    }
  }

  void operator()(int32_T i)
  {
    /* Each trajectory has its own seed: the rows do not depend on which thread
     * runs them, in which order, or on earlier calls. */
    uint32_T *state = support_currentState();
    support_mtSeed(state, support_rngSeed(orbitsweep_trajectorySeed(i, seedBase_)));
    orbitsweep_Start s;
    if (kind_ == ORBITSWEEP_REGION_SPHERE) {
      orbitsweep_sampleSphere(state, i, geo_->N_total, geo_->sphereCentre, geo_->sphereRadius,
                              &s, NULL);
    } else {
      orbitsweep_sampleFace(state, (int32_T)kind_ - 1, geo_->lo, geo_->hi, geo_->len, &s);
    }
    started_ = started_ + 1.0;
    real_T result[3];
    orbitsweep_TrajectoryOutcome outcome;
    outcome.capped = false;
    outcome.steps = 0;
    orbitsweep_trajectory(choice_, &kernel_, s.entry, s.dir, s.L, result, &scratch_, &outcome);
    if (outcome.capped) {
      capped_ = capped_ + 1.0;
    }
    steps_ = steps_ + (real_T)outcome.steps;
    rows_[i] = result[0];
    rows_[i + ld_] = result[1];
    rows_[i + 2 * ld_] = result[2];
  }

  /* After the thread's last trajectory: a thread that failed adds nothing. */
  void done(bool failed)
  {
    omp_nest_lock_t *lock = totals_->lock;
    omp_set_nest_lock(lock);
    if (!failed) {
      *totals_->trajCount = *totals_->trajCount + started_;
      if (totals_->capped != NULL) {
        *totals_->capped = *totals_->capped + capped_;
      }
      if (totals_->steps != NULL) {
        *totals_->steps = *totals_->steps + steps_;
      }
    }
    omp_unset_nest_lock(lock);
  }

private:
  orbitsweep_RegionKind kind_;
  real_T seedBase_;
  const orbitsweep_RegionGeometry *geo_;
  const orbitsweep_TrajectoryInputs *tin_;
  real_T *rows_;
  int32_T ld_;
  const orbitsweep_RegionTotals *totals_;
  orbitsweep_Integrator choice_;
  orbitsweep_KernelInputs kernel_;
  orbitsweep_KernelScratch scratch_ = {NULL, 0};
  real_T started_ = 0.0;
  real_T capped_ = 0.0;
  real_T steps_ = 0.0;
};

} // namespace

void orbitsweep_runRegion(emlrtCTX ctx, orbitsweep_RegionKind kind, int32_T n, real_T seedBase,
                          const orbitsweep_RegionGeometry *geo,
                          const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                          int32_T ld, const orbitsweep_RegionTotals *totals,
                          boolean_T dynamicSchedule)
{
  support_ForkSpec spec = support_forkSpec(omp_get_num_procs());
  spec.swapStreams = true;
  spec.dynamicSchedule = dynamicSchedule;
  support_forkLoop(ctx, 0, n < 0 ? 0 : n, spec, [&](emlrtCTX tctx) {
    return RegionWorker(tctx, kind, seedBase, geo, tin, trajResults, ld, totals);
  });
}

void sphereTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                            const orbitsweep_RegionGeometry *geo,
                            const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                            int32_T ld, const orbitsweep_RegionTotals *totals,
                            boolean_T dynamicSchedule)
{
  orbitsweep_runRegion(ctx, ORBITSWEEP_REGION_SPHERE, n, seedBase, geo, tin, trajResults, ld,
                       totals, dynamicSchedule);
}

void xFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule)
{
  orbitsweep_runRegion(ctx, ORBITSWEEP_REGION_XFACES, n, seedBase, geo, tin, trajResults, ld,
                       totals, dynamicSchedule);
}

void yFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule)
{
  orbitsweep_runRegion(ctx, ORBITSWEEP_REGION_YFACES, n, seedBase, geo, tin, trajResults, ld,
                       totals, dynamicSchedule);
}

void zFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule)
{
  orbitsweep_runRegion(ctx, ORBITSWEEP_REGION_ZFACES, n, seedBase, geo, tin, trajResults, ld,
                       totals, dynamicSchedule);
}
