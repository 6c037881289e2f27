/* The frame around every parallel loop: region bookkeeping with the host, the
 * stream switch, the thread count, the fork, the schedules (contiguous static
 * blocks, iterations on demand, or static blocks prepared by their owners and
 * finished by any thread), per-thread contexts and error capture (a failing
 * thread skips the rest of its block, the others finish theirs, the host
 * re-raises the error after the join), break
 * requests (every thread reads the host's byte before each iteration and stops;
 * the calling thread raises after the join), and the end-of-thread hook where a
 * loop adds its private count under the nest lock. Used by the first-call
 * set-ups and the engines' loops. */
#ifndef SUPPORT_LOOPFRAME_H
#define SUPPORT_LOOPFRAME_H

#include <omp.h>
#include <stdint.h>
#include <stdlib.h>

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
  int32_T stagedChunk;     /* > 0: the staged schedule, this many iterations of
                              each thread's block per round (see below) */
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
  s.stagedChunk = 0;
  return s;
}

extern "C" void c_eml_rand_mt19937ar_stateful_s(boolean_T loop);
/* Called in a catch handler: records the exception being handled, which is not a
 * host error, as the host error it stands for (std::bad_alloc as the host's
 * out-of-memory error) and returns. */
void support_recordForeignError(emlrtCTX ctx);

namespace support_detail {
template <class W, class = void>
struct has_done : std::false_type {};
template <class W>
struct has_done<W, std::void_t<decltype(std::declval<W &>().done(false))>> : std::true_type {};
template <class W, class = void>
struct has_stages : std::false_type {};
template <class W>
struct has_stages<W, std::void_t<decltype(std::declval<W &>().prepare(0, 0)),
                                 decltype(std::declval<W &>().finish(std::declval<W &>(), 0, 0))>>
    : std::true_type {};

/* One thread's lane of a staged round: the slots it has prepared so far, the
 * slots other threads have claimed, whether it will prepare no more in this
 * round, and its worker (null when it could not be made). A line of its own,
 * since every claim writes it. */
struct alignas(64) StageLane {
  std::atomic<int32_T> ready;
  std::atomic<int32_T> taken;
  std::atomic<bool> closed;
  void *worker;
};

/* What the threads of a staged loop share: the lanes of even rounds, then those
 * of odd rounds (a thread resets its lane of the next round while the current
 * one runs), and the stop decision of each parity of round. */
struct StageBoard {
  StageLane *lanes;
  std::atomic<bool> stop[2];
};
} // namespace support_detail

/* A zero-filled block of n doubles (at least one) that a loop worker owns for its
 * thread's share of the loop, freed with the worker. A failed allocation is the
 * host's out-of-memory error, raised on the worker's thread. */
class support_WorkerBlock {
public:
  support_WorkerBlock(emlrtCTX tctx, size_t n)
      : data_(static_cast<real_T *>(emlrtCallocMex(n > 0 ? n : 1, sizeof(real_T))))
  {
    if (data_ == NULL) {
      emlrtHeapAllocationErrorR2012b(NULL, tctx);
    }
  }
  ~support_WorkerBlock() { emlrtFreeMex(data_); }
  support_WorkerBlock(const support_WorkerBlock &) = delete;
  support_WorkerBlock &operator=(const support_WorkerBlock &) = delete;
  real_T *data() const { return data_; }

private:
  real_T *data_;
};

