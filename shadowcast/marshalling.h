/* Conversion between the host's values and shadowcast's arguments: the checked
 * coordinate and radius rows (borrowed, never copied), the checked scalars, and
 * the double result. Calling thread only. */
#ifndef SHADOWCAST_MARSHALLING_H
#define SHADOWCAST_MARSHALLING_H

#include "emlrt.h"
#include "emxtypes.h"

/* A real double row of at most 150000 elements named `name`, wrapped into y
 * (two dimensions, 1 x n) without copying; the alias handle is destroyed. */
void emlrt_marshallIn(const emlrtStack *sp, const mxArray *u, const char *name,
                      emxArray_real_T *y);
/* A real double scalar named `name`; the alias handle is destroyed. */
real_T c_emlrt_marshallIn(const emlrtStack *sp, const mxArray *u, const char *name);

#ifdef __cplusplus
extern "C" {
#endif
/* A new host double scalar holding u (raises when the host cannot make it; the
 * module exports it as emlrt_marshallOut, which returns null instead). */
const mxArray *shadowcast_marshallOut(real_T u);
#ifdef __cplusplus
}
#endif

#endif
