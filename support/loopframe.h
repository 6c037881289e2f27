/* The frame around every parallel loop: region bookkeeping with the host, the
 * stream switch, the thread count, the fork, contiguous static blocks, per-thread
 * contexts and error capture (a failing thread skips the rest of its block, the
 * others finish theirs, the host re-raises the error after the join), break
 * requests (every thread reads the host's byte before each iteration and stops;
 * the calling thread raises after the join), and the end-of-thread hook where a
 * loop adds its private count under the nest lock. Used by the first-call
 * set-ups and the engines' loops. */
#ifndef SUPPORT_LOOPFRAME_H
#define SUPPORT_LOOPFRAME_H

#include <omp.h>

#include <new>
#include <type_traits>
#include <utility>

#include <atomic>

#include "breakpoll.h"
#include "emlrt.h"

typedef struct support_Block {
  int32_T first; /* offset from the first iteration */
  int32_T count;
} support_Block;

/* Block of thread k of T over n iterations: q = n / T, r = n mod T; the first r
 * threads take q + 1 iterations; blocks are contiguous and in thread order. */
static inline support_Block support_staticBlock(int32_T n, int32_T T, int32_T k)
{
  support_Block b;
  if (n < 1 || T < 1) {
    b.first = 0;
    b.count = 0;
    return b;
  }
  int32_T q = n / T;
  int32_T r = n % T;
  b.count = q + (k < r ? 1 : 0);
  b.first = k * q + (k < r ? k : r);
  return b;
}

typedef struct support_ForkSpec {
  int32_T requested;       /* threads asked of the host */
  boolean_T ifClause;      /* false: the calling thread runs the loop alone */
  boolean_T oneWhenNotPositive; /* team of 1 when requested <= 0 */
  boolean_T swapStreams;   /* switch the calling thread to its loop stream */
  boolean_T barrierAtEnd;  /* the set-up loops end with a barrier */
  boolean_T dynamicSchedule; /* hand out single iterations on demand */
  boolean_T pollBreak;     /* stop on a break request (not the set-ups, which
                              must run whole once they start) */
} support_ForkSpec;

static inline support_ForkSpec support_forkSpec(int32_T requested)
{
  support_ForkSpec s;
  s.requested = requested;
  s.ifClause = true;
  s.oneWhenNotPositive = false;
  s.swapStreams = false;
  s.barrierAtEnd = false;
  s.dynamicSchedule = false;
  s.pollBreak = true;
  return s;
}

extern "C" void c_eml_rand_mt19937ar_stateful_s(boolean_T loop);
/* Called in a catch handler: records the exception being handled, which is not a
 * host error, as the host error it stands for (std::bad_alloc as the host's
 * out-of-memory error) and returns. */
void support_recordForeignError(emlrtCTX ctx);
/* The same at mexFunction for an exception that came through the module's
 * functions: their registrations are dropped, not run. */
void support_recordEscapedError(emlrtCTX ctx);

namespace support_detail {
template <class W, class = void>
struct has_done : std::false_type {};
template <class W>
struct has_done<W, std::void_t<decltype(std::declval<W &>().done(false))>> : std::true_type {};
} // namespace support_detail

/* Runs iterations first .. first + n - 1. makeWorker(threadContext) is called once
 * per thread of the team and returns the per-thread worker: worker(i) runs one
 * iteration; worker.done(failed), when the worker has it, runs after the
 * thread's last iteration (also after a failure or a break, with failed true).
 * An iteration that sees the break byte itself may return early, leaving its
 * outputs unwritten: the call ends with the break error. A nested fork stops on
 * a break but does not raise; the top-level fork that encloses it does. */
