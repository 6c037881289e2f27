/* The failing side of the run-time checks: each call formats a message that names
 * the site from its record (function, line, column, and the array for bounds) and
 * raises it through emlrtRaiseText. Called on any thread by module code; touches
 * no shared state and never calls the host's own API. */
#include "emlrt_checks.h"

#include <math.h>
#include <stdio.h>

#include <string>

namespace {

std::string siteText(const char *fName, int32_T line, int32_T col)
{
  std::string s = " (in ";
  s += fName != nullptr ? fName : "unknown function";
  s += ", line " + std::to_string(line);
  if (col > 0) {
    s += ", column " + std::to_string(col);
  }
  return s + ")";
}

// Seventeen significant digits tell any two different doubles apart, so a value just off an
// integer does not print as that integer. The longest result, with sign, point and exponent, fits
// well within the buffer.
std::string number(real_T d)
{
  char buf[40];
  snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

std::string sizeList(const int32_T *dims, int32_T n)
{
  std::string s = "[";
  for (int32_T i = 0; i < n; i++) {
    s += (i > 0 ? " x " : "") + std::to_string(dims[i]);
  }
  return s + "]";
}

// Being noreturn lets the value-returning checks end in a call to this without a return statement
// after it.
[[noreturn]] void fail(emlrtCTX ctx, const char *id, const std::string &message)
{
  emlrtRaiseText(ctx, id, message.c_str());
  throw emlrtRunTimeUnwind(); /* not reached: the raise does not return */
}

} // namespace

extern "C" {

int32_T emlrtDynamicBoundsCheckR2012b(int32_T indexValue, int32_T loBound, int32_T hiBound,
                                      const emlrtBCInfo *info, emlrtCTX ctx)
{
  // Both bounds are inclusive, and the index comes back unchanged so that the call can stand
  // inside a subscript expression.
  if (indexValue >= loBound && indexValue <= hiBound) {
    return indexValue;
  }
  std::string array = info != nullptr && info->aName != nullptr ? info->aName : "array";
  std::string m;
  // With bounds 1 and 0 no index can pass, and printing "[1-0]" as a valid range would mislead, so
  // an empty array gets its own wording.
  if (hiBound < loBound) {
    m = "Index exceeds array dimensions. Index value " + std::to_string(indexValue) +
        " exceeds the empty range of array '" + array + "'";
  } else {
    m = "Index exceeds array dimensions. Index value " + std::to_string(indexValue) +
        " exceeds valid range [" + std::to_string(loBound) + "-" + std::to_string(hiBound) +
        "] of array '" + array + "'";
  }
  if (info != nullptr) {
    m += siteText(info->fName, info->lineNo, info->colNo);
  }
  fail(ctx, "EMLRT:runTime:IndexOutOfBounds", m + ".");
}

void emlrtIntegerCheckR2012b(real_T d, const emlrtDCInfo *info, emlrtCTX ctx)
{
  /* NaN fails the comparison; values an int32 cannot hold are not integers here. */
  if (d == floor(d) && d >= -2147483648.0 && d <= 2147483647.0) {
    return;
  }
  std::string m = "Expected an integer value in the int32 range, but the value is " + number(d);
  if (info != nullptr) {
    m += siteText(info->fName, info->lineNo, info->colNo);
  }
  fail(ctx, "EMLRT:runTime:NonIntegerValue", m + ".");
}

real_T emlrtNonNegativeCheckR2012b(real_T d, const emlrtDCInfo *info, emlrtCTX ctx)
{
  // Written as the passing case so that NaN falls through to the error. Negative zero passes and
  // is returned as it is.
  if (d >= 0.0) {
    return d;
  }
  std::string m = "Expected a non-negative value, but the value is " + number(d);
  if (info != nullptr) {
    m += siteText(info->fName, info->lineNo, info->colNo);
  }
  fail(ctx, "EMLRT:runTime:NegativeValue", m + ".");
}

void emlrtForLoopVectorCheckR2021a(real_T start, real_T step, real_T end, mxClassID classID,
                                   int32_T n, const emlrtRTEInfo *info, emlrtCTX ctx)
{
  (void)classID;
  /* Iterations of start:step:end, in double; empty for a NaN, a zero step or an
   * end on the wrong side of start. */
  real_T count = 0.0;
  // NaN is found by its being unequal to itself. It must be excluded here because the ordering
  // tests are false for NaN and would let it reach the division, as would a zero step.
  if (!(start != start || step != step || end != end || step == 0.0 ||
        (step > 0.0 && end < start) || (step < 0.0 && end > start))) {
    // For 1:2:6 this gives floor(5 / 2) + 1 = 3, the iterations 1, 3 and 5. The count stays a
    // double so that one too large for an int32 can still be compared and printed.
    count = floor((end - start) / step) + 1.0;
  }
  std::string where = info != nullptr ? siteText(info->fName, info->lineNo, info->colNo) : "";
  if (count > 2147483647.0) {
    fail(ctx, "EMLRT:runTime:LoopRangeTooLarge",
         "The loop " + number(start) + ":" + number(step) + ":" + number(end) + " has " +
             number(count) + " iterations, more than an int32 counter can count" + where + ".");
  }
  // A negative n runs nothing, so it is taken as 0 and agrees with an empty range.
  real_T runs = n > 0 ? (real_T)n : 0.0;
  if (runs != count) {
    fail(ctx, "EMLRT:runTime:LoopCountMismatch",
         "The loop " + number(start) + ":" + number(step) + ":" + number(end) + " has " +
             number(count) + " iterations, but " + std::to_string(n) + " would run" + where +
             ".");
  }
}

void emlrtSubAssignSizeCheckR2012b(const int32_T *dims1, int32_T nDims1, const int32_T *dims2,
                                   int32_T nDims2, const emlrtECInfo *info, emlrtCTX ctx)
{
  // Starting from 1 makes an empty size list count as one element. A zero extent gives 0, so an
  // empty source still goes through the comparison below.
  int64_T numel2 = 1;
  for (int32_T i = 0; i < nDims2; i++) {
    numel2 *= dims2[i];
  }
  bool ok = true;
  if (numel2 != 1) {
    /* Compare the two size lists with their singleton dimensions left out. */
    int32_T i = 0;
    int32_T k = 0;
    // Target 1 x 4 x 3 accepts source 4 x 3: the leading 1 is skipped, then 4 and 3 match in
    // order. Source 3 x 4 fails at the first pair, since order matters and not just the element
    // count.
    for (;;) {
      while (i < nDims1 && dims1[i] == 1) {
        i++;
      }
      while (k < nDims2 && dims2[k] == 1) {
        k++;
      }
      if (i == nDims1 || k == nDims2) {
        // Singletons were skipped just above, so whatever remains in either list is a real extent
        // without a partner. Both lists must therefore end together: 4 x 3 against 4 x 1 fails
        // here.
        ok = i == nDims1 && k == nDims2;
        break;
      }
      if (dims1[i] != dims2[k]) {
        ok = false;
        break;
      }
      i++;
      k++;
    }
  }
  if (ok) {
    return;
  }
  std::string m = "Subscripted assignment dimension mismatch: " + sizeList(dims1, nDims1) +
                  " ~= " + sizeList(dims2, nDims2);
  if (info != nullptr) {
    m += siteText(info->fName, info->lineNo, info->colNo);
  }
  fail(ctx, "EMLRT:runTime:SubAssignSizeMismatch", m + ".");
}

void emlrtSizeEqCheckNDR2012b(const int32_T *dims1, const int32_T *dims2,
                              const emlrtECInfo *info, emlrtCTX ctx)
{
  // Both arrays must hold at least this many sizes. A missing record or a count that is not
  // positive, such as the -1 of sub-assignment records, falls back to two dimensions.
  int32_T nd = info != nullptr && info->nDims > 0 ? info->nDims : 2;
  bool ok = true;
  for (int32_T i = 0; i < nd; i++) {
    ok = ok && dims1[i] == dims2[i];
  }
  if (ok) {
    return;
  }
  std::string m = "Sizes mismatch: " + sizeList(dims1, nd) + " ~= " + sizeList(dims2, nd);
  if (info != nullptr) {
    m += siteText(info->fName, info->lineNo, info->colNo);
  }
  fail(ctx, "EMLRT:runTime:OperandSizeMismatch", m + ".");
}

// Raises unconditionally and does not read the break flag, so the caller must have tested it
// first.
void emlrtBreakCheckR2012b(emlrtCTX ctx)
{
  fail(ctx, "EMLRT:runTime:UserBreak", "Operation terminated by user during a module call.");
}

} // extern "C"
