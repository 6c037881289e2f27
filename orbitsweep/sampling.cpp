/* The parallel region that runs the trajectories of one orientation, with the
 * shared samplers of support for their starts (reseeded per trajectory here).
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

// The order of the tests matters: a qpol of 1 wins even when every atom is a site. Otherwise 5
// sites with Number_atoms 5.0 give the all-charged form, while 2 sites of 2 atoms, or 5 sites of
// 8, give the general one.
orbitsweep_Integrator orbitsweep_integratorChoice(real_T qpol, int32_T nSites,
                                                  real_T Number_atoms)
{
  if (qpol == 1.0) {
    return ORBITSWEEP_INTEGRATOR_THREE_SITE;
  }
  // The comparison is made in real_T, so a NaN or fractional Number_atoms matches no site count
  // and falls through to the general form.
  if (nSites >= 3 && (real_T)nSites == Number_atoms) {
    return ORBITSWEEP_INTEGRATOR_ALL_CHARGED;
  }
  return ORBITSWEEP_INTEGRATOR_GENERAL;
}

namespace {

/* One thread's share of a region: its kernel scratch (sized once), its private
 * counts, and the shared rows it writes. */
class RegionWorker {
public:
  // Runs with the thread's own context. The integrator is chosen once here, as its inputs do not
  // change during a region. The kernel record is copied, but the arrays it points to stay shared
  // and must outlive the region.
  RegionWorker(emlrtCTX tctx, orbitsweep_RegionKind kind, real_T seedBase,
               const orbitsweep_RegionGeometry *geo, const orbitsweep_TrajectoryInputs *tin,
               real_T *rows, int32_T ld, const orbitsweep_RegionTotals *totals)
      : kind_(kind), seedBase_(seedBase), geo_(geo), rows_(rows), ld_(ld),
        totals_(totals), choice_(orbitsweep_integratorChoice(tin->qpol, tin->kernel.nSites,
                                                             tin->Number_atoms)),
        kernel_(tin->kernel),
        block_(tctx, orbitsweep_scratchLength(tin->kernel.nSites, tin->kernel.nAtoms))
  {
    // The length must be the one block_ was sized with, because the scratch check compares it with
    // what the ion needs before anything is written.
    scratch_.length = orbitsweep_scratchLength(tin->kernel.nSites, tin->kernel.nAtoms);
    scratch_.data = block_.data();
  }

  void operator()(int32_T i)
  {
    /* Each trajectory has its own seed: the rows do not depend on which thread
     * runs them, in which order, or on earlier calls. */
    uint32_T *state = support_currentState();
    // Must come before any draw. With seedBase 100, trajectory 0 gets seed 101 and trajectory 4
    // gets 105; a region of n uses seedBase + 1 to seedBase + n, so regions whose ranges overlap
    // repeat seeds.
    support_mtSeed(state, support_rngSeed(orbitsweep_trajectorySeed(i, seedBase_)));
    orbitsweep_Start s;
    if (kind_ == ORBITSWEEP_REGION_SPHERE) {
      orbitsweep_sampleSphere(state, i, geo_->N_total, geo_->sphereCentre, geo_->sphereRadius,
                              &s, NULL);
    } else {
      // Relies on the enum order: the x, y and z kinds are 1, 2 and 3, giving axes 0, 1 and 2.
      orbitsweep_sampleFace(state, (int32_T)kind_ - 1, geo_->lo, geo_->hi, geo_->len, &s);
    }
    // Counted before the integration, so a capped trajectory is in both counts.
    started_ = started_ + 1.0;
    real_T result[3];
    orbitsweep_TrajectoryOutcome outcome;
    // Presets the two fields read below, so that the tallies never take in an indeterminate value.
    outcome.capped = false;
    outcome.steps = 0;
    orbitsweep_trajectory(choice_, &kernel_, s.entry, s.dir, s.L, result, &scratch_, &outcome);
    if (outcome.capped) {
      capped_ = capped_ + 1.0;
    }
    steps_ = steps_ + (real_T)outcome.steps;
    // Column-major store: with ld 10, trajectory 2 fills elements 2, 12 and 22. Different
    // trajectories never share an element, so no lock is needed.
    rows_[i] = result[0];
    rows_[i + ld_] = result[1];
    rows_[i + 2 * ld_] = result[2];
  }

  /* After the thread's last trajectory: a thread that failed adds nothing. */
  void done(bool failed)
  {
    omp_nest_lock_t *lock = totals_->lock;
    omp_set_nest_lock(lock);
    // Rows that a failed thread has already stored stay in place; only its counts are dropped.
    if (!failed) {
      *totals_->trajCount = *totals_->trajCount + started_;
      // The capped and steps totals are optional, but trajCount is written without a test and must
      // be valid.
      if (totals_->capped != NULL) {
        *totals_->capped = *totals_->capped + capped_;
      }
      if (totals_->steps != NULL) {
        *totals_->steps = *totals_->steps + steps_;
      }
    }
    // Reached on the failed path too; otherwise the other threads would wait forever.
    omp_unset_nest_lock(lock);
  }

private:
  orbitsweep_RegionKind kind_;
  real_T seedBase_;
  const orbitsweep_RegionGeometry *geo_;
  real_T *rows_;
  int32_T ld_;
  const orbitsweep_RegionTotals *totals_;
  orbitsweep_Integrator choice_;
  orbitsweep_KernelInputs kernel_;
  // Owns the memory scratch_ points into, so it has to live as long as the worker runs
  // trajectories.
  support_WorkerBlock block_;
  orbitsweep_KernelScratch scratch_ = {NULL, 0};
  // Private tallies keep the lock out of the trajectory loop.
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
  // A negative n becomes an empty range. The lambda captures this call's parameters by reference,
  // so workers may be built only while the call is active.
  support_forkLoop(ctx, 0, n < 0 ? 0 : n, spec, [&](emlrtCTX tctx) {
    return RegionWorker(tctx, kind, seedBase, geo, tin, trajResults, ld, totals);
  });
}

// Reads only the total, centre and radius from the geometry; the face kinds use lo, hi and len
// instead.
void sphereTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                            const orbitsweep_RegionGeometry *geo,
                            const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                            int32_T ld, const orbitsweep_RegionTotals *totals,
                            boolean_T dynamicSchedule)
{
  orbitsweep_runRegion(ctx, ORBITSWEEP_REGION_SPHERE, n, seedBase, geo, tin, trajResults, ld,
                       totals, dynamicSchedule);
}

// seedBase is passed on unchanged, so the caller must vary it between regions to get different
// random streams.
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

// Samples along axis 2, the last kind the index arithmetic in the worker covers.
void zFaceTrajectoryParfor(emlrtCTX ctx, int32_T n, real_T seedBase,
                           const orbitsweep_RegionGeometry *geo,
                           const orbitsweep_TrajectoryInputs *tin, real_T *trajResults,
                           int32_T ld, const orbitsweep_RegionTotals *totals,
                           boolean_T dynamicSchedule)
{
  orbitsweep_runRegion(ctx, ORBITSWEEP_REGION_ZFACES, n, seedBase, geo, tin, trajResults, ld,
                       totals, dynamicSchedule);
}
