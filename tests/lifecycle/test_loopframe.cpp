// Break requests and foreign errors in the loop frame: every thread stops taking
// iterations once the break request is set, the calling thread raises the break
// error after the join (once, at the outermost fork), the first-call set-ups run
// whole regardless, a thread that stopped reports it to its end-of-thread hook,
// and a std::bad_alloc in an iteration is the host's out-of-memory error.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "breakpoll.h"
#include "loopframe.h"
#include "raised.h"

namespace {

// A root context and a break byte of the test's own, in place of the host's.
struct Frame {
  emlrtCTX root = nullptr;
  emlrtContextInfo info = {true, false, 131466U, nullptr, "probe", nullptr, false,
                           {1U, 2U, 3U, 4U}, nullptr};
  boolean_T *saved = emlrtBreakCheckR2012bFlagVar;
  volatile uint8_T request = 0;
  static void locker(emlrtLockeeFunction fn, emlrtConstCTX a, void *b) { fn(a, b); }
  Frame()
  {
    emlrtCreateRootTLS(&root, &info, locker, omp_get_num_procs());
    emlrtEnterRtStackR2012b(root);
    emlrtBreakCheckR2012bFlagVar = const_cast<boolean_T *>(reinterpret_cast<volatile boolean_T *>(&request));
  }
  ~Frame()
  {
    emlrtBreakCheckR2012bFlagVar = saved;
    emlrtClearPendingError();
    emlrtLeaveRtStackR2012b(root);
    emlrtDestroyRootTLS(&root);
  }
};

struct Counting {
  std::atomic<int> *ran;
  std::atomic<int> *stoppedThreads;
  volatile uint8_T *request;
  int requestAt;
  std::atomic<int> *startedAfterRequest = nullptr;
  void operator()(int32_T i)
  {
    ran->fetch_add(1);
    if (startedAfterRequest != nullptr && *request != 0U) {
      startedAfterRequest->fetch_add(1);
    }
    if (i == requestAt) {
      *request = 1;
    }
  }
  void done(bool failed)
  {
    if (failed) {
      stoppedThreads->fetch_add(1);
    }
  }
};

} // namespace

TEST(LoopBreak, request_stops_both_schedules_and_the_caller_raises)
{
  const int n = 20000;
  for (bool dynamic : {false, true}) {
    Frame f;
    std::atomic<int> ran(0), stopped(0), late(0);
    support_ForkSpec spec = support_forkSpec(4);
    spec.dynamicSchedule = dynamic;
    std::string id = raisedBy([&] {
      support_forkLoop(f.root, 0, n, spec, [&](emlrtCTX) {
        return Counting{&ran, &stopped, &f.request, 100, &late};
      });
    });
    EXPECT_EQ(id, "EMLRT:runTime:UserBreak") << (dynamic ? "dynamic" : "static");
    /* A thread may start one iteration between its last look at the byte and
     * the request; none starts a second one. */
    EXPECT_LE(late.load(), 4) << (dynamic ? "dynamic" : "static");
    EXPECT_LT(ran.load(), n) << (dynamic ? "dynamic" : "static");
    EXPECT_GE(stopped.load(), 1);
  }
}

TEST(LoopBreak, request_set_before_the_fork_runs_no_iteration)
{
  Frame f;
  f.request = 1;
  std::atomic<int> ran(0), stopped(0);
  std::string id = raisedBy([&] {
    support_forkLoop(f.root, 0, 64, support_forkSpec(4), [&](emlrtCTX) {
      return Counting{&ran, &stopped, &f.request, -1};
    });
  });
  EXPECT_EQ(id, "EMLRT:runTime:UserBreak");
  EXPECT_EQ(ran.load(), 0);
}

TEST(LoopBreak, loop_that_does_not_poll_runs_whole_and_does_not_raise)
{
  Frame f;
  f.request = 1;
  std::atomic<int> ran(0), stopped(0);
  support_ForkSpec spec = support_forkSpec(4);
  spec.pollBreak = false;
  std::string id = raisedBy([&] {
    support_forkLoop(f.root, 0, 64, spec, [&](emlrtCTX) {
      return Counting{&ran, &stopped, &f.request, -1};
    });
  });
  EXPECT_EQ(id, "");
  EXPECT_EQ(ran.load(), 64);
  EXPECT_EQ(stopped.load(), 0);
}

