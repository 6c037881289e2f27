// Throughput of the whole orbitsweep engine for a 1000-atom ion with partial
// charges on every atom, in nitrogen: trajectories per second with one thread and
// with all threads, under the static and the balancing schedule. The parallel
// efficiency is rate(all) / (threads * rate(1)). Peak memory: run under
// /usr/bin/time -v. Not a test: nothing is checked here.
#include <benchmark/benchmark.h>
#include <math.h>
#include <omp.h>

#include <vector>

#include "arrays.h"
#include "engine.h"
#include "random.h"

namespace {

const double kB = 1.380649e-23, amu = 1.66053906660e-27, qe = 1.602176634e-19;

// A globular ion: 1000 atoms uniformly in a ball of radius 13.5 Å (about 10 Å^3
// per atom), radius 1.7 Å each, partial charges of +-0.3 shifted to sum to +1,
// carbon-like Lennard-Jones coefficients against nitrogen.
struct Ion {
  int N = 1000;
  std::vector<double> atoms, eps, sig6, sig12;
  Ion()
  {
    uint32_T st[SUPPORT_MT_WORDS];
    support_mtSeed(st, 2024U);
    atoms.assign(static_cast<size_t>(5 * N), 0.0);
    double qsum = 0.0;
    for (int i = 0; i < N; i++) {
      double p[3];
      do {
        for (double &x : p) {
          x = (2.0 * genrandu(st) - 1.0) * 13.5;
        }
      } while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 13.5 * 13.5);
      for (int j = 0; j < 3; j++) {
        atoms[static_cast<size_t>(i + N * j)] = p[j];
      }
      atoms[static_cast<size_t>(i + 3 * N)] = 1.7;
      double q = genrandu(st) < 0.5 ? -0.3 : 0.3;
      atoms[static_cast<size_t>(i + 4 * N)] = q;
      qsum += q;
    }
    for (int i = 0; i < N; i++) {
      atoms[static_cast<size_t>(i + 4 * N)] += (1.0 - qsum) / N;
    }
    const double s = 3.4e-10;
    eps.assign(static_cast<size_t>(N), 0.5e-21);
    sig6.assign(static_cast<size_t>(N), pow(s, 6.0));
    sig12.assign(static_cast<size_t>(N), pow(s, 12.0));
  }
};

struct Harness {
  emlrtCTX root = nullptr;
  emlrtContextInfo info = {true, false, 131466U, nullptr, "orbitsweep", nullptr, false,
                           {1U, 2U, 3U, 4U}, nullptr};
  omp_nest_lock_t lock;
  static void locker(emlrtLockeeFunction fn, emlrtConstCTX a, void *b) { fn(a, b); }
  Harness()
  {
    emlrtCreateRootTLS(&root, &info, locker, omp_get_num_procs());
    emlrtEnterRtStackR2012b(root);
    getThreadID_init(root);
    c_eml_rand_mt19937ar_stateful_i(root);
    omp_init_nest_lock(&lock);
  }
};

Harness &harness()
{
  static Harness h;
  return h;
}

const Ion &ion()
{
  static Ion i;
  return i;
}

emxArray_real_T borrow(const std::vector<double> &v, int32_T *size, int32_T nd)
{
  emxArray_real_T x;
  x.data = const_cast<double *>(v.data());
  x.size = size;
  x.allocatedSize = static_cast<int32_T>(v.size());
  x.numDimensions = nd;
  x.canFreeData = false;
  return x;
}

// One orientation of N_total trajectories through the box faces (the ion's
// charges make the field search run).
void run(benchmark::State &state)
{
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  const bool dynamic = state.range(1) != 0;
  const double N_total = static_cast<double>(state.range(2));
  Harness &h = harness();
  const Ion &I = ion();
  omp_set_num_threads(threads);
  int32_T dSize[2] = {I.N, 5}, vSize[1] = {I.N};
  emxArray_real_T D = borrow(I.atoms, dSize, 2);
  emxArray_real_T E = borrow(I.eps, vSize, 1);
  emxArray_real_T S = borrow(I.sig6, vSize, 1);
  emxArray_real_T T = borrow(I.sig12, vSize, 1);
  const double m = 28.0134 * amu, Temp = 300.0;
  const double F = 2.0 * 1.71e-30 * 2.307077552e-28 / m;
  const double vct = sqrt(2.0 * kB * Temp / m);
  orbitsweep_Inputs in = {1.0,  50.0, 0, 0, 0, 0, 1.0, qe, 1000.0 * amu, kB, Temp, N_total,
                          101325.0 / (kB * Temp), m * F / (4.0 * kB * Temp), 1.0, F, 0, m, vct,
                          0, 0, &D, (double)I.N, 1.0, vct, &E, &S, &T, 5.0, 1.0, 0.0};
  orbitsweep_RunOptions opts = {&h.lock, dynamic};
  double trajectories = 0.0, steps = 0.0;
  for (auto _ : state) {
    emxArray_real_T *out16 = nullptr;
    support_emxInit_real_T(h.root, &out16, 2, false);
    orbitsweep_Outputs out;
    out.out16 = out16;
    orbitsweep_Diagnostics diag;
    orbitsweep_engine(h.root, &in, &out, &opts, &diag);
    support_emxFree_real_T(&out16);
    trajectories += diag.trajectoriesRun;
    steps += diag.stepsTaken;
    benchmark::DoNotOptimize(out.out[7]);
  }
  state.counters["threads"] = threads;
  state.counters["trajectories_per_s"] = benchmark::Counter(trajectories, benchmark::Counter::kIsRate);
  state.counters["steps_per_trajectory"] = steps / trajectories;
  state.counters["atom_steps_per_s"] =
      benchmark::Counter(steps * I.N, benchmark::Counter::kIsRate);
}

} // namespace

// Arguments: threads (0 = all processors), balancing schedule, N_total.
BENCHMARK(run)
    ->ArgNames({"threads", "dynamic", "N_total"})
    ->Args({1, 0, 60})
    ->Args({1, 1, 60})
    ->Args({8, 0, 480})
    ->Args({8, 1, 480})
    ->Args({0, 0, 900})
    ->Args({0, 1, 900})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
