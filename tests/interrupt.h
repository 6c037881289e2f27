// A module call interrupted by a break request that another thread sets after a
// delay, as a host's interrupt handler would while the call runs: the outcome,
// and how long the call went on after the request, in wall-clock time and in
// processor time of the whole process (all threads). The processor time is what
// the tests bound: on a machine shared with other work a thread may wait long
// for a core, but the work a call does after the request does not grow. And
// the checks every interrupted call must pass.
#ifndef TESTS_INTERRUPT_H
#define TESTS_INTERRUPT_H

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mexhost.h"

#if defined(__SANITIZE_ADDRESS__)
#define INTERRUPT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INTERRUPT_SANITIZED 1
#endif
#endif

// Processor time a call may use after the request, summed over its threads: a
// second, or three in the sanitizer build, whose every step (and unwind) is
// several times slower. The calls the tests interrupt use many times more when
// left alone. The wall-clock bound only guards against a call that hangs.
#ifdef INTERRUPT_SANITIZED
const double kBreakReactionSeconds = 3.0;
#else
const double kBreakReactionSeconds = 1.0;
#endif
const double kBreakWallSeconds = 10.0;

inline double processSeconds()
{
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct InterruptedCall {
  mexhost_Result result;
  bool requestedDuringCall = false; // false: the call ended before the delay
  double secondsAfterRequest = 0.0;
  double cpuSecondsAfterRequest = 0.0;
  bool pendingAfterCall = false;     // the request was still set when it returned
};

// What every interrupted call must show: the request came while it ran, and it
// ended with the host's break identifier within the bounds above, the break
// error consuming the request.
inline ::testing::AssertionResult stoppedByBreak(const InterruptedCall &c)
{
  if (!c.requestedDuringCall) {
    return ::testing::AssertionFailure() << "the call ended before the request";
  }
  if (c.result.ok || c.result.id != "EMLRT:runTime:UserBreak") {
    return ::testing::AssertionFailure()
           << "the call ended with \"" << c.result.id << "\": " << c.result.message;
  }
  if (!(c.cpuSecondsAfterRequest < kBreakReactionSeconds)) {
    return ::testing::AssertionFailure() << "the call ran on for " << c.cpuSecondsAfterRequest
                                         << " s of processor time after the request";
  }
  if (!(c.secondsAfterRequest < kBreakWallSeconds)) {
    return ::testing::AssertionFailure()
           << "the call ran on for " << c.secondsAfterRequest << " s after the request";
  }
  if (c.pendingAfterCall) {
    return ::testing::AssertionFailure() << "the break error left the request pending";
  }
  return ::testing::AssertionSuccess();
}

inline InterruptedCall callInterrupted(mexhost_Module *m, int nlhs,
                                       const std::vector<const mxArray *> &inputs,
                                       double delaySeconds)
{
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> returned(false);
  std::atomic<bool> requested(false);
  Clock::time_point requestAt;
  double cpuAtRequest = 0.0;
  std::thread interrupter([&] {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(delaySeconds));
    while (Clock::now() < until) {
      if (returned.load()) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    requestAt = Clock::now();
    cpuAtRequest = processSeconds();
    requested.store(true);
    mexhost_setBreak(true);
  });
  InterruptedCall c;
  c.result = mexhost_call(m, nlhs, inputs);
  const Clock::time_point end = Clock::now();
  const double cpuEnd = processSeconds();
  returned.store(true);
  interrupter.join();
  c.requestedDuringCall = requested.load();
  if (c.requestedDuringCall) {
    c.secondsAfterRequest = std::chrono::duration<double>(end - requestAt).count();
    c.cpuSecondsAfterRequest = cpuEnd - cpuAtRequest;
  }
  c.pendingAfterCall = mexhost_breakPending();
  mexhost_setBreak(false);
  for (mxArray *o : c.result.outputs) {
    if (o != nullptr) {
      mxDestroyArray(o);
    }
  }
  c.result.outputs.clear();
  return c;
}

#endif
