/* The two searches of spintrace, run serially on the unturned ion before the
 * cycles: the start distance of every trajectory (where |V/E0| falls to sw1) and
 * the largest impact parameter per energy point (where 1 - cos(chi) falls to
 * cmin). Called by spintrace() on the host's calling thread; every search is
 * bounded and ends with an error naming the input to change. */
#include "engine.h"
#include "mathutil.h"
#include "nonfinite.h"

namespace {

const real_T kStartOutwardStep = 5e-10;
const int32_T kStartOutwardCap = 500;
const real_T kStartInwardStep = 5e-11;
const real_T kFirstGuessFactor = 2e-10; /* radius in angstrom to metres, doubled */
const real_T kImpactOutwardStep = 1e-10;
const real_T kImpactInwardStep = 1e-11;

/* The searches are bounded so that a call that cannot succeed ends with an error
 * instead of running for hours. An inward search that has passed the far side of
 * the ion by the margin only moves away from it. Besides, every search stops
 * after a count of steps: the impact-parameter searches after 100 nm in either
 * direction, far more than any deflecting potential of an ion reaches or any two
 * energy points' impact parameters differ by, the inward start-distance search
 * after 1 um, far more than any ion spans. A far-out start (a huge rad, an atom
 * of fx far beyond the ones the potential uses) meets these counts long before
 * the far side. */
const real_T kFarSideMargin = 5e-10;
/* After the outward impact-parameter search has stopped, it looks further out
 * before it accepts the stop: the deflection of an attractive potential passes
 * through zero well inside the range where collisions still deflect (and, where
 * the particle can orbit, many times), so a first small deflection need not be
 * the tail. It looks at least 1 nm out, and on while the interaction energy on
 * the search line is not negligible against the collision energy by the rule of
 * the start distance (|V/E| > sw1), up to 100 nm. */
const int32_T kConfirmMinSteps = 10;  /* 1 nm of 1e-10 m steps */
const int32_T kConfirmMaxSteps = 1000; /* 100 nm */
const int32_T kImpactOutwardCap = 1000; /* 100 nm of 1e-10 m steps */
const int32_T kImpactInwardCap = 10000; /* 100 nm of 1e-11 m steps */
const int32_T kStartInwardCap = 20000;  /* 1 um of 5e-11 m steps */

/* Largest element: NaN skipped, the first of equal maxima wins, NaN when every
 * element is NaN. */
real_T maxSkipNaN(const real_T *x, int32_T n)
{
  int32_T k = 0;
  while (k < n && muDoubleScalarIsNaN(x[k])) {
    k++;
  }
  if (k == n) {
    return mex_rtNaN;
  }
  real_T m = x[k];
  for (k++; k < n; k++) {
    if (x[k] > m) {
      m = x[k];
    }
  }
  return m;
}

/* Smallest finite element (NaN when there is none): the far side of the ion for
 * the inward searches. An infinite coordinate would put that side out of reach. */
real_T minFinite(const real_T *x, int32_T n)
{
  real_T m = mex_rtNaN;
  bool found = false;
  for (int32_T k = 0; k < n; k++) {
    if (muDoubleScalarIsNaN(x[k]) || muDoubleScalarIsInf(x[k])) {
      continue;
    }
    if (!found || x[k] < m) {
      m = x[k];
      found = true;
    }
  }
  return m;
}

/* The distance along x at which |V/E0| has fallen to sw1: the start of every
 * trajectory. */
real_T startDistance(emlrtCTX ctx, const spintrace_Model &m, real_T E0, real_T sw1, real_T M,
                     real_T farSide)
{
  real_T r = M + kStartOutwardStep;
  real_T V = m.energy(r);
  int32_T outward = 0;
  while (muDoubleScalarAbs(V / E0) > sw1 && outward < kStartOutwardCap) {
    spintrace_pollBreak(ctx); /* a step may be a whole trajectory */
    r += kStartOutwardStep;
    V = m.energy(r);
    outward++;
  }
  int32_T inward = 0;
  while (sw1 > muDoubleScalarAbs(V / E0)) {
    if (inward == kStartInwardCap) {
      support_raisef(
          ctx, "spintrace:startDistanceNotFound:fx",
          "The start-distance search stepped 1 um inward to x = %g m (from 0.5 nm beyond "
          "the largest element of fx) without |V/E0| reaching sw1 = %g: fx holds an atom "
          "far beyond those that make the potential (atoms past inatom, or without "
          "interaction); take it out of fx, or lower sw1.",
          r, sw1);
    }
    spintrace_pollBreak(ctx);
    const real_T next = r - kStartInwardStep;
    /* Past the far side, or so far out that the step no longer moves r. */
    if (next < farSide || next == r) {
      support_raisef(
          ctx, "spintrace:startDistanceNotFound:sw1",
          "The start-distance search passed the far side of the ion (x = %g m) without "
          "|V/E0| reaching sw1 = %g: lower sw1, or give the ion a potential (inatom, "
          "eox4_ro6, eox4_ro12, pcharge, dipol).",
          next, sw1);
    }
    r = next;
    V = m.energy(r);
    inward++;
  }
  return r;
}

/* How an impact-parameter search ran out. */
enum SearchEnd {
  kOutwardCapReached, /* 100 nm outward, still deflected by more than cmin */
  kInwardCapReached,  /* 100 nm inward, still deflected by less than cmin */
  kPastFarSide,       /* inward beyond the far side of the ion */
  kStepTooSmall       /* so far out that the step no longer moves b */
};

/* Why an impact-parameter search could not end, as the error the caller can act
 * on. fromGuess: the search was still at or inward of the first guess of the
 * first energy point, which rad(ihold) sets. */
[[noreturn]] void impactSearchFailed(emlrtCTX ctx, const spintrace_Model &m, int32_T ig, real_T v,
                                     real_T b, real_T rstart, real_T lastAngle, real_T cmin,
                                     SearchEnd end, bool fromGuess)
{
  if (fromGuess && end == kStepTooSmall) {
    support_raisef(
        ctx, "spintrace:bMaxNotFound:rad",
        "The impact-parameter search of energy point %d begins at b = 2 rad(ihold) beyond "
        "the outermost atom, b = %g m, so far out that its steps no longer move b: lower "
        "rad(ihold) (it is read in angstrom).",
        (int)ig, b);
  }
  if (fromGuess && end == kInwardCapReached) {
    support_raisef(
        ctx, "spintrace:bMaxNotFound:rad",
        "The impact-parameter search of energy point %d began at b = 2 rad(ihold) beyond "
        "the outermost atom and stepped 100 nm inward to b = %g m without 1 - cos(chi) "
        "reaching cmin = %g: lower rad(ihold) (it is read in angstrom).",
        (int)ig, b, cmin);
  }
  if (lastAngle == SPINTRACE_LOST_ANGLE) {
    support_raisef(ctx, "spintrace:trajectoriesLost:maxTimeStep",
                     "The impact-parameter search of energy point %d ended with trajectories still "
                     "inside the ion after %d steps (b = %g m): raise maxTimeStep or lower "
                     "timeStepCorrector.",
                     (int)ig, (int)SPINTRACE_MAX_STEPS, b);
  }
  real_T r0 = muDoubleScalarSqrt(b * b + rstart * rstart);
  real_T firstStep =
      v * spintrace_stepLength(r0, m.vtherm, m.maxTimeStep, m.minTimeStep, m.timeStepCorrector);
  if (firstStep > r0) {
    support_raisef(
        ctx, "spintrace:bMaxNotFound:maxTimeStep",
        "The impact-parameter search of energy point %d did not end: the first time step "
        "carries the gas particle %g m, farther than its start distance %g m from the "
        "ion's centre; lower maxTimeStep and minTimeStep.",
        (int)ig, firstStep, r0);
  }
  const bool deflected = 1.0 - muDoubleScalarCos(lastAngle) > cmin;
  if (end == kOutwardCapReached || (end == kStepTooSmall && deflected)) {
    support_raisef(ctx, "spintrace:bMaxNotFound:cmin",
                     "The impact-parameter search of energy point %d reached b = %g m with "
                     "1 - cos(chi) still above cmin = %g: raise cmin.",
                     (int)ig, b, cmin);
  }
  if (end == kInwardCapReached) {
    support_raisef(
        ctx, "spintrace:bMaxNotFound:cmin",
        "The impact-parameter search of energy point %d stepped 100 nm inward to b = %g m "
        "without 1 - cos(chi) reaching cmin = %g: lower cmin.",
        (int)ig, b, cmin);
  }
  support_raisef(
      ctx, "spintrace:bMaxNotFound:cmin",
      "The impact-parameter search of energy point %d passed the far side of the ion "
      "(b = %g m) without 1 - cos(chi) reaching cmin = %g: lower cmin, or give the ion a "
      "potential.",
      (int)ig, b, cmin);
}

} // namespace

