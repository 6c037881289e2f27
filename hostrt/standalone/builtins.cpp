/* Interpreter functions of the standalone host reached through mexCallMATLAB. */
#include "mexhost.h"

int mexhost_callBuiltin(const char *name, int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[])
{
  (void)name;
  (void)nlhs;
  (void)plhs;
  (void)nrhs;
  (void)prhs;
  return 1;
}
