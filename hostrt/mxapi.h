/* The subset of the host's MEX and matrix interface that the run-time layer and the
 * modules call. Our own declarations, written for the host ABI of GNU Octave
 * (64-bit sizes); the standalone test host implements the same set. */
#ifndef HOSTRT_MXAPI_H
#define HOSTRT_MXAPI_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef int64_t mwSize;
typedef int64_t mwIndex;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

int mexAtExit(void (*fn)(void));
int mexPrintf(const char *fmt, ...);
void mexErrMsgIdAndTxt(const char *id, const char *fmt, ...);
int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name);
/* As mexCallMATLAB, but an error of the called function is returned (non-null)
 * instead of unwinding through the caller. */
mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[],
                               const char *name);

double mxGetNaN(void);
double mxGetInf(void);
void *mxMalloc(size_t n);
void *mxCalloc(size_t n, size_t size);
void mxFree(void *p);

mxArray *mxCreateDoubleScalar(double value);
mxArray *mxCreateNumericArray(mwSize ndims, const mwSize *dims, mxClassID cls, mxComplexity flag);
mxArray *mxCreateLogicalMatrix(mwSize m, mwSize n);
mxArray *mxCreateString(const char *text);
mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **names);
void mxSetField(mxArray *s, mwIndex index, const char *name, mxArray *value);
mxArray *mxGetField(const mxArray *s, mwIndex index, const char *name);
int mxGetNumberOfFields(const mxArray *s);
const char *mxGetFieldNameByNumber(const mxArray *s, int number);
void mxDestroyArray(mxArray *a);
mxArray *mxDuplicateArray(const mxArray *a);

mxClassID mxGetClassID(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);
mwSize mxGetNumberOfDimensions(const mxArray *a);
const mwSize *mxGetDimensions(const mxArray *a);
size_t mxGetNumberOfElements(const mxArray *a);
void *mxGetData(const mxArray *a);
double *mxGetPr(const mxArray *a);
void mxSetData(mxArray *a, void *data);
int mxSetDimensions(mxArray *a, const mwSize *dims, mwSize ndims);

#ifdef __cplusplus
}
#endif

#endif
