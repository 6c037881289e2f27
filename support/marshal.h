/* Input and output marshalling between host arrays and the engines: checked real
 * double scalars, vectors and matrices (arrays borrow the host's block, which is
 * never written), and the empty output. Calling thread only. */
#ifndef SUPPORT_MARSHAL_H
#define SUPPORT_MARSHAL_H

#include "emlrt.h"
#include "emxtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A real double 1 x 1 input named `name`. */
real_T support_marshalScalar(emlrtCTX ctx, const mxArray *a, const char *name);
/* A real double column vector of at most `bound` elements, wrapped into `y`
 * (one dimension) without copying. */
void support_marshalVector(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y,
                           int32_T bound);
/* A real double matrix within rows x cols, both extents variable, wrapped into
 * `y` (two dimensions) without copying. */
void support_marshalMatrix(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y,
                           int32_T rows, int32_T cols);
/* A real double 1 x n row, n at most `bound`, wrapped into `y` (two dimensions)
 * without copying. */
void support_marshalRow(emlrtCTX ctx, const mxArray *a, const char *name, emxArray_real_T *y,
                        int32_T bound);
/* A real double column of at most `bound` elements: its block and its length in
 * `length`, no record. */
const real_T *support_marshalShortVector(emlrtCTX ctx, const mxArray *a, const char *name,
                                         int32_T bound, int32_T *length);
/* A new host double scalar holding u. */
const mxArray *support_scalarOut(real_T u);
/* A 0 x 0 real double array with no data. */
const mxArray *emptyDoubleOut(void);

#ifdef __cplusplus
}
#endif

#endif
