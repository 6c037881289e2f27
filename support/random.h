/* Random numbers: the MT19937 core (seeding, 32-bit outputs, the 53-bit uniform
 * draw, the seed conversion of rng) shared by every module, and the per-thread
 * streams of the trajectory and projected-area modules: each thread its own
 * state in thread-local storage, the calling thread a second (loop) stream in
 * the module that it uses as thread 0 of a parallel loop. */
#ifndef SUPPORT_RANDOM_H
#define SUPPORT_RANDOM_H

#include "emlrt.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SUPPORT_MT_WORDS 625 /* 624 state words and the index word */

/* ---- the generator core: pure functions of a state -------------------------- */
void support_mtSeed(uint32_T state[SUPPORT_MT_WORDS], uint32_T seed);
uint32_T support_mtNext(uint32_T state[SUPPORT_MT_WORDS]);
void genrand_uint32_vector(uint32_T state[SUPPORT_MT_WORDS], uint32_T u[2]);
/* Uniform in (0, 1) with 53 random bits; never 0, never 1. */
real_T genrandu(uint32_T state[SUPPORT_MT_WORDS]);
/* The seed rng uses for a double: NaN and negatives 0, >= 2^32 gives 2^32 - 1,
 * otherwise truncation; 0 is replaced by 5489. */
uint32_T support_rngSeed(real_T seed);

/* ---- per-thread streams ------------------------------------------------------ */
int32_T getThreadID(void);
void getThreadID_init(emlrtCTX ctx);
void c_eml_rand_mt19937ar_stateful_i(emlrtCTX ctx);
void c_eml_rand_mt19937ar_stateful_s(boolean_T loop);
void eml_rand_mt19937ar(emlrtCTX ctx, uint32_T state[SUPPORT_MT_WORDS]);
void eml_rand_mt19937ar_stateful(uint32_T seed);
/* Reseeds the stream the calling thread currently draws from. */
void rng(real_T seed);
/* One uniform draw from the calling thread's current stream. */
real_T c_rand(void);
real_T b_eml_rand(void);
/* The calling thread's current stream; a thread that never ran the set-up is
 * seeded by the thread rule first (outside a region: 5489), never all zeros. */
uint32_T *support_currentState(void);
/* The calling thread's own stream and the module's loop stream (for tests). */
uint32_T *support_threadState(void);
uint32_T *support_masterState(void);

#ifdef __cplusplus
}
#endif

#endif