/* The staged schedule splits an iteration in two: worker.prepare(i, slot) is
 * what must run on the thread that owns iteration i under the static split
 * (its draws from the thread's own stream, in block order); it leaves its
 * result in the worker's slot. The rest, consumer.finish(owner, slot, i), any
 * thread may run, from the owner's slot. The loop runs in rounds: every thread
 * prepares the next stagedChunk iterations of its block, publishing each slot
 * as it is filled, then finishes slots, its own first, then any other thread's
 * not yet claimed, until every thread has closed its round and every slot is
 * claimed; a barrier ends the round. The outputs are those of the static
 * schedule, iteration by iteration, while a thread that runs slower than the
 * others (a processor shared with other work) no longer holds up the call. A
 * worker's slots must stay where they are for the whole round. Used for a team
 * of two or more threads whose workers have both stages; otherwise, and when
 * the shared board cannot be allocated, the loop runs the static schedule,
 * where worker(i) is prepare and finish in one. */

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
  using Worker0 = decltype(makeWorker(ctx));
  support_detail::StageBoard board;
  board.lanes = NULL;
  board.stop[0].store(false);
  board.stop[1].store(false);
  if constexpr (support_detail::has_stages<Worker0>::value) {
    if (spec.stagedChunk > 0 && !spec.dynamicSchedule && t > 1 && n > 1) {
      /* Without it the static schedule gives the same outputs. */
      board.lanes = new (std::nothrow) support_detail::StageLane[2 * (size_t)t];
      for (size_t k = 0; board.lanes != NULL && k < 2 * (size_t)t; k++) {
        board.lanes[k].ready.store(0);
        board.lanes[k].taken.store(0);
        board.lanes[k].closed.store(false);
        board.lanes[k].worker = NULL;
      }
    }
  }
  const bool staged = board.lanes != NULL;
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
      if (spec.pollBreak && support_breakSeen(breakByte)) {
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
    /* Runs the worker's construction, part of an iteration or its end; an error
     * ends this thread's share of the loop. */
    auto guarded = [&](auto &&part) {
      try {
        part();
      } catch (const emlrtRunTimeUnwind &) {
        failed = true;
      } catch (...) {
        support_recordForeignError(tctx);
        failed = true;
      }
    };
    Worker *w = NULL;
    guarded([&]() { w = new (storage) Worker(makeWorker(tctx)); });
    if constexpr (support_detail::has_stages<Worker>::value) {
      if (staged) {
        /* Every thread takes part in every round, also one whose worker could
         * not be made or that failed: the rounds end in team barriers. */
        const int32_T T = omp_get_num_threads();
        const int32_T me = omp_get_thread_num();
        const int32_T c = spec.stagedChunk;
        const support_Block own = support_staticBlock(n, T, me);
        const int32_T longest = support_staticBlock(n, T, 0).count;
        const int32_T rounds = longest / c + (longest % c != 0 ? 1 : 0);
        for (int32_T r = 0; r < rounds; r++) {
          /* The same decision on every thread: the stop of a round is written
           * only before the barrier that ends it. */
          if (r > 0 && board.stop[(r - 1) & 1].load(std::memory_order_relaxed)) {
            stopped = true;
            break;
          }
          support_detail::StageLane *lanes = board.lanes + (size_t)(r & 1) * (size_t)t;
          support_detail::StageLane &next = board.lanes[(size_t)((r + 1) & 1) * (size_t)t + me];
          next.ready.store(0, std::memory_order_relaxed);
          next.taken.store(0, std::memory_order_relaxed);
          next.closed.store(false, std::memory_order_relaxed);
          support_detail::StageLane &mine = lanes[me];
          mine.worker = w;
          const int64_T base = (int64_T)r * c;
          if (w != NULL) {
            for (int32_T j = 0; j < c && base + j < own.count && !failed; j++) {
              const int32_T i = first + own.first + (int32_T)(base + j);
              guarded([&]() { w->prepare(i, j); });
              if (!failed) {
                mine.ready.store(j + 1, std::memory_order_release);
              }
            }
          }
          mine.closed.store(true, std::memory_order_release);
          while (w != NULL && !failed) {
            if (stopRequested()) {
              stopped = true;
              board.stop[r & 1].store(true, std::memory_order_relaxed);
              break;
            }
            bool claimed = false;
            bool open = false; /* a thread still preparing */
            for (int32_T d = 0; d < T && !claimed; d++) {
              const int32_T owner = (me + d) % T;
              support_detail::StageLane &lane = lanes[owner];
              const bool closed = lane.closed.load(std::memory_order_acquire);
              const int32_T ready = lane.ready.load(std::memory_order_acquire);
              int32_T k = lane.taken.load(std::memory_order_relaxed);
              while (k < ready && !lane.taken.compare_exchange_weak(k, k + 1,
                                                                    std::memory_order_acq_rel)) {
              }
              if (k < ready) {
                claimed = true;
                Worker *ow = static_cast<Worker *>(lane.worker);
                const int32_T i =
                    first + support_staticBlock(n, T, owner).first + (int32_T)(base + k);
                guarded([&]() { w->finish(*ow, k, i); });
              } else if (!closed) {
                open = true;
              }
            }
            if (!claimed && !open) {
              break;
            }
            if (!claimed) {
#if defined(__x86_64__) || defined(__i386__)
              __builtin_ia32_pause();
#endif
            }
          }
#pragma omp barrier
        }
        if (rounds > 0 && board.stop[(rounds - 1) & 1].load(std::memory_order_relaxed)) {
          stopped = true;
        }
      }
    }
    if (w != NULL && !staged) {
      auto runIteration = [&](int32_T i) { guarded([&]() { (*w)(i); }); };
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
    }
    if (w != NULL) {
      if constexpr (support_detail::has_done<Worker>::value) {
        const bool cutShort = failed || stopped;
        guarded([&]() { w->done(cutShort); });
      }
      w->~Worker();
    }
    emlrtPopJmpBuf(tctx, &outer);
    if (spec.barrierAtEnd) {
#pragma omp barrier
    }
  }
  delete[] board.lanes;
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
