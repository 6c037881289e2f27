/* The collision-integral main loop (searches, cycles, quadrature, mean) and the
 * checks of the inputs it indexes by. Called by spintrace_api on the host's
 * calling thread; only the trajectory loop runs on worker threads, and its body
 * makes no host call of its own and draws no random numbers. */
#include "spintrace.h"

#include <stdarg.h>
#include <stdio.h>

#include "arrays.h"
#include "convert.h"
#include "emx.h"
#include "gsang.h"
#include "loopframe.h"
#include "mathutil.h"
#include "nonfinite.h"
#include "potential.h"
#include "quaternion.h"
#include "stream.h"
#include "sums.h"

namespace {

const real_T kPi = 3.141592653589793;
const real_T kTwoPi = 6.283185307179586;
/* 5 * 1.38e-23 as the double product: one unit in the last place above 6.9e-23. */
const real_T kFiveBoltzmann = 6.900000000000001e-23;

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
const int32_T kImpactOutwardCap = 1000;  /* 100 nm of 1e-10 m steps */
const int32_T kImpactInwardCap = 10000;  /* 100 nm of 1e-11 m steps */
const int32_T kStartInwardCap = 20000;   /* 1 um of 5e-11 m steps */

const int32_T kLargestTabulated = 170;

/* Streams of the file ids 3 to 22. */
FILE *openFileTable[20];

int32_T rowLength(const emxArray_real_T *a) { return support_emxNumel(a); }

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

[[noreturn]] void raisef(emlrtCTX ctx, const char *id, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

void raisef(emlrtCTX ctx, const char *id, const char *fmt, ...)
{
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  emlrtRaiseText(ctx, id, text);
  __builtin_unreachable(); /* emlrtRaiseText does not return */
}

/* ---- inputs the engine indexes by ------------------------------------------- */

void checkCount(emlrtCTX ctx, real_T value, const char *name, const char *id)
{
  /* NaN fails both comparisons. Counts must fit the int32 loops that run them. */
  if (!(value >= 0.0) || !(value < 2147483648.0)) {
    raisef(ctx, id, "%s must be a count from 0 to 2147483647; it is %g.", name, value);
  }
}

void checkReadable(emlrtCTX ctx, int32_T n, const char *countName, real_T count,
                   const char *rowName, int32_T length)
{
  if (n > length) {
    char id[96];
    snprintf(id, sizeof id, "spintrace:countExceedsLength:%s", countName);
    raisef(ctx, id, "%s = %g reads %d elements of %s, which has %d.", countName, count, (int)n,
           rowName, (int)length);
  }
}

/* Element counts of the arrays of one call, formed without wrapping. */
int32_T checkedProduct(emlrtCTX ctx, int64_T a, int64_T b, const char *what, const char *name)
{
  int64_T p = a * b; /* both below 2^31: no 64-bit overflow */
  if (p > 2147483647) {
    char id[96];
    snprintf(id, sizeof id, "spintrace:arrayTooLarge:%s", name);
    raisef(ctx, id, "%s would need %lld elements, more than 2147483647: lower %s.", what,
           (long long)p, name);
  }
  return static_cast<int32_T>(p);
}

struct Counts {
  int32_T itn, inp, imp, rr, ihold, inatom;
};

Counts checkInputs(emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold, real_T cmin,
                   real_T xk, int32_T gstLen, int32_T wLen, const emxArray_real_T *fx,
                   const emxArray_real_T *fy, const emxArray_real_T *fz, real_T sw1,
                   real_T inatom, const emxArray_real_T *pcharge,
                   const emxArray_real_T *eox4_ro6, const emxArray_real_T *eox4_ro12,
                   const emxArray_real_T *eox4_dro6, const emxArray_real_T *eox4_dro12,
                   const emxArray_real_T *rad, real_T timeStepCorrector, real_T qpol_calc,
                   const emxArray_real_T *const_k, real_T rr)
{
  checkCount(ctx, itn, "itn", "spintrace:badCount:itn");
  checkCount(ctx, inp, "inp", "spintrace:badCount:inp");
  checkCount(ctx, imp, "imp", "spintrace:badCount:imp");
  checkCount(ctx, inatom, "inatom", "spintrace:badCount:inatom");
  checkCount(ctx, rr, "rr", "spintrace:badCount:rr");
  Counts c;
  c.itn = support_truncToInt32(itn);
  c.inp = support_truncToInt32(inp);
  c.imp = support_truncToInt32(imp);
  c.rr = support_truncToInt32(rr);
  c.inatom = support_truncToInt32(inatom);
  c.ihold = support_truncToInt32(ihold);

  checkReadable(ctx, c.inp, "inp", inp, "gst", gstLen);
  checkReadable(ctx, c.inp, "inp", inp, "w", wLen);

  const int32_T n = rowLength(fx);
  if (n == 0) {
    raisef(ctx, "spintrace:emptyInput:fx", "fx holds no atom; the ion needs at least one.");
  }
  if (rowLength(fy) != n || rowLength(fz) != n) {
    const char *which = rowLength(fy) != n ? "fy" : "fz";
    const emxArray_real_T *row = rowLength(fy) != n ? fy : fz;
    char id[64];
    snprintf(id, sizeof id, "spintrace:lengthMismatch:%s", which);
    raisef(ctx, id, "%s has %d elements but fx has %d: the coordinate rows must be equally long.",
           which, (int)rowLength(row), (int)n);
  }
  /* The radius is read only for the first impact-parameter guess. */
  if (c.inp > 0 && (c.ihold < 1 || c.ihold > rowLength(rad))) {
    raisef(ctx, "spintrace:indexOutOfRange:ihold",
           "ihold = %g does not index rad, which has %d elements.", ihold, (int)rowLength(rad));
  }
  struct Row {
    const char *name;
    const emxArray_real_T *row;
  } rows[] = {{"fx", fx},           {"pcharge", pcharge},     {"eox4_ro6", eox4_ro6},
              {"eox4_ro12", eox4_ro12}, {"eox4_dro6", eox4_dro6}, {"eox4_dro12", eox4_dro12}};
  for (const Row &r : rows) {
    checkReadable(ctx, c.inatom, "inatom", inatom, r.name, rowLength(r.row));
  }
  /* The energy takes the three-site model for every qpol_calc but 0 (NaN too). */
  if (qpol_calc != 0.0) {
    checkReadable(ctx, c.inatom, "inatom", inatom, "const_k", rowLength(const_k));
  }
  /* A threshold outside (0, 2) on 1 - cos(chi), which lies in [0, 2], cannot end
   * both impact-parameter searches; an infinite sw1 cannot end the start-distance
   * search. */
  if (!(cmin > 0.0 && cmin < 2.0)) {
    raisef(ctx, "spintrace:outOfRange:cmin",
           "cmin = %g: the threshold on 1 - cos(chi) must lie strictly between 0 and 2.", cmin);
  }
  if (muDoubleScalarIsInf(sw1) && sw1 > 0.0) {
    raisef(ctx, "spintrace:outOfRange:sw1",
           "sw1 is infinite: the start distance needs a finite threshold on |V/E0|.");
  }
  /* Values that would not fail but make every trajectory alike or drop a rule
   * without a word: the result would look plausible and mean nothing. */
  if (xk == 0.0) {
    raisef(ctx, "spintrace:badInput:xk",
           "xk = 0 makes every collision speed sqrt(2 xk t gst / mu) zero: every trajectory "
           "would start at rest and be lost alike. Give the Boltzmann constant.");
  }
  if (timeStepCorrector == 0.0) {
    raisef(ctx, "spintrace:badInput:timeStepCorrector",
           "timeStepCorrector = 0 divides the step rule by zero: every step would be "
           "maxTimeStep, whatever the distance to the ion. Give the rule's positive divisor.");
  }
  if (muDoubleScalarIsNaN(sw1)) {
    raisef(ctx, "spintrace:badInput:sw1",
           "sw1 is NaN: the start-distance search would compare nothing and start every "
           "trajectory 0.5 nm beyond the outermost atom, inside the potential. Give a finite "
           "threshold on |V/E0|.");
  }
  checkedProduct(ctx, c.rr, c.rr, "omegaMean (rr x rr)", "rr");
  checkedProduct(ctx, checkedProduct(ctx, c.itn, c.rr, "the per-cycle integrals (itn x rr)", "itn"),
                 c.rr, "the per-cycle integrals (itn x rr x rr)", "itn");
  checkedProduct(ctx, c.inp, c.rr, "the cross sections (inp x rr)", "rr");
  /* Four normal deviates per trajectory, three columns per start point. */
  checkedProduct(ctx, c.imp, 4, "the quaternion deviates (4 x imp)", "imp");
  return c;
}

/* ---- everything a trajectory needs besides its start ------------------------ */

struct Model {
  real_T vtherm, mu;
  const real_T *fx, *fy, *fz;
  real_T dipol, inatom;
  const real_T *pcharge, *eox4_ro6, *eox4_ro12, *eox4_dro6, *eox4_dro12;
  real_T maxTimeStep, minTimeStep, timeStepCorrector, qpol_calc;
  const real_T *const_k;
  real_T const1, const12;

  real_T angle(emlrtCTX ctx, real_T v, real_T vx, real_T vy, real_T vz, real_T x, real_T y,
               real_T z) const
  {
    return gsangGasRot(ctx, vtherm, v, vx, vy, vz, x, y, z, mu, fx, fy, fz, dipol, inatom,
                       pcharge, eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12, maxTimeStep,
                       minTimeStep, timeStepCorrector, qpol_calc, const_k, const1, const12);
  }

  real_T energy(real_T x) const
  {
    return ljpot(x, 0.0, 0.0, fx, fy, fz, dipol, inatom, pcharge, eox4_ro6, eox4_ro12,
                 qpol_calc, const_k);
  }
};

/* The distance along x at which |V/E0| has fallen to sw1: the start of every
 * trajectory. */
real_T startDistance(emlrtCTX ctx, const Model &m, real_T E0, real_T sw1, real_T M,
                     real_T farSide)
{
  real_T r = M + kStartOutwardStep;
  real_T V = m.energy(r);
  int32_T outward = 0;
  while (muDoubleScalarAbs(V / E0) > sw1 && outward < kStartOutwardCap) {
    r += kStartOutwardStep;
    V = m.energy(r);
    outward++;
  }
  int32_T inward = 0;
  while (sw1 > muDoubleScalarAbs(V / E0)) {
    if (inward == kStartInwardCap) {
      raisef(ctx, "spintrace:startDistanceNotFound:fx",
             "The start-distance search stepped 1 um inward to x = %g m (from 0.5 nm beyond "
             "the largest element of fx) without |V/E0| reaching sw1 = %g: fx holds an atom "
             "far beyond those that make the potential (atoms past inatom, or without "
             "interaction); take it out of fx, or lower sw1.",
             r, sw1);
    }
    const real_T next = r - kStartInwardStep;
    /* Past the far side, or so far out that the step no longer moves r. */
    if (next < farSide || next == r) {
      raisef(ctx, "spintrace:startDistanceNotFound:sw1",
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
[[noreturn]] void impactSearchFailed(emlrtCTX ctx, const Model &m, int32_T ig, real_T v,
                                     real_T b, real_T rstart, real_T lastAngle, real_T cmin,
                                     SearchEnd end, bool fromGuess)
{
  if (fromGuess && end == kStepTooSmall) {
    raisef(ctx, "spintrace:bMaxNotFound:rad",
           "The impact-parameter search of energy point %d begins at b = 2 rad(ihold) beyond "
           "the outermost atom, b = %g m, so far out that its steps no longer move b: lower "
           "rad(ihold) (it is read in angstrom).",
           (int)ig, b);
  }
  if (fromGuess && end == kInwardCapReached) {
    raisef(ctx, "spintrace:bMaxNotFound:rad",
           "The impact-parameter search of energy point %d began at b = 2 rad(ihold) beyond "
           "the outermost atom and stepped 100 nm inward to b = %g m without 1 - cos(chi) "
           "reaching cmin = %g: lower rad(ihold) (it is read in angstrom).",
           (int)ig, b, cmin);
  }
  if (lastAngle == SPINTRACE_LOST_ANGLE) {
    raisef(ctx, "spintrace:trajectoriesLost:maxTimeStep",
           "The impact-parameter search of energy point %d ended with trajectories still "
           "inside the ion after %d steps (b = %g m): raise maxTimeStep or lower "
           "timeStepCorrector.",
           (int)ig, (int)SPINTRACE_MAX_STEPS, b);
  }
  real_T r0 = muDoubleScalarSqrt(b * b + rstart * rstart);
  real_T firstStep = v * spintrace_stepLength(r0, m.vtherm, m.maxTimeStep, m.minTimeStep,
                                              m.timeStepCorrector);
  if (firstStep > r0) {
    raisef(ctx, "spintrace:bMaxNotFound:maxTimeStep",
           "The impact-parameter search of energy point %d did not end: the first time step "
           "carries the gas particle %g m, farther than its start distance %g m from the "
           "ion's centre; lower maxTimeStep and minTimeStep.",
           (int)ig, firstStep, r0);
  }
  const bool deflected = 1.0 - muDoubleScalarCos(lastAngle) > cmin;
  if (end == kOutwardCapReached || (end == kStepTooSmall && deflected)) {
    raisef(ctx, "spintrace:bMaxNotFound:cmin",
           "The impact-parameter search of energy point %d reached b = %g m with "
           "1 - cos(chi) still above cmin = %g: raise cmin.",
           (int)ig, b, cmin);
  }
  if (end == kInwardCapReached) {
    raisef(ctx, "spintrace:bMaxNotFound:cmin",
           "The impact-parameter search of energy point %d stepped 100 nm inward to b = %g m "
           "without 1 - cos(chi) reaching cmin = %g: lower cmin.",
           (int)ig, b, cmin);
  }
  raisef(ctx, "spintrace:bMaxNotFound:cmin",
         "The impact-parameter search of energy point %d passed the far side of the ion "
         "(b = %g m) without 1 - cos(chi) reaching cmin = %g: lower cmin, or give the ion a "
         "potential.",
         (int)ig, b, cmin);
}

/* Printed once the impact-parameter searches are done. */
const char kProgressText[] = "Finding b_max - Done\n";

} // namespace

void openFileTable_init(void)
{
  for (FILE *&slot : openFileTable) {
    slot = NULL;
  }
}

void spintrace_printProgress(real_T fWrite)
{
  if (fWrite == 1.0 || fWrite == 2.0) {
    mexPrintf("%s", kProgressText);
    return;
  }
  /* Compared as doubles: a NaN or huge id needs no integer conversion and
   * matches nothing. The input stream (id 0) is not written to. */
  real_T id = muDoubleScalarRound(fWrite);
  if (id == 1.0 || id == 2.0) {
    FILE *f = id == 1.0 ? stdout : stderr;
    fprintf(f, "%s", kProgressText);
    fflush(f);
  } else if (id >= 3.0 && id <= 22.0) {
    FILE *f = openFileTable[static_cast<int32_T>(id) - 3];
    if (f != NULL) {
      fprintf(f, "%s", kProgressText);
    }
  }
}

void spintrace(emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold, real_T cmin,
               real_T xk, real_T t, const real_T *gst_data, int32_T gst_size, real_T mu,
               const emxArray_real_T *fx, const emxArray_real_T *fy, const emxArray_real_T *fz,
               const real_T *w_data, int32_T w_size, real_T sw1, real_T ifail, real_T ifailc,
               const emxArray_real_T *azimuth, const emxArray_real_T *elevation, real_T dipol,
               real_T inatom, const emxArray_real_T *pcharge, const emxArray_real_T *eox4_ro6,
               const emxArray_real_T *eox4_ro12, const emxArray_real_T *eox4_dro6,
               const emxArray_real_T *eox4_dro12, const emxArray_real_T *rad,
               real_T maxTimeStep, real_T minTimeStep, real_T timeStepCorrector, real_T fWrite,
               real_T i2, real_T Numthreads, real_T qpol_calc, const emxArray_real_T *const_k,
               real_T const1, real_T const12, real_T rr, emxArray_real_T *omegaMean)
{
  (void)ifail;
  (void)ifailc;
  (void)azimuth;
  (void)elevation;
  const Counts c = checkInputs(ctx, itn, inp, imp, ihold, cmin, xk, gst_size, w_size, fx, fy,
                               fz, sw1, inatom, pcharge, eox4_ro6, eox4_ro12, eox4_dro6,
                               eox4_dro12, rad, timeStepCorrector, qpol_calc, const_k, rr);
  emlrtHeapReferenceStackEnterFcnR2012b(ctx);
  const int32_T N = rowLength(fx);

  Model m;
  m.vtherm = muDoubleScalarSqrt((t * kFiveBoltzmann) / mu);
  m.mu = mu;
  m.fx = fx->data;
  m.fy = fy->data;
  m.fz = fz->data;
  m.dipol = dipol;
  m.inatom = inatom;
  m.pcharge = pcharge->data;
  m.eox4_ro6 = eox4_ro6->data;
  m.eox4_ro12 = eox4_ro12->data;
  m.eox4_dro6 = eox4_dro6->data;
  m.eox4_dro12 = eox4_dro12->data;
  m.maxTimeStep = maxTimeStep;
  m.minTimeStep = minTimeStep;
  m.timeStepCorrector = timeStepCorrector;
  m.qpol_calc = qpol_calc;
  m.const_k = const_k->data;
  m.const1 = const1;
  m.const12 = const12;

  /* Thermal speed and start distance. */
  const real_T E0 = ((mu * 0.5) * m.vtherm) * m.vtherm;
  const real_T M = maxSkipNaN(fx->data, N);
  const real_T farSide = minFinite(fx->data, N) - kFarSideMargin;
  const real_T rstart = startDistance(ctx, m, E0, sw1, M, farSide);

  /* Squared largest impact parameter per energy point, last point first;
   * every point starts from the b the point after it ended with. */
  emxArray_real_T *b2max = NULL;
  emxInit_real_T(&b2max, 1);
  b2max->size[0] = c.inp;
  emxEnsureCapacity_real_T(b2max, 0);
  real_T b = 0.0;
  for (int32_T ig = c.inp; ig >= 1; ig--) {
    const real_T v = muDoubleScalarSqrt((((xk * 2.0) * t) * gst_data[ig - 1]) / mu);
    if (ig == c.inp) {
      b = rad->data[c.ihold - 1] * kFirstGuessFactor + M;
    }
    real_T chi = m.angle(ctx, v, 0.0, -v, 0.0, b, rstart, 0.0);
    real_T cosChi = muDoubleScalarCos(chi);
    int32_T outward = 0;
    while (1.0 - cosChi > cmin) {
      if (outward == kImpactOutwardCap) {
        impactSearchFailed(ctx, m, ig, v, b, rstart, chi, cmin, kOutwardCapReached, false);
      }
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
    /* Inward of the first guess of the first point only rad(ihold) put the search. */
    const bool fromGuess = ig == c.inp && outward == 0;
    int32_T inward = 0;
    while (cmin > 1.0 - cosChi) {
      if (inward == kImpactInwardCap) {
        impactSearchFailed(ctx, m, ig, v, b, rstart, chi, cmin, kInwardCapReached, fromGuess);
      }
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
    b2max->data[ig - 1] = b * b;
  }

  spintrace_printProgress(fWrite);

  /* Zeroed integrals, the coordinate matrix, the reseed: everything random
   * from here on follows from i2 alone. */
  emxArray_real_T *Omega = NULL;
  emxInit_real_T(&Omega, 3);
  Omega->size[0] = c.itn;
  Omega->size[1] = c.rr;
  Omega->size[2] = c.rr;
  emxEnsureCapacity_real_T(Omega, 0);
  const int32_T omegaCount = c.itn * c.rr * c.rr;
  for (int32_T k = 0; k < omegaCount; k++) {
    Omega->data[k] = 0.0;
  }
  omegaMean->size[0] = c.rr;
  omegaMean->size[1] = c.rr;
  emxEnsureCapacity_real_T(omegaMean, 0);
  for (int32_T k = 0; k < c.rr * c.rr; k++) {
    omegaMean->data[k] = 0.0;
  }
  emxArray_real_T *Q = NULL;
  emxInit_real_T(&Q, 2);
  Q->size[0] = c.inp;
  Q->size[1] = c.rr;
  emxEnsureCapacity_real_T(Q, 0);

  emxArray_real_T *X = NULL;
  emxArray_real_T *Y = NULL;
  emxInit_real_T(&X, 2);
  emxInit_real_T(&Y, 2);
  X->size[0] = 3;
  X->size[1] = N;
  emxEnsureCapacity_real_T(X, 0);
  for (int32_T k = 0; k < N; k++) {
    X->data[3 * k] = fx->data[k];
    X->data[3 * k + 1] = fy->data[k];
    X->data[3 * k + 2] = fz->data[k];
  }
  emxArray_real_T *rows = NULL; /* the rotated rows x, y, z one after another */
  emxInit_real_T(&rows, 1);
  rows->size[0] = 3 * N;
  emxEnsureCapacity_real_T(rows, 0);

  emxArray_real_T *B = NULL, *A = NULL, *sinPhi = NULL, *P = NULL, *Pr = NULL, *Vr = NULL;
  emxArray_real_T *qa = NULL, *qb = NULL, *qc = NULL, *qd = NULL, *ang = NULL;
  emxInit_real_T(&B, 1);
  emxInit_real_T(&A, 1);
  emxInit_real_T(&sinPhi, 1);
  emxInit_real_T(&P, 2);
  emxInit_real_T(&Pr, 2);
  emxInit_real_T(&Vr, 2);
  emxInit_real_T(&qa, 1);
  emxInit_real_T(&qb, 1);
  emxInit_real_T(&qc, 1);
  emxInit_real_T(&qd, 1);
  emxInit_real_T(&ang, 1);
  sinPhi->size[0] = c.imp;
  emxEnsureCapacity_real_T(sinPhi, 0);
  P->size[0] = c.imp;
  P->size[1] = 3;
  emxEnsureCapacity_real_T(P, 0);
  ang->size[0] = c.imp;
  emxEnsureCapacity_real_T(ang, 0);

  spintrace_reseed(i2);

  support_ForkSpec loop = support_forkSpec(support_truncToInt32(Numthreads));
  loop.ifClause = loop.requested > 0;
  /* Trajectories differ widely in length; handing them out one by one keeps the
   * threads busy, and each writes only its own angle, so the result is the same. */
  loop.dynamicSchedule = true;

  /* The cycles. */
  for (int32_T cyc = 0; cyc < c.itn; cyc++) {
    for (int32_T k = 0; k < c.inp * c.rr; k++) {
      Q->data[k] = 0.0;
    }
    /* A new random orientation of the ion, on top of the previous ones. */
    real_T th[3];
    for (real_T &a : th) {
      a = (genrandu() * 2.0) * kPi;
    }
    const real_T c1 = muDoubleScalarCos(th[0]), s1 = muDoubleScalarSin(th[0]);
    const real_T c2 = muDoubleScalarCos(th[1]), s2 = muDoubleScalarSin(th[1]);
    const real_T c3 = muDoubleScalarCos(th[2]), s3 = muDoubleScalarSin(th[2]);
    real_T R[9]; /* column-major */
    R[0] = c2 * c1;
    R[1] = c2 * s1;
    R[2] = -s2;
    R[3] = (s2 * s3) * c1 - c3 * s1;
    R[4] = (s2 * s3) * s1 + c3 * c1;
    R[5] = c2 * s3;
    R[6] = (c3 * s2) * c1 + s1 * s3;
    R[7] = (c3 * s2) * s1 - c1 * s3;
    R[8] = c3 * c2;
    mtimes(R, X, Y);
    emxArray_real_T *turned = Y;
    Y = X;
    X = turned;
    real_T *rx = rows->data;
    real_T *ry = rows->data + N;
    real_T *rz = rows->data + 2 * N;
    for (int32_T k = 0; k < N; k++) {
      rx[k] = X->data[3 * k];
      ry[k] = X->data[3 * k + 1];
      rz[k] = X->data[3 * k + 2];
    }
    Model turnedModel = m;
    turnedModel.fx = rx;
    turnedModel.fy = ry;
    turnedModel.fz = rz;

    for (int32_T ig = 1; ig <= c.inp; ig++) {
      const real_T g = gst_data[ig - 1];
      const real_T v = muDoubleScalarSqrt((((xk * 2.0) * t) * g) / mu);
      b_rand(imp, B);
      b_rand(imp, A);
      /* A quarter turn of azimuths. */
      for (int32_T k = 0; k < c.imp; k++) {
        A->data[k] = (kPi * A->data[k]) / 2.0;
      }
      randrot(ctx, imp, qa, qb, qc, qd);
      /* Uniform in b^2 up to b2max. */
      for (int32_T k = 0; k < c.imp; k++) {
        B->data[k] = muDoubleScalarSqrt(B->data[k] * b2max->data[ig - 1]);
      }
      for (int32_T k = 0; k < c.imp; k++) {
        sinPhi->data[k] = muDoubleScalarSin(A->data[k]);
        A->data[k] = muDoubleScalarCos(A->data[k]);
      }
      for (int32_T k = 0; k < c.imp; k++) {
        P->data[k] = A->data[k] * B->data[k];
        P->data[k + c.imp] = rstart;
        P->data[k + 2 * c.imp] = sinPhi->data[k] * B->data[k];
      }
      quaternionBase_rotatepoint(ctx, qa, qb, qc, qd, P, Pr);
      const real_T f[3] = {0.0, -v, 0.0};
      b_quaternionBase_rotatepoint(ctx, qa, qb, qc, qd, f, Vr);

      const real_T *start = Pr->data;
      const real_T *vel = Vr->data;
      real_T *angles = ang->data;
      const int32_T n = c.imp;
      support_forkLoop(ctx, 0, n, loop, [&turnedModel, start, vel, angles, n, v](emlrtCTX tctx) {
        return [&turnedModel, start, vel, angles, n, v, tctx](int32_T k) {
          angles[k] = turnedModel.angle(tctx, v, vel[k], vel[k + n], vel[k + 2 * n], start[k],
                                        start[k + n], start[k + 2 * n]);
        };
      });

      /* Transport cross sections of orders 1 .. rr; the divisor is 1 for odd l and
       * l / (l + 1) for even l. imp divides as given, not truncated. */
      const real_T b2 = b2max->data[ig - 1];
      for (int32_T k = 0; k < c.imp; k++) {
        const real_T cosAng = muDoubleScalarCos(angles[k]);
        for (int32_T l = 1; l <= c.rr; l++) {
          const real_T dl = static_cast<real_T>(l);
          real_T *q = &Q->data[(ig - 1) + c.inp * (l - 1)];
          *q = *q + (((((kTwoPi / (1.0 - (((muDoubleScalarPower(-1.0, dl) + 1.0) / 2.0) /
                                           (dl + 1.0)))) *
                        (1.0 - muDoubleScalarPower(cosAng, dl))) *
                       b2) /
                      imp) /
                     2.0);
        }
      }
      /* Quadrature over the energies into the collision-integral sums. */
      for (int32_T l = 1; l <= c.rr; l++) {
        const real_T ql = Q->data[(ig - 1) + c.inp * (l - 1)];
        for (int32_T s = l; s <= c.rr; s++) {
          const real_T F = s + 1 <= kLargestTabulated ? spintrace_factorial(s + 1) : mex_rtInf;
          real_T *o = &Omega->data[cyc + c.itn * ((l - 1) + c.rr * (s - 1))];
          *o = *o + ((muDoubleScalarPower(g, static_cast<real_T>(s + 1)) * ql) * w_data[ig - 1]) /
                        F;
        }
      }
    }
  }

  /* Mean over the cycles, blocked sums. itn = 0 leaves 0/0. */
  for (int32_T l = 1; l <= c.rr; l++) {
    for (int32_T s = l; s <= c.rr; s++) {
      const real_T S =
          c.itn == 0 ? 0.0
                     : spintrace_columnSum(&Omega->data[c.itn * ((l - 1) + c.rr * (s - 1))], c.itn);
      omegaMean->data[(l - 1) + c.rr * (s - 1)] = S / static_cast<real_T>(c.itn);
    }
  }

  emxFree_real_T(&ang);
  emxFree_real_T(&qd);
  emxFree_real_T(&qc);
  emxFree_real_T(&qb);
  emxFree_real_T(&qa);
  emxFree_real_T(&Vr);
  emxFree_real_T(&Pr);
  emxFree_real_T(&P);
  emxFree_real_T(&sinPhi);
  emxFree_real_T(&A);
  emxFree_real_T(&B);
  emxFree_real_T(&rows);
  emxFree_real_T(&Y);
  emxFree_real_T(&X);
  emxFree_real_T(&Q);
  emxFree_real_T(&Omega);
  emxFree_real_T(&b2max);
  emlrtHeapReferenceStackLeaveFcnR2012b(ctx);
}