real_T spintrace_searches(emlrtCTX ctx, const spintrace_Model &m, const spintrace_Counts &c,
                          const real_T *fx, int32_T N, real_T E0, real_T sw1, real_T cmin,
                          real_T xk, real_T t, const real_T *gst_data, real_T mu, real_T rad,
                          real_T *b2max)
{
  const real_T M = maxSkipNaN(fx, N);
  const real_T farSide = minFinite(fx, N) - kFarSideMargin;
  const real_T rstart = startDistance(ctx, m, E0, sw1, M, farSide);

  /* Squared largest impact parameter per energy point, last point first;
   * every point starts from the b the point after it ended with. */
  real_T b = 0.0;
  for (int32_T ig = c.inp; ig >= 1; ig--) {
    const real_T v = muDoubleScalarSqrt((((xk * 2.0) * t) * gst_data[ig - 1]) / mu);
    if (ig == c.inp) {
      b = rad * kFirstGuessFactor + M;
    }
    const real_T E = ((mu * 0.5) * v) * v;
    real_T chi = m.angle(ctx, v, 0.0, -v, 0.0, b, rstart, 0.0);
    real_T cosChi = muDoubleScalarCos(chi);
    int32_T outward = 0;
    for (;;) {
      while (1.0 - cosChi > cmin) {
        if (outward >= kImpactOutwardCap) {
          impactSearchFailed(ctx, m, ig, v, b, rstart, chi, cmin, kOutwardCapReached, false);
        }
        spintrace_pollBreak(ctx);
        const real_T next = b + kImpactOutwardStep;
        if (next == b) {
          impactSearchFailed(ctx, m, ig, v, b, rstart, chi, cmin, kStepTooSmall,
                             ig == c.inp && outward == 0);
        }
        b = next;
        chi = m.angle(ctx, v, 0.0, -v, 0.0, b, rstart, 0.0);
        cosChi = muDoubleScalarCos(chi);
        outward++;
      }
      /* The look further out steps exactly as the search would have: where it
       * meets a deflection above cmin the search goes on from there, on the same
       * values of b. Where it meets none, b and chi stay those of the stop. */
      real_T probe = b;
      bool deflected = false;
      for (int32_T j = 1; j <= kConfirmMaxSteps; j++) {
        spintrace_pollBreak(ctx);
        const real_T next = probe + kImpactOutwardStep;
        if (next == probe) {
          break;
        }
        probe = next;
        const real_T chiProbe = m.angle(ctx, v, 0.0, -v, 0.0, probe, rstart, 0.0);
        const real_T cosProbe = muDoubleScalarCos(chiProbe);
        if (1.0 - cosProbe > cmin) {
          b = probe;
          chi = chiProbe;
          cosChi = cosProbe;
          outward += j;
          deflected = true;
          break;
        }
        /* A NaN energy ends the look after its least range. */
        if (j >= kConfirmMinSteps && !(muDoubleScalarAbs(m.energy(probe) / E) > sw1)) {
          break;
        }
      }
      if (!deflected) {
        break;
      }
    }
    /* Inward of the first guess of the first point only rad(ihold) put the search. */
    const bool fromGuess = ig == c.inp && outward == 0;
    int32_T inward = 0;
    while (cmin > 1.0 - cosChi) {
      if (inward == kImpactInwardCap) {
        impactSearchFailed(ctx, m, ig, v, b, rstart, chi, cmin, kInwardCapReached, fromGuess);
      }
      spintrace_pollBreak(ctx);
      const real_T next = b - kImpactInwardStep;
      if (next < farSide || next == b) {
        impactSearchFailed(ctx, m, ig, v, next, rstart, chi, cmin,
                           next == b ? kStepTooSmall : kPastFarSide, fromGuess);
      }
      b = next;
      chi = m.angle(ctx, v, 0.0, -v, 0.0, b, rstart, 0.0);
      cosChi = muDoubleScalarCos(chi);
      inward++;
    }
    b2max[ig - 1] = b * b;
  }
  return rstart;
}
