/* The standalone host: an implementation of the MEX/matrix interface of mxapi.h
 * for the C++ tests, and a loader that opens a module with dlopen, calls its
 * mexFunction the way a host does and unloads it (running its at-exit function).
 * Calling thread only, like a real host. */
#ifndef HOSTRT_MEXHOST_H
#define HOSTRT_MEXHOST_H

#include <functional>
#include <string>
#include <vector>

#include "mxapi.h"

struct mexhost_Module;

/* The outcome of one call: ok, or the identifier and message of the error the
 * module raised through mexErrMsgIdAndTxt. */
struct mexhost_Result {
  bool ok = true;
  std::string id;
  std::string message;
  std::vector<mxArray *> outputs; /* nlhs entries, or 1 when nlhs is 0 */
};

/* Opens `path` (a .mex file); null with `error` set when it cannot be loaded. */
mexhost_Module *mexhost_load(const char *path, std::string *error = nullptr);
/* Runs the module's registered at-exit function, then closes it. */
void mexhost_unload(mexhost_Module *m);
/* Calls mexFunction. Arrays the module created during the call and did not
 * return are released afterwards, as a host does. */
mexhost_Result mexhost_call(mexhost_Module *m, int nlhs, const std::vector<const mxArray *> &inputs);

/* Runs `fn` as the host runs a direct call of one of a module's other exports
 * (outside mexFunction): an error the module reports through mexErrMsgIdAndTxt
 * comes back in the result; any other exception leaves through this call. */
mexhost_Result mexhost_direct(const std::function<void()> &fn);

/* Everything printed through mexPrintf since the last clear. */
std::string mexhost_printed();
void mexhost_clearPrinted();

/* Break-request flag that emlrtGetBreakCheckFlagAddressR2012b points at; may be
 * set from any thread, as a host's interrupt handler does. */
void mexhost_setBreak(bool on);
/* True while a request is set (the run-time layer clears it when it reports the
 * break error that answers it). */
bool mexhost_breakPending();

/* Allocation failure for tests: the n-th allocation from now (1: the next one)
 * fails once, as it would when memory runs out; 0 turns it off. Counted are the
 * run-time layer's allocations (array records and blocks, its own contexts and
 * regions), which then fail as a null block or the layer's out-of-memory error,
 * and the host's (mxCreate*, mxMalloc, mxCalloc, mxSetData, mxSetDimensions),
 * which throw std::bad_alloc as an interpreter's allocator does. */
void mexhost_failAllocation(long n);
/* Allocations still to go before the failure (0 once it happened or when off). */
long mexhost_allocationCountdown();

/* Array makers for tests. The host owns them; release with mxDestroyArray. */
mxArray *mexhost_scalar(double v);
mxArray *mexhost_matrix(mwSize rows, mwSize cols, const double *columnMajor = nullptr);
mxArray *mexhost_complexScalar(double re, double im);
mxArray *mexhost_sparse(mwSize rows, mwSize cols); /* a sparse double, all zeros */
mxArray *mexhost_typed(mxClassID cls, mwSize rows, mwSize cols); /* zeros of a class */
mxArray *mexhost_char(const char *text);
mxArray *mexhost_cell(mwSize rows, mwSize cols);
/* Element values of a double array (copied). */
std::vector<double> mexhost_values(const mxArray *a);
/* The characters of a char array (empty for anything else). */
std::string mexhost_text(const mxArray *a);
/* Host arrays currently alive (for leak tests). */
long mexhost_liveArrays();

/* Interpreter functions the modules call through mexCallMATLAB ("rng", "randn",
 * "rand"): implemented in builtins.cpp. Return 0 when `name` was handled. */
int mexhost_callBuiltin(const char *name, int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[]);

#endif
