/* Where shadowcast's random numbers come from: outside a parallel region the
 * host's generator (seeded through the interpreter's "rng"), inside one the
 * calling thread's MT19937 stream of the shared per-thread streams (random.h).
 * rng and randn call the host and run on the calling thread only; b_rand inside a
 * region and genrandu touch only the drawing thread's own state. */
#ifndef SHADOWCAST_STREAMS_H
#define SHADOWCAST_STREAMS_H

#include "emlrt.h"
#include "emxtypes.h"
#include "random.h"

/* Seeds the host's generator with `seed`, unchanged, through its "rng". */
void rng(const emlrtStack *sp, real_T seed);
/* Four standard normal deviates from the host's generator. */
void randn(const emlrtStack *sp, real_T out[4]);
/* n standard normal deviates from the host's generator in one draw. The host
 * draws an array element by element from one stream, so these are the numbers
 * of n / 4 calls of randn in a row. */
void b_randn(const emlrtStack *sp, real_T *out, int32_T n);
/* Uniform in (0, 1) drawn in place from `state`; a zero draw is redrawn while
 * the state is valid, and raises "Coder:MATLAB:rand_invalidTwisterState" when
 * the state is not a twister state (index word outside 1..624, or all words 0). */
real_T genrandu(const emlrtStack *sp, uint32_T state[SUPPORT_MT_WORDS]);
/* rand(n, 1) into out (two dimensions, n x 1; n truncated to an integer): the
 * thread's stream inside a parallel region, the host's generator outside. A
 * negative or NaN n fails the non-negative check. */
void b_rand(const emlrtStack *sp, real_T n, emxArray_real_T *out);
/* n uniforms from the calling thread's current stream into out (n x 1). */
void c_eml_rand_mt19937ar_stateful(const emlrtStack *sp, real_T n, emxArray_real_T *out);

#endif