TEST(LoopBreak, nested_fork_stops_and_only_the_outermost_raises)
{
  Frame f;
  std::atomic<int> inner(0), innerStopped(0), outerRan(0), innerRaised(0);
  std::string id = raisedBy([&] {
    support_forkLoop(f.root, 0, 64, support_forkSpec(4), [&](emlrtCTX tctx) {
      return [&, tctx](int32_T i) {
        outerRan.fetch_add(1);
        try {
          support_forkLoop(tctx, 0, 50, support_forkSpec(2), [&](emlrtCTX) {
            return Counting{&inner, &innerStopped, &f.request, i == 3 ? 10 : -1};
          });
        } catch (const emlrtRunTimeUnwind &) {
          innerRaised.fetch_add(1);
          throw;
        }
      };
    });
  });
  EXPECT_EQ(id, "EMLRT:runTime:UserBreak");
  EXPECT_EQ(innerRaised.load(), 0) << "a nested fork leaves the raise to the outermost";
  EXPECT_LT(outerRan.load(), 64);
}

TEST(LoopBreak, serial_poll_raises_only_when_requested)
{
  Frame f;
  emlrtStack st = {nullptr, f.root, nullptr};
  EXPECT_EQ(raisedBy([&] { support_pollBreak(&st); }), "");
  f.request = 1;
  EXPECT_EQ(raisedBy([&] { support_pollBreak(&st); }), "EMLRT:runTime:UserBreak");
}

TEST(LoopErrors, bad_alloc_in_an_iteration_is_the_hosts_out_of_memory_error)
{
  /* An exception from an allocation of the iteration's own (a container, the
   * host's allocator) ends the loop like a host error, named as what it is. */
  Frame f;
  std::atomic<int> ran(0);
  std::string id = raisedBy([&] {
    support_forkLoop(f.root, 0, 64, support_forkSpec(4), [&](emlrtCTX) {
      return [&](int32_T i) {
        ran.fetch_add(1);
        if (i == 7) {
          throw std::bad_alloc();
        }
      };
    });
  });
  EXPECT_EQ(id, "MATLAB:nomem");
  EXPECT_GT(ran.load(), 7);
}

namespace {

/* A staged worker that records who prepared and who finished each iteration.
 * prepare keeps (iteration, the thread's count of preparations so far) in its
 * slot; finish checks that the owner's slot holds the iteration it is given. */
struct StagedRecord {
  int n;
  std::atomic<int> team{0}; /* the team the host granted */
  std::vector<int> preparedBy, order, finishedBy, finishes, misplaced;
  explicit StagedRecord(int n_)
      : n(n_), preparedBy(n_, -1), order(n_, -1), finishedBy(n_, -1), finishes(n_, 0),
        misplaced(n_, 0)
  {
  }
};

struct Staged {
  StagedRecord *rec;
  int thread = omp_get_thread_num();
  int prepared = 0;
  int slotIteration[64] = {};
  int slowThread = -1; /* its finishes take a millisecond */
  int failPrepareAt = -1, failFinishAt = -1, breakAt = -1;
  volatile uint8_T *request = nullptr;

  void operator()(int32_T i)
  {
    prepare(i, 0);
    finish(*this, 0, i);
  }
  void prepare(int32_T i, int32_T slot)
  {
    if (i == failPrepareAt) {
      throw std::bad_alloc();
    }
    slotIteration[slot] = i;
    rec->preparedBy[i] = thread;
    rec->order[i] = prepared++;
  }
  void finish(const Staged &owner, int32_T slot, int32_T i)
  {
    if (i == failFinishAt) {
      throw std::bad_alloc();
    }
    if (owner.slotIteration[slot] != i) {
      rec->misplaced[i] = 1;
    }
    if (thread == slowThread) {
      usleep(1000);
    }
    if (i == breakAt) {
      *request = 1;
    }
    rec->finishedBy[i] = thread;
    __atomic_add_fetch(&rec->finishes[i], 1, __ATOMIC_RELAXED);
  }
};


/* Runs the n iterations in the staged schedule on up to `threads` threads, each
 * worker set up by `configure`; the identifier of the error the loop raised. */
template <class Configure>
std::string runStaged(Frame &f, StagedRecord &rec, int threads, int chunk, Configure configure)
{
  support_ForkSpec spec = support_forkSpec(threads);
  spec.stagedChunk = chunk;
  return raisedBy([&] {
    support_forkLoop(f.root, 0, rec.n, spec, [&](emlrtCTX) {
      rec.team.store(omp_get_num_threads());
      Staged w;
      w.rec = &rec;
      configure(w);
      return w;
    });
  });
}

} // namespace

