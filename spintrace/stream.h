/* spintrace's one random stream: a module-wide MT19937 state drawn only by the
 * thread running the collision-integral loop, between parallel loops, never inside
 * them (no lock). Uniforms use the shared twister core of random.h, normals the
 * ziggurat of ziggurat.h. Not for worker threads. */
#ifndef SPINTRACE_STREAM_H
#define SPINTRACE_STREAM_H

#include "emxtypes.h"
#include "random.h"

/* First-time set-up (module initialize, first call after loading): seeds the
 * module state with 5489. Note: random.h has the per-thread set-up of the same
 * name taking a context; this one takes no argument and touches only spintrace's
 * module state. */
void c_eml_rand_mt19937ar_stateful_i(void);

/* Reseed at the start of every call: the rng seed rule applied to i2 (NaN,
 * negatives and values below 1 give 5489, >= 2^32 gives 2^32 - 1, otherwise the
 * integer part), then MT19937 seeding of the module state. */
void spintrace_reseed(real_T i2);

/* One uniform in (0, 1) from the module state (never 0, never 1). The form with
 * a state argument in random.h is the shared core this one calls. */
real_T genrandu(void);

/* rand(n, 1): r becomes trunc(n) x 1 (one dimension; n <= 0 or NaN give 0
 * elements) and is filled with uniforms in element order. */
void b_rand(real_T n, emxArray_real_T *r);

/* randn(sz(1), sz(2), sz(3)): r becomes trunc(sz(1)) x trunc(sz(2)) x trunc(sz(3))
 * (a two-dimensional record takes the product of the last two as its columns)
 * and is filled with standard normal deviates in column-major order. spintrace
 * calls it with (4, n, 1). */
void randn(const real_T sz[3], emxArray_real_T *r);

/* The module state, 625 words (624 and the index word); for tests. */
uint32_T *spintrace_streamState(void);

#endif
