/* shadowcast's random numbers. The per-thread streams themselves (state, loop
 * stream, first-call seeding) are the shared ones of random.h; this file adds the
 * host-generator paths and the checked uniform. Drawing inside a region touches
 * only the drawing thread's own state and calls no host function. */
#include "streams.h"

#include "convert.h"
#include "emlrt_checks.h"
#include "emx.h"
#include "marshalling.h"
#include "sites.h"

void rng(const emlrtStack *sp, real_T seed)
{
  const mxArray *arg = shadowcast_marshallOut(seed);
  emlrtCallMATLABR2012b(sp, 0, nullptr, 1, &arg, "rng", true, &emlrtMCI);
}

void randn(const emlrtStack *sp, real_T out[4])
{
  (void)sp;
  emlrtRandn(out, 4);
}

void b_randn(const emlrtStack *sp, real_T *out, int32_T n)
{
  (void)sp;
  emlrtRandn(out, n);
}

static bool isTwisterState(const uint32_T state[SUPPORT_MT_WORDS])
{
  if (state[624] < 1U || state[624] > 624U) {
    return false;
  }
  for (int32_T k = 0; k < 624; k++) {
    if (state[k] != 0U) {
      return true;
    }
  }
  return false;
}

real_T genrandu(const emlrtStack *sp, uint32_T state[SUPPORT_MT_WORDS])
{
  for (;;) {
    uint32_T u[2];
    genrand_uint32_vector(state, u);
    /* 27 bits of the first word and 26 of the second; 2^-53 */
    real_T r = ((real_T)(u[0] >> 5U) * 67108864.0 + (real_T)(u[1] >> 6U)) *
               1.1102230246251565e-16;
    if (r != 0.0) {
      return r;
    }
    /* An all-zero state yields zeros for ever: refuse it instead of spinning. */
    if (!isTwisterState(state)) {
      shadowcast_raise(sp, &j_emlrtRTEI, "Coder:MATLAB:rand_invalidTwisterState",
                       "The state of the Mersenne Twister generator is invalid: it draws only "
                       "zeros");
    }
  }
}

/* Size out to n x 1 for a checked count n >= 0. */
static int32_T sizeColumn(const emlrtStack *sp, real_T n, emxArray_real_T *out)
{
  int32_T old = out->size[0] * out->size[1];
  out->size[0] = support_truncToInt32(n);
  out->size[1] = 1;
  shadowcast_emxEnsureCapacity_real_T(sp, out, old, &q_emlrtRTEI);
  return out->size[0];
}

void c_eml_rand_mt19937ar_stateful(const emlrtStack *sp, real_T n, emxArray_real_T *out)
{
  if (!(n >= 0.0)) {
    emlrtNonNegativeCheckR2012b(n, &h_emlrtDCI, sp);
  }
  int32_T count = sizeColumn(sp, n, out);
  /* Drawn in place from the thread's stream: the same numbers as through a
   * private copy of the state, without copying 625 words per draw. */
  uint32_T *state = support_currentState();
  real_T *data = out->data;
  for (int32_T k = 0; k < count; k++) {
    data[k] = genrandu(sp, state);
  }
}

void b_rand(const emlrtStack *sp, real_T n, emxArray_real_T *out)
{
  if (emlrtIsInParallelRegion(sp)) {
    c_eml_rand_mt19937ar_stateful(sp, n, out);
    return;
  }
  if (!(n >= 0.0)) {
    emlrtNonNegativeCheckR2012b(n, &g_emlrtDCI, sp);
  }
  int32_T count = sizeColumn(sp, n, out);
  if (count != 0) {
    emlrtRandu(out->data, count);
  }
}
