// shadowcast for a 10000-atom ion (a globule of radius 29 angstrom, radii 1.0 to
// 1.9 angstrom, gas radius 1.0):
//  - HitTest: point-atom tests per second of the hit-test kernel on one thread
//    (the tests actually made, early exit included, are counted outside the
//    timed loop);
//  - CallThreads/threads/nRot: wall time of a whole module call with 25600
//    points in all (64 orientations of 400 points, or 256 of 100), on 1 and on 8
//    threads; the parallel efficiency is t1 / (8 t8) (with repetitions, the
//    fastest repetition as well as the mean and median);
//  - PeakMemory: growth of the process's peak resident set over one call with
//    1e4 orientations (run it alone: --benchmark_filter=PeakMemory).
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "area.h"
#include "mexhost.h"
#include "quaternion.h"
#include "random.h"

namespace {

const int kAtoms = 10000;
const double kRadGas = 1.0;

struct Ion {
  std::vector<double> x, y, z, rad; // metres, angstrom
};

const Ion &ion()
{
  static Ion ion;
  if (ion.x.empty()) {
    uint64_t s = 0x9E3779B97F4A7C15ULL;
    auto next = [&s]() {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    };
    while (static_cast<int>(ion.x.size()) < kAtoms) {
      double a = 2 * next() - 1, b = 2 * next() - 1, c = 2 * next() - 1;
      if (a * a + b * b + c * c > 1) {
        continue;
      }
      ion.x.push_back(a * 29e-10);
      ion.y.push_back(b * 29e-10);
      ion.z.push_back(c * 29e-10);
      ion.rad.push_back(1.0 + 0.9 * next());
    }
  }
  return ion;
}

long residentKiB(const char *field)
{
  FILE *f = fopen("/proc/self/status", "r");
  long v = -1;
  char line[256];
  size_t n = strlen(field);
  while (f != nullptr && fgets(line, sizeof line, f) != nullptr) {
    if (strncmp(line, field, n) == 0) {
      v = atol(line + n + 1);
    }
  }
  if (f != nullptr) {
    fclose(f);
  }
  return v;
}

void HitTest(benchmark::State &state)
{
  const Ion &I = ion();
  const int np = 2000;
  std::vector<double> ax(kAtoms), ay(kAtoms), totRad(kAtoms), px(np), py(np);
  const double q[4] = {0.3, -0.5, 0.6, 0.2};
  std::vector<double> x(I.x), y(I.y), z(I.z);
  for (int k = 0; k < kAtoms; k++) {
    x[k] *= 1e10;
    y[k] *= 1e10;
    z[k] *= 1e10;
    totRad[k] = I.rad[k] + kRadGas;
  }
  quaternionBase_rotatepoint(nullptr, q, x.data(), y.data(), z.data(), kAtoms, ax.data(),
                             ay.data(), nullptr);
  double box[4];
  shadowcast_sampleBox(ax.data(), ay.data(), I.rad.data(), kRadGas, kAtoms, box);
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, 1U);
  for (int j = 0; j < np; j++) {
    px[j] = genrandu(st) * (box[1] - box[0]) + box[0];
  }
  for (int j = 0; j < np; j++) {
    py[j] = genrandu(st) * (box[3] - box[2]) + box[2];
  }
  // Tests made per pass: per point, atoms up to and including the first hit.
  double tests = 0;
  for (int j = 0; j < np; j++) {
    int k = 0;
    for (; k < kAtoms; k++) {
      double t = totRad[k];
      if (px[j] > ax[k] - t && ax[k] + t > px[j] && py[j] > ay[k] - t && t + ay[k] > py[j] &&
          t >= sqrt((py[j] - ay[k]) * (py[j] - ay[k]) + (px[j] - ax[k]) * (px[j] - ax[k]))) {
        break;
      }
    }
    tests += k < kAtoms ? k + 1 : kAtoms;
  }
  std::vector<int8_T> inOut(np);
  const volatile uint8_T noBreak = 0;
  int32_T hits = 0;
  for (auto _ : state) {
    memset(inOut.data(), 0, inOut.size());
    hits = shadowcast_countHits(px.data(), py.data(), np, ax.data(), ay.data(), totRad.data(),
                                kAtoms, inOut.data(), &noBreak);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["tests_per_s"] =
      benchmark::Counter(tests * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["tests_per_point"] = tests / np;
  state.counters["hit_fraction"] = static_cast<double>(hits) / np;
}
BENCHMARK(HitTest)->Unit(benchmark::kMillisecond);

// Rotation of the 10000 atoms by one quaternion (x and y, as the loop needs
// them): the point-by-point loop (lanes 1) and the packed forms of 2, 4 and 8
// lanes this processor has.
void Rotate(benchmark::State &state)
{
  const Ion &I = ion();
  const int lanes = static_cast<int>(state.range(0));
  shadowcast_RotateKernel kernel =
      lanes == 1 ? &shadowcast_rotatePlain : shadowcast_rotateKernelOfWidth(lanes);
  if (kernel == nullptr) {
    state.SkipWithError("this processor lacks the width");
    return;
  }
  std::vector<double> x(kAtoms), y(kAtoms), z(kAtoms), rx(kAtoms), ry(kAtoms);
  for (int k = 0; k < kAtoms; k++) {
    x[k] = I.x[k] * 1e10;
    y[k] = I.y[k] * 1e10;
    z[k] = I.z[k] * 1e10;
  }
  double q[4] = {0.3, -0.5, 0.7, 0.2};
  quaternionBase_normalize(nullptr, q);
  for (auto _ : state) {
    kernel(q, x.data(), y.data(), z.data(), kAtoms, rx.data(), ry.data(), nullptr);
    benchmark::DoNotOptimize(rx.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_atom"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAtoms,
                                                  benchmark::Counter::kIsRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(Rotate)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

struct Call {
  mexhost_Module *m;
  std::vector<mxArray *> in;
  Call(double randPoints, double nRot, double threads)
  {
    m = mexhost_load(MEX_DIR "/shadowcast_mex.mex");
    const Ion &I = ion();
    auto row = [](const std::vector<double> &v) {
      return mexhost_matrix(1, static_cast<mwSize>(v.size()), v.data());
    };
    in = {row(I.x),
          row(I.y),
          row(I.z),
          mexhost_scalar(kRadGas),
          mexhost_scalar(randPoints),
          mexhost_scalar(nRot),
          row(I.rad),
          mexhost_scalar(kAtoms),
          mexhost_scalar(1),
          mexhost_scalar(threads)};
  }
  double run()
  {
    mexhost_Result r = mexhost_call(m, 1, std::vector<const mxArray *>(in.begin(), in.end()));
    double v = r.ok ? mexhost_values(r.outputs[0])[0] : NAN;
    for (mxArray *o : r.outputs) {
      mxDestroyArray(o);
    }
    return v;
  }
  ~Call()
  {
    for (mxArray *a : in) {
      mxDestroyArray(a);
    }
    mexhost_unload(m);
  }
};


void CallThreads(benchmark::State &state)
{
  const int threads = static_cast<int>(state.range(0));
  const double nRot = static_cast<double>(state.range(1));
  Call c(25600 / nRot, nRot, threads);
  c.run(); // first call: the set-ups of a fresh load
  double area = 0;
  for (auto _ : state) {
    area = c.run();
  }
  state.counters["area_A2"] = area;
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
// With --benchmark_repetitions the fastest repetition is reported too: on a
// machine shared with other work the wall time of a team of threads is set by
// the thread that waits longest for a core, and the fastest repetition comes
// closest to the call's own cost.
BENCHMARK(CallThreads)->Args({1, 64})->Args({2, 64})->Args({4, 64})->Args({8, 64})->Args({1, 256})->Args({8, 256})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)
    ->ComputeStatistics("min", [](const std::vector<double> &v) {
      return *std::min_element(v.begin(), v.end());
    });

void PeakMemory(benchmark::State &state)
{
  Call c(20, 10000, 8);
  for (auto _ : state) {
    long before = residentKiB("VmRSS:");
    long peakBefore = residentKiB("VmHWM:");
    double area = c.run();
    long peakAfter = residentKiB("VmHWM:");
    state.counters["area_A2"] = area;
    state.counters["rss_before_MiB"] = before / 1024.0;
    state.counters["peak_growth_MiB"] = (peakAfter - (peakBefore > before ? peakBefore : before)) / 1024.0;
    state.counters["peak_over_rss_MiB"] = (peakAfter - before) / 1024.0;
  }
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