template <class MakeWorker>
void support_forkLoop(emlrtCTX ctx, int32_T first, int32_T n, const support_ForkSpec &spec,
                      MakeWorker makeWorker)
{
  emlrtEnterParallelRegion(ctx, omp_in_parallel() != 0);
  emlrtJmpBuf *slot = NULL;
  emlrtPushJmpBuf(ctx, &slot);
  /* Only a top-level fork switches streams. The nesting level, not
   * omp_in_parallel(), tells: inside a team of one thread omp_in_parallel() is
   * false, and a nested fork would switch the outer loop's thread 0 back to its
   * serial stream. */
  const bool swapped = spec.swapStreams && omp_get_level() == 0;
  if (swapped) {
    c_eml_rand_mt19937ar_stateful_s(true);
  }
  int32_T t;
  try {
    t = emlrtAllocRegionTLSs(ctx, omp_in_parallel() != 0, omp_get_max_threads(),
                             spec.requested);
  } catch (...) {
    /* No thread has started: the region is left as it was entered, with the
     * calling thread back on its serial stream. */
    if (swapped) {
      c_eml_rand_mt19937ar_stateful_s(false);
    }
    emlrtPopJmpBuf(ctx, &slot);
    emlrtExitParallelRegion(ctx, omp_in_parallel() != 0);
    throw;
  }
  if (spec.oneWhenNotPositive && spec.requested <= 0) {
    t = 1;
  }
  const bool sharedError = false;
  int32_T next = 0; /* dynamic schedule: next offset to hand out */
  /* Set by any thread that saw a break request. The byte is read once more after
   * the join: an iteration that returned early on the request may have been its
   * thread's last. Only the raise that answers the request clears it. */
  std::atomic<bool> broke(false);
  const bool topLevel = omp_get_level() == 0;
#pragma omp parallel num_threads(t) if (spec.ifClause)
  {
    bool failed = sharedError;
    /* A byte load per iteration: the loop stops within one iteration of the
     * request on every thread. */
    const volatile uint8_T *breakByte = support_breakByte();
    auto stopRequested = [&]() {
      if (spec.pollBreak && *breakByte != 0U) {
        broke.store(true, std::memory_order_relaxed);
        return true;
      }
      return false;
    };
    bool stopped = false;
    emlrtCTX tctx = emlrtAllocTLS(ctx, omp_get_thread_num());
    /* The thread's own jump buffer for the body; the one it had before is put
     * back when it leaves, so that no thread of the pool keeps a jump buffer of a
     * body that has ended. */
    emlrtJmpBuf *outer = NULL;
    emlrtPushJmpBuf(tctx, &outer);
    emlrtJmpBuf jb;
    emlrtSetJmpBuf(tctx, &jb);
    using Worker = decltype(makeWorker(tctx));
    alignas(Worker) unsigned char storage[sizeof(Worker)];
    Worker *w = NULL;
    try {
      w = new (storage) Worker(makeWorker(tctx));
    } catch (const emlrtRunTimeUnwind &) {
      failed = true;
    } catch (...) {
      support_recordForeignError(tctx);
      failed = true;
    }
    if (w != NULL) {
      /* One iteration; an error ends this thread's share of the loop. */
      auto runIteration = [&](int32_T i) {
        try {
          (*w)(i);
        } catch (const emlrtRunTimeUnwind &) {
          failed = true;
        } catch (...) {
          support_recordForeignError(tctx);
          failed = true;
        }
      };
      if (spec.dynamicSchedule) {
        for (;;) {
          int32_T k;
#pragma omp atomic capture
          k = next++;
          if (k >= n || failed || (stopped = stopRequested())) {
            break;
          }
          runIteration(first + k);
        }
      } else {
        support_Block b = support_staticBlock(n, omp_get_num_threads(), omp_get_thread_num());
        for (int32_T k = b.first; k < b.first + b.count; k++) {
          if (failed || (stopped = stopRequested())) {
            break;
          }
          runIteration(first + k);
        }
      }
      if constexpr (support_detail::has_done<Worker>::value) {
        try {
          w->done(failed || stopped);
        } catch (...) {
          support_recordForeignError(tctx);
        }
      }
      w->~Worker();
    }
    emlrtPopJmpBuf(tctx, &outer);
    if (spec.barrierAtEnd) {
#pragma omp barrier
    }
  }
  if (swapped) {
    c_eml_rand_mt19937ar_stateful_s(false);
  }
  emlrtPopJmpBuf(ctx, &slot);
  /* An error a thread recorded is raised here first; a break only after the
   * region is left, so the host's region bookkeeping stays balanced. */
  emlrtExitParallelRegion(ctx, omp_in_parallel() != 0);
  if (topLevel && spec.pollBreak &&
      (broke.load(std::memory_order_relaxed) || support_breakRequested())) {
    emlrtBreakCheckR2012b(ctx);
  }
}

#endif
