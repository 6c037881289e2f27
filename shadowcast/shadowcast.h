/* shadowcast, the projected-area estimate of an ion. Called by the marshalling
 * layer on the host's calling thread; runs its own parallel loop. */
#ifndef SHADOWCAST_SHADOWCAST_H
#define SHADOWCAST_SHADOWCAST_H

#include "emlrt.h"
#include "emxtypes.h"

/* Mean projected area along z of the union of discs of radius rad + radgas
 * around the atoms (coordinates in metres, scaled by 1e10 to compare with radii
 * in angstrom), over nRot random orientations drawn from the host's generator
 * seeded with i2, each estimated with randPoints random points on up to
 * Numthreads threads. */
real_T shadowcast_entry(const emlrtStack *sp, const emxArray_real_T *fx, const emxArray_real_T *fy,
                        const emxArray_real_T *fz, real_T radgas, real_T randPoints, real_T nRot,
                        const emxArray_real_T *rad, real_T inatom, real_T i2, real_T Numthreads);

/* Threads requested of the host for a thread-count input: truncated toward zero;
 * NaN and values whose truncation an int32 cannot hold request none (0), so the
 * loop runs on one thread. */
int32_T shadowcast_threadRequest(real_T Numthreads);

/* Raises "Coder:toolbox:int_forloop_overflow" for an int32 scan loop that would
 * end at 2147483647. Does not return. */
[[noreturn]] void check_forloop_overflow_error(const emlrtStack *sp);

#endif
