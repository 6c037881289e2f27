// The loop frame's cost per iteration with the break poll on and off: a body of
// a few arithmetic operations per iteration, so that the frame's own work (the
// static or balancing schedule, the poll, the per-iteration catch site) is what
// is measured. Not a test: nothing is checked here.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

#include "loopframe.h"

namespace {

emlrtCTX rootContext()
{
  static emlrtCTX root = [] {
    static emlrtContextInfo info = {true, false, 131466U, nullptr, "bench", nullptr, false,
                                    {1U, 2U, 3U, 4U}, nullptr};
    emlrtCTX r = nullptr;
    emlrtCreateRootTLS(&r, &info, [](emlrtLockeeFunction fn, emlrtConstCTX a, void *b) { fn(a, b); },
                       omp_get_num_procs());
    emlrtEnterRtStackR2012b(r);
    return r;
  }();
  return root;
}

// Args: threads (0: all), dynamic schedule, poll.
void frame(benchmark::State &state)
{
  const int32_T threads = state.range(0) > 0 ? static_cast<int32_T>(state.range(0)) : omp_get_num_procs();
  const int32_T n = 1 << 20;
  std::vector<double> out(static_cast<size_t>(n));
  support_ForkSpec spec = support_forkSpec(threads);
  spec.dynamicSchedule = state.range(1) != 0;
  spec.pollBreak = state.range(2) != 0;
  double *o = out.data();
  for (auto _ : state) {
    support_forkLoop(rootContext(), 0, n, spec, [o](emlrtCTX) {
      return [o](int32_T i) { o[i] = static_cast<double>(i) * 0.5 + 1.0; };
    });
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_iteration"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["threads"] = threads;
}

BENCHMARK(frame)
    ->ArgNames({"threads", "dynamic", "poll"})
    ->ArgsProduct({{1, 0}, {0, 1}, {0, 1}})
    ->UseRealTime()
    ->MinTime(1.0);

} // namespace
BENCHMARK_MAIN();
