/* Interpreter functions of the standalone host reached through mexCallMATLAB:
 * "rng" (seed), "rand" and "randn" (arrays of deviates), all on one MT19937 state
 * of the host's own, seeded like the modules' streams and started at 5489 as a
 * fresh interpreter is. Calling thread only, like the rest of the host. */
#include <string.h>

#include "mexhost.h"
#include "random.h"
#include "ziggurat.h"

namespace {

uint32_T gState[SUPPORT_MT_WORDS];
bool gSeeded = false;

uint32_T *hostState()
{
  if (!gSeeded) {
    support_mtSeed(gState, 5489U);
    gSeeded = true;
  }
  return gState;
}

bool realScalar(const mxArray *a, double *v)
{
  if (a == nullptr || mxGetClassID(a) != mxDOUBLE_CLASS || mxIsComplex(a) ||
      mxGetNumberOfElements(a) != 1) {
    return false;
  }
  *v = mxGetPr(a)[0];
  return true;
}

/* rng(seed) with a real double seed (the shared seed rule), or rng('default'). */
int callRng(int nlhs, int nrhs, mxArray *prhs[])
{
  if (nlhs != 0 || nrhs != 1) {
    return 1;
  }
  double seed;
  if (realScalar(prhs[0], &seed)) {
    support_mtSeed(hostState(), support_rngSeed(seed));
    return 0;
  }
  if (mxGetClassID(prhs[0]) == mxCHAR_CLASS && mxGetNumberOfElements(prhs[0]) == 7 &&
      memcmp(mxGetData(prhs[0]), "default", 7) == 0) {
    support_mtSeed(hostState(), 5489U);
    return 0;
  }
  return 1;
}

/* rand / randn with no size (one deviate), one size (n x n) or two (m x n). */
int callDraw(bool normal, int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[])
{
  if (nlhs > 1 || nrhs > 2) {
    return 1;
  }
  mwSize dims[2] = {1, 1};
  for (int i = 0; i < nrhs; i++) {
    double v;
    if (!realScalar(prhs[i], &v) || !(v >= 0.0) || v > 2147483647.0 || v != (double)(mwSize)v) {
      return 1;
    }
    dims[i] = (mwSize)v;
  }
  if (nrhs == 1) {
    dims[1] = dims[0];
  }
  mxArray *out = mxCreateNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL);
  double *p = mxGetPr(out);
  size_t n = mxGetNumberOfElements(out);
  uint32_T *st = hostState();
  for (size_t k = 0; k < n; k++) {
    p[k] = normal ? support_zigguratNormal(st) : genrandu(st);
  }
  if (nlhs == 1) {
    plhs[0] = out;
  } else {
    mxDestroyArray(out);
  }
  return 0;
}

} // namespace

int mexhost_callBuiltin(const char *name, int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[])
{
  if (name == nullptr) {
    return 1;
  }
  if (strcmp(name, "rng") == 0) {
    return callRng(nlhs, nrhs, prhs);
  }
  if (strcmp(name, "rand") == 0) {
    return callDraw(false, nlhs, plhs, nrhs, prhs);
  }
  if (strcmp(name, "randn") == 0) {
    return callDraw(true, nlhs, plhs, nrhs, prhs);
  }
  return 1;
}