TEST(StagedLoop, every_iteration_is_prepared_by_its_static_owner_in_block_order_and_finished_once)
{
  struct Case {
    int n, threads, chunk;
  };
  for (Case c : {Case{2, 4, 3}, Case{5, 4, 3}, Case{64, 8, 8}, Case{1000, 3, 7}, Case{97, 5, 1},
                 Case{300, 4, 64}}) {
    Frame f;
    StagedRecord rec(c.n);
    ASSERT_EQ(runStaged(f, rec, c.threads, c.chunk, [](Staged &) {}), "") << c.n;
    const int T = rec.team.load();
    for (int k = 0; k < T; k++) {
      support_Block b = support_staticBlock(c.n, T, k);
      for (int j = 0; j < b.count; j++) {
        const int i = b.first + j;
        EXPECT_EQ(rec.preparedBy[i], k) << "n " << c.n << " iteration " << i;
        EXPECT_EQ(rec.order[i], j) << "n " << c.n << " iteration " << i;
        EXPECT_EQ(rec.finishes[i], 1) << "n " << c.n << " iteration " << i;
        EXPECT_EQ(rec.misplaced[i], 0) << "n " << c.n << " iteration " << i;
      }
    }
  }
}

TEST(StagedLoop, a_slow_thread_hands_its_prepared_iterations_to_the_others)
{
  Frame f;
  const int n = 64;
  StagedRecord rec(n);
  ASSERT_EQ(runStaged(f, rec, 4, 16, [](Staged &w) { w.slowThread = 1; }), "");
  if (rec.team.load() < 2) {
    GTEST_SKIP() << "one processor: the loop runs on one thread";
  }
  int slowOwnFinished = 0, finishedByOthers = 0;
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(rec.finishes[i], 1) << i;
    if (rec.preparedBy[i] == 1) {
      (rec.finishedBy[i] == 1 ? slowOwnFinished : finishedByOthers)++;
    }
  }
  /* The slow thread's 16 iterations take 16 ms on it alone; the other three
   * finish theirs in microseconds and then take its share. */
  EXPECT_GT(finishedByOthers, 8) << "the slow thread finished " << slowOwnFinished;
}

TEST(StagedLoop, an_error_in_either_part_is_raised_after_the_loop_and_no_thread_waits_forever)
{
  for (int part = 0; part < 2; part++) {
    for (int at : {0, 5, 63, 150}) {
      Frame f;
      const int n = 200;
      StagedRecord rec(n);
      std::string id = runStaged(f, rec, 4, 6, [&](Staged &w) {
        (part == 0 ? w.failPrepareAt : w.failFinishAt) = at;
      });
      EXPECT_EQ(id, "MATLAB:nomem") << (part == 0 ? "prepare " : "finish ") << at;
      for (int i = 0; i < n; i++) {
        EXPECT_LE(rec.finishes[i], 1) << i;
      }
      /* The other threads' blocks run to the end. (A failed finish stops the
       * thread that ran it, which may be any.) */
      const int T = rec.team.load();
      if (part == 0 && T > 1 && at < support_staticBlock(n, T, T - 1).first) {
        EXPECT_EQ(rec.finishes[n - 1], 1) << (part == 0 ? "prepare " : "finish ") << at;
      }
    }
  }
}

TEST(StagedLoop, break_request_stops_every_thread_within_its_round)
{
  Frame f;
  const int n = 20000;
  StagedRecord rec(n);
  std::string id = runStaged(f, rec, 4, 8, [&](Staged &w) {
    w.breakAt = 100;
    w.request = &f.request;
  });
  EXPECT_EQ(id, "EMLRT:runTime:UserBreak");
  int finished = 0;
  for (int i = 0; i < n; i++) {
    finished += rec.finishes[i];
  }
  /* Iteration 100 is in the round of thread 0's first 104 iterations: at most
   * the four threads' prepared slots of the next round are finished after it. */
  EXPECT_LT(finished, 4 * 8 * 15);
}
