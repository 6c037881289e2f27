/* The checks of spintrace's inputs, run before anything else: every input the
 * engine would index by, every value that would make a search endless, and the
 * few values that would compute but mean nothing. Called by spintrace() on the
 * host's calling thread; raises errors naming the input and changes nothing. */
#include <stdio.h>

#include "arrays.h"
#include "convert.h"
#include "engine.h"
#include "mathutil.h"

namespace {

int32_T rowLength(const emxArray_real_T *a) { return support_emxNumel(a); }

void checkCount(emlrtCTX ctx, real_T value, const char *name, const char *id)
{
  /* NaN fails both comparisons. Counts must fit the int32 loops that run them. */
  if (!(value >= 0.0) || !(value < 2147483648.0)) {
    support_raisef(ctx, id, "%s must be a count from 0 to 2147483647; it is %g.", name, value);
  }
}

void checkReadable(emlrtCTX ctx, int32_T n, const char *countName, real_T count,
                   const char *rowName, int32_T length)
{
  if (n > length) {
    char id[96];
    snprintf(id, sizeof id, "spintrace:countExceedsLength:%s", countName);
    support_raisef(ctx, id, "%s = %g reads %d elements of %s, which has %d.", countName, count,
                     (int)n, rowName, (int)length);
  }
}

/* Element counts of the arrays of one call, formed without wrapping. */
int32_T checkedProduct(emlrtCTX ctx, int64_T a, int64_T b, const char *what, const char *name)
{
  int64_T p = a * b; /* both below 2^31: no 64-bit overflow */
  if (p > 2147483647) {
    char id[96];
    snprintf(id, sizeof id, "spintrace:arrayTooLarge:%s", name);
    support_raisef(ctx, id, "%s would need %lld elements, more than 2147483647: lower %s.", what,
                     (long long)p, name);
  }
  return static_cast<int32_T>(p);
}

} // namespace

spintrace_Counts spintrace_checkInputs(
    emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold, real_T cmin, real_T xk,
    int32_T gstLen, int32_T wLen, const emxArray_real_T *fx, const emxArray_real_T *fy,
    const emxArray_real_T *fz, real_T sw1, real_T inatom, const emxArray_real_T *pcharge,
    const emxArray_real_T *eox4_ro6, const emxArray_real_T *eox4_ro12,
    const emxArray_real_T *eox4_dro6, const emxArray_real_T *eox4_dro12, const emxArray_real_T *rad,
    real_T timeStepCorrector, real_T qpol_calc, const emxArray_real_T *const_k, real_T rr)
{
  checkCount(ctx, itn, "itn", "spintrace:badCount:itn");
  checkCount(ctx, inp, "inp", "spintrace:badCount:inp");
  checkCount(ctx, imp, "imp", "spintrace:badCount:imp");
  checkCount(ctx, inatom, "inatom", "spintrace:badCount:inatom");
  checkCount(ctx, rr, "rr", "spintrace:badCount:rr");
  spintrace_Counts c;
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
    support_raisef(ctx, "spintrace:emptyInput:fx",
                     "fx holds no atom; the ion needs at least one.");
  }
  if (rowLength(fy) != n || rowLength(fz) != n) {
    const char *which = rowLength(fy) != n ? "fy" : "fz";
    const emxArray_real_T *row = rowLength(fy) != n ? fy : fz;
    char id[64];
    snprintf(id, sizeof id, "spintrace:lengthMismatch:%s", which);
    support_raisef(ctx, id,
                     "%s has %d elements but fx has %d: the coordinate rows must be equally long.",
                     which, (int)rowLength(row), (int)n);
  }
  /* The radius is read only for the first impact-parameter guess. */
  if (c.inp > 0 && (c.ihold < 1 || c.ihold > rowLength(rad))) {
    support_raisef(ctx, "spintrace:indexOutOfRange:ihold",
                     "ihold = %g does not index rad, which has %d elements.", ihold,
                     (int)rowLength(rad));
  }
  struct Row {
    const char *name;
    const emxArray_real_T *row;
  } rows[] = {{"fx", fx},
              {"pcharge", pcharge},
              {"eox4_ro6", eox4_ro6},
              {"eox4_ro12", eox4_ro12},
              {"eox4_dro6", eox4_dro6},
              {"eox4_dro12", eox4_dro12}};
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
    support_raisef(ctx, "spintrace:outOfRange:cmin",
                     "cmin = %g: the threshold on 1 - cos(chi) must lie strictly between 0 and 2.",
                     cmin);
  }
  if (muDoubleScalarIsInf(sw1) && sw1 > 0.0) {
    support_raisef(ctx, "spintrace:outOfRange:sw1",
                     "sw1 is infinite: the start distance needs a finite threshold on |V/E0|.");
  }
  /* Values that would not fail but make every trajectory alike or drop a rule
   * without a word: the result would look plausible and mean nothing. */
  if (xk == 0.0) {
    support_raisef(
        ctx, "spintrace:badInput:xk",
        "xk = 0 makes every collision speed sqrt(2 xk t gst / mu) zero: every trajectory "
        "would start at rest and be lost alike. Give the Boltzmann constant.");
  }
  if (timeStepCorrector == 0.0) {
    support_raisef(
        ctx, "spintrace:badInput:timeStepCorrector",
        "timeStepCorrector = 0 divides the step rule by zero: every step would be "
        "maxTimeStep, whatever the distance to the ion. Give the rule's positive divisor.");
  }
  if (muDoubleScalarIsNaN(sw1)) {
    support_raisef(
        ctx, "spintrace:badInput:sw1",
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
