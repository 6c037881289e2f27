/* A test-only module that hands a module's properties record to the host: opens
 * the module named by its one input (the path as a row of character codes, so no
 * text call of the host is needed), calls its emlrtMexFcnProperties export and
 * returns the record. Only the host's own array calls build the record, so what
 * the host receives is what it gets from the module itself. */
#include <dlfcn.h>

#include <string>

#include "mxapi.h"

typedef mxArray *(*PropertiesFn)(void);

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[],
                                                                   int nrhs,
                                                                   const mxArray *prhs[])
{
  (void)nlhs;
  if (nrhs != 1 || mxGetClassID(prhs[0]) != mxDOUBLE_CLASS || mxIsComplex(prhs[0])) {
    mexErrMsgIdAndTxt("record_mex:input:path",
                      "Expected one input: the module's path as double(path).");
  }
  const double *codes = mxGetPr(prhs[0]);
  std::string path;
  for (size_t i = 0; i < mxGetNumberOfElements(prhs[0]); i++) {
    path += static_cast<char>(codes[i]);
  }
  char error[1024] = "";
  mxArray *record = nullptr;
  void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    snprintf(error, sizeof error, "%s", dlerror());
  } else {
    PropertiesFn fn = reinterpret_cast<PropertiesFn>(dlsym(h, "emlrtMexFcnProperties"));
    if (fn == nullptr) {
      snprintf(error, sizeof error, "%s does not export emlrtMexFcnProperties", path.c_str());
    } else {
      record = fn();
    }
    dlclose(h);
  }
  if (record == nullptr) {
    /* path and message are copied out: the host's raise does not return. */
    mexErrMsgIdAndTxt("record_mex:module:noRecord", "%s", error[0] ? error : "no record returned");
  }
  plhs[0] = record;
}
