/* The four trajectory region bodies of orbitdrift: per trajectory an entry point,
 * direction and reduced speed drawn on the sphere or a pair of box faces from
 * the running thread's own stream (never reseeded, so the static split is part
 * of the result), a fresh private contact list, one kernel call and one result
 * row. Per thread: the contact list and the kernel scratch are sized once; no
 * host call and no allocation per trajectory. The only shared writes besides the
 * thread's own rows are the counts, added once per thread under the nest lock.
 * A break request stops the kernels within a flight and the loop frame within a
 * trajectory; the frame raises it on the calling thread. */
#include <omp.h>
#include <string.h>

#include "engine.h"
#include "integrators.h"
#include "loopframe.h"
#include "random.h"
#include "sweep_sampling.h"

namespace {

enum RegionKind { kSphere = -1, kXFaces = 0, kYFaces = 1, kZFaces = 2 };

/* The kernels' input record from what the driver hands every region. */
orbitdrift_KernelInputs kernelInputs(const orbitdrift_TrajectoryInputs *t, real_T massTotal)
{
  orbitdrift_KernelInputs in;
  memset(&in, 0, sizeof(in));
  /* The kernels take the atom rows as the leading dimension of the coordinates;
   * an atom count that disagrees with it gives no atoms, so the kernels refuse
   * (NaN rows) rather than read across columns. */
  in.nAtoms = t->nAtoms == t->atomRows ? t->nAtoms : 0;
  in.atomXYZ = t->atomXYZ;
  in.radii = t->radii;
  in.radii2 = t->radii2;
  in.onesAtoms = t->onesAtoms;
  in.contactTemplate = t->contactTemplate;
  in.nSites = t->nSites;
  in.siteXYZ = t->siteXYZ;
  in.siteQ = t->siteQ;
  in.siteQ2 = t->siteQ2;
  in.onesSites = t->onesSites;
  in.siteNumberRows = t->nSites;
  in.singleSiteReach = t->singleSiteReach;
  in.highQFlag = (real_T)t->highQFlag;
  in.highQList = t->highQList;
  in.nHighQ = t->nHighQ;
  in.massarray = t->massarray;
  in.massTotal = massTotal;
  in.movePos = t->Move_pos;
  in.moveRows = t->movePosRows;
  in.cfactor = t->cfactor;
  in.domainBounds = t->domainBounds;
  in.dt0 = t->dt0;
  in.deltatenhance = t->deltatenhance;
  in.random_C = t->random_C;
  in.diffusive = t->diffusive;
  in.Force_const = t->Force_const;
  in.a = t->a;
  in.m_gas = t->m_gas;
  in.v_c = t->v_c;
  in.v_c2 = t->v_c2;
  in.v_c_return = t->v_c_return;
  in.v_c_t = t->v_c_t;
  in.multiplier = t->multiplier;
  /* Read by the kernel before every flight; the frame raises after the join. */
  in.breakFlag = support_breakByte();
  return in;
}

/* The whole ion's mass, added left to right, for contacts of a gas heavier than
 * the atom it touches. */
real_T massOf(const orbitdrift_TrajectoryInputs *t)
{
  real_T s = 0.0;
  if (t->manyCharges == 0 && t->massarray != NULL) {
    for (int32_T i = 0; i < t->nAtoms; i++) {
      s = (i == 0) ? t->massarray[0] : s + t->massarray[i];
    }
  }
  return s;
}

/* One thread's share of a region. */
class RegionWorker {
public:
  RegionWorker(emlrtCTX tctx, RegionKind kind, const orbitdrift_RegionGeometry *geo,
               const orbitdrift_TrajectoryInputs *tin, const orbitdrift_KernelInputs *kin,
               const orbitdrift_RegionOutput *out)
      : kind_(kind), geo_(geo), tin_(tin), kin_(kin), out_(out),
        block_(tctx, contactSlots(tin) + siteSlots(tin))
  {
    scratch_.contact = block_.data();
    scratch_.contactLength = tin->contactLength > 0 ? (size_t)tin->contactLength : 0;
    scratch_.sites = block_.data() + contactSlots(tin);
    scratch_.sitesLength = siteSlots(tin);
  }

