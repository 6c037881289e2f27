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
