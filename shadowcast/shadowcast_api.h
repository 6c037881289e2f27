/* The host-facing side of shadowcast_mex: the count checks of a call and the
 * conversion of its ten inputs and one output. Calling thread only, inside a call
 * of mexFunction (the module's root context exists). */
#ifndef SHADOWCAST_SHADOWCAST_API_H
#define SHADOWCAST_SHADOWCAST_API_H

#include "emlrt.h"

/* Exactly 10 inputs and at most 1 output, then the call; output 1 is always
 * returned. */
void shadowcast_mexFunction(int32_T nlhs, mxArray *plhs[1], int32_T nrhs,
                            const mxArray *prhs[10]);
/* Converts the inputs in order (the first that fails its check ends the call),
 * runs shadowcast and creates the result in plhs[0]. */
void shadowcast_api(const mxArray *const prhs[10], const mxArray *plhs[1]);

#endif