  void operator()(int32_T i)
  {
    /* The thread's own stream, seeded by the set-up (or by the thread rule for a
     * thread the set-up never reached); never reseeded here. */
    uint32_T *state = support_currentState();
    sweep_Start s;
    if (kind_ == kSphere) {
      sweep_sampleSphere(state, i, geo_->N_total, geo_->sphereCentre, geo_->sphereRadius, &s,
                         NULL);
    } else {
      sweep_sampleFace(state, (int32_T)kind_, geo_->lo, geo_->hi, geo_->len, &s);
    }
    started_ = started_ + 1.0;
    orbitdrift_Shot shot;
    for (int k = 0; k < 3; k++) {
      shot.entry[k] = s.entry[k];
      shot.dir[k] = s.dir[k];
    }
    shot.L = s.L;
    /* Every trajectory starts from the driver's row of 1000.0 values. */
    memcpy(scratch_.contact, tin_->contactList, sizeof(real_T) * scratch_.contactLength);
    real_T result[3] = {0.0, 0.0, 0.0};
    orbitdrift_TrajectoryOutcome outcome;
    if (tin_->manyCharges != 0) {
      mompolsimpGUIFree20parfor(kin_, &shot, state, &scratch_, result, &outcome);
    } else {
      mompoloptGUIFreeparforMD(kin_, &shot, state, &scratch_, result, &outcome);
    }
    if (outcome.flightsUsedUp) {
      usedUp_ = usedUp_ + 1.0;
    }
    if (outcome.stepCapped) {
      capped_ = capped_ + 1.0;
    }
    real_T *rows = out_->trajResults;
    rows[i] = result[0];
    rows[i + out_->ld] = result[1];
    rows[i + 2 * out_->ld] = result[2];
  }

  /* After the thread's last trajectory: a thread that failed adds nothing. */
  void done(bool failed)
  {
    omp_set_nest_lock(out_->lock);
    if (!failed) {
      *out_->trajCount = *out_->trajCount + started_;
      if (out_->flightsUsedUp != NULL) {
        *out_->flightsUsedUp = *out_->flightsUsedUp + usedUp_;
      }
      if (out_->stepCapped != NULL) {
        *out_->stepCapped = *out_->stepCapped + capped_;
      }
    }
    omp_unset_nest_lock(out_->lock);
  }

private:
  /* The scratch block: the contact list (at least one element), then the
   * many-charge integrator's site terms (one element for the other integrator). */
  static size_t contactSlots(const orbitdrift_TrajectoryInputs *tin)
  {
    return tin->contactLength > 0 ? (size_t)tin->contactLength : 1;
  }
  static size_t siteSlots(const orbitdrift_TrajectoryInputs *tin)
  {
    return tin->manyCharges != 0 ? orbitdrift_siteScratchLength(tin->nSites) : 1;
  }

  RegionKind kind_;
  const orbitdrift_RegionGeometry *geo_;
  const orbitdrift_TrajectoryInputs *tin_;
  const orbitdrift_KernelInputs *kin_;
  const orbitdrift_RegionOutput *out_;
  support_WorkerBlock block_;
  orbitdrift_KernelScratch scratch_ = {NULL, 0, NULL, 0};
  real_T started_ = 0.0;
  real_T usedUp_ = 0.0;
  real_T capped_ = 0.0;
};

void runRegion(emlrtCTX ctx, RegionKind kind, int32_T n, const orbitdrift_RegionGeometry *geo,
               const orbitdrift_TrajectoryInputs *tin, const orbitdrift_RegionOutput *out)
{
  const orbitdrift_KernelInputs kin = kernelInputs(tin, massOf(tin));
  support_forkLoop(ctx, 0, n < 0 ? 0 : n, orbitdrift_regionSpec(), [&](emlrtCTX tctx) {
    return RegionWorker(tctx, kind, geo, tin, &kin, out);
  });
}

} // namespace

void orbitdrift_sphereLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                           const orbitdrift_TrajectoryInputs *tin,
                           const orbitdrift_RegionOutput *out)
{
  runRegion(ctx, kSphere, n, geo, tin, out);
}

void orbitdrift_xFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out)
{
  runRegion(ctx, kXFaces, n, geo, tin, out);
}

void orbitdrift_yFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out)
{
  runRegion(ctx, kYFaces, n, geo, tin, out);
}

void orbitdrift_zFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out)
{
  runRegion(ctx, kZFaces, n, geo, tin, out);
}
