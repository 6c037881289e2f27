/* MT19937 and the per-thread streams. The core functions are pure and safe on any
 * thread; the stream functions touch only the calling thread's thread-local state
 * (and, for the calling thread inside a loop, the module's loop stream, which no
 * other thread uses). No host calls on the drawing path. */
#include "random.h"

#include <omp.h>
#include <string.h>

#include "loopframe.h"

/* ---- per-thread streams ------------------------------------------------------ */

static thread_local int32_T threadID;
static thread_local uint32_T state[SUPPORT_MT_WORDS];
static thread_local uint32_T *state_ptr;
static uint32_T state_master[SUPPORT_MT_WORDS];

int32_T getThreadID(void) { return threadID; }

void getThreadID_init(emlrtCTX ctx)
{
  (void)ctx;
  int32_T n = omp_get_max_threads();
  /* No thread context, no jump buffer: every thread just records its number. */
#pragma omp parallel num_threads(omp_get_num_procs())
  {
    support_Block b = support_staticBlock(n, omp_get_num_threads(), omp_get_thread_num());
    for (int32_T i = b.first; i < b.first + b.count; i++) {
      threadID = omp_get_thread_num();
    }
  }
}

void eml_rand_mt19937ar(emlrtCTX ctx, uint32_T st[SUPPORT_MT_WORDS])
{
  uint32_T s;
  if (emlrtIsInParallelRegion(ctx)) {
    /* threadID + 1 without overflow; a negative result gives 0 (kept as 0). */
    if (threadID == 2147483647) {
      s = 2147483647U;
    } else if (threadID + 1 < 0) {
      s = 0U;
    } else {
      s = (uint32_T)(threadID + 1);
    }
  } else {
    s = 5489U;
  }
  support_mtSeed(st, s);
}

void c_eml_rand_mt19937ar_stateful_i(emlrtCTX ctx)
{
  int32_T n = omp_get_max_threads();
  support_ForkSpec spec = support_forkSpec(omp_get_num_procs());
  spec.barrierAtEnd = true;
  spec.pollBreak = false; /* every pool thread must leave seeded */
  support_forkLoop(ctx, 1, n, spec, [](emlrtCTX tctx) {
    return [tctx](int32_T) {
      uint32_T copy[SUPPORT_MT_WORDS];
      state_ptr = state;
      eml_rand_mt19937ar(tctx, copy);
      memcpy(state, copy, sizeof(copy));
    };
  });
  memcpy(state_master, state, sizeof(state_master));
  uint32_T fresh[SUPPORT_MT_WORDS];
  eml_rand_mt19937ar(ctx, fresh);
  memcpy(state, fresh, sizeof(fresh));
  state_ptr = state;
}

void c_eml_rand_mt19937ar_stateful_s(boolean_T loop) { state_ptr = loop ? state_master : state; }

uint32_T *support_currentState(void)
{
  if (state_ptr == NULL) {
    /* A thread outside the set-up team: seed it by the thread rule rather than
     * draw from an all-zero state (which would never yield a non-zero draw). */
    state_ptr = state;
    if (state[624] == 0U) {
      /* The thread rule with the number the thread has in the top-level team,
       * which is what the set-up would have stored for it. */
      support_mtSeed(state, omp_get_level() > 0 ? (uint32_T)omp_get_ancestor_thread_num(1) + 1U : 5489U);
    }
  }
  return state_ptr;
}

uint32_T *support_threadState(void) { return state; }
uint32_T *support_masterState(void) { return state_master; }

void eml_rand_mt19937ar_stateful(uint32_T seed) { support_mtSeed(support_currentState(), seed); }

void rng(real_T seed) { eml_rand_mt19937ar_stateful(support_rngSeed(seed)); }

real_T c_rand(void) { return genrandu(support_currentState()); }

real_T b_eml_rand(void) { return c_rand(); }
