// Cost of one dljpot evaluation (gradient and nearest-atom distance) per atom, for
// the single-site and the three-site gas model, on one thread, for each vector
// width of the kernel; the floor of the divisions and square roots alone; one
// whole trajectory of gsangGasRot. Run: bench_spintrace_kernels [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <math.h>

#include <vector>

#include "gsang.h"
#include "potential.h"
#include "processor.h"
#include "random.h"

namespace {

/* A compact ion of n atoms with partial charges, in a ball of radius ~ n^(1/3) A. */
struct Ion {
  std::vector<double> fx, fy, fz, q, ro6, ro12, dro6, dro12, ck;
  explicit Ion(int n)
  {
    uint32_T st[SUPPORT_MT_WORDS];
    support_mtSeed(st, 42U);
    const double radius = 1.5e-10 * cbrt(static_cast<double>(n));
    for (int k = 0; k < n; k++) {
      fx.push_back((2.0 * genrandu(st) - 1.0) * radius);
      fy.push_back((2.0 * genrandu(st) - 1.0) * radius);
      fz.push_back((2.0 * genrandu(st) - 1.0) * radius);
      q.push_back(genrandu(st) - 0.5);
      const double s6 = pow(3e-10, 6.0);
      ro6.push_back(4e-21 * s6);
      ro12.push_back(4e-21 * s6 * s6);
      dro6.push_back(6.0 * ro6.back());
      dro12.push_back(12.0 * ro12.back());
      ck.push_back(1e-31 * q.back());
    }
  }
};

void BM_dljpot(benchmark::State &state, double model)
{
  const int n = static_cast<int>(state.range(0));
  const int lanes = spintrace_potentialLanes();
  if (state.range(1) != 0 && !spintrace_setPotentialLanes(static_cast<int32_T>(state.range(1)))) {
    state.SkipWithError("vector width not supported by this processor");
    return;
  }
  const Ion ion(n);
  double x = 6e-10, g[3], dmin;
  for (auto _ : state) {
    dljpot(x, 2e-10, -1e-10, ion.fx.data(), ion.fy.data(), ion.fz.data(), 1e-58, n,
           ion.q.data(), ion.ro6.data(), ion.ro12.data(), ion.dro6.data(), ion.dro12.data(),
           model, ion.ck.data(), 1e-31, 2e-31, g, &dmin);
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(dmin);
    x += 1e-15; /* a new point each time, as along a trajectory */
  }
  spintrace_setPotentialLanes(lanes);
  /* Shown as seconds per atom (an inverted rate). */
  state.counters["per_atom"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_dljpot_single_site(benchmark::State &state) { BM_dljpot(state, 0.0); }
void BM_dljpot_three_site(benchmark::State &state) { BM_dljpot(state, 1.0); }

void BM_gsangGasRot(benchmark::State &state)
{
  const int n = static_cast<int>(state.range(0));
  const double model = static_cast<double>(state.range(1));
  const Ion ion(n);
  for (auto _ : state) {
    const double a = gsangGasRot(nullptr, 300.0, 500.0, 0.0, -500.0, 0.0, 2e-10, 2e-9, 0.0,
                                 4e-26, ion.fx.data(), ion.fy.data(), ion.fz.data(), 1e-58, n,
                                 ion.q.data(), ion.ro6.data(), ion.ro12.data(), ion.dro6.data(),
                                 ion.dro12.data(), 1e-14, 1e-17, 10.0, model, ion.ck.data(),
                                 1e-31, 2e-31);
    benchmark::DoNotOptimize(a);
  }
}

/* The floor set by the divider: per eight atoms, the packed divisions and square
 * roots that the AVX-512 gradient cannot do without (single site: 4 and 1;
 * three-site: 51 and 7), on independent registers so that only their
 * throughput counts. Shown per atom, to compare with the kernel's figure. */
template <int kDiv, int kSqrt>
__attribute__((target("avx512f"), noinline)) double dividerFloor(int64_t blocks, double divisor)
{
  __m512d a[24];
  for (int i = 0; i < 24; i++) {
    a[i] = _mm512_set1_pd(1.0 + i * divisor);
  }
  const __m512d d = _mm512_set1_pd(divisor);
  for (int64_t k = 0; k < blocks; k++) {
#pragma GCC unroll 64
    for (int j = 0; j < kDiv; j++) {
      a[j % 24] = _mm512_div_pd(a[j % 24], d);
    }
#pragma GCC unroll 8
    for (int j = 0; j < kSqrt; j++) {
      a[(kDiv + j) % 24] =
          _mm512_mask_sqrt_pd(a[(kDiv + j) % 24], 0xff, a[(kDiv + j) % 24]);
    }
  }
  double s = 0;
  for (int i = 0; i < 24; i++) {
    s += _mm512_cvtsd_f64(a[i]);
  }
  return s;
}

template <int kDiv, int kSqrt>
void BM_divider_floor(benchmark::State &state)
{
  if (!support_processorHas(8)) {
    state.SkipWithError("no AVX-512F on this processor");
    return;
  }
  int64_t blocks = 70 / 8 + 1;
  double divisor = 1.0000001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(blocks); /* not known to the compiler */
    benchmark::DoNotOptimize(divisor);
    benchmark::DoNotOptimize(dividerFloor<kDiv, kSqrt>(blocks, divisor));
  }
  state.counters["per_atom"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * blocks * 8,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_divider_floor_single_site(benchmark::State &state) { BM_divider_floor<4, 1>(state); }
void BM_divider_floor_three_site(benchmark::State &state) { BM_divider_floor<51, 7>(state); }

} // namespace

/* Atoms, vector width (0: the one chosen at load time, else 2, 4 or 8 doubles). */
BENCHMARK(BM_dljpot_single_site)->ArgsProduct({{1, 70, 1000}, {0, 2, 4, 8}});
BENCHMARK(BM_dljpot_three_site)->ArgsProduct({{1, 70, 1000}, {0, 2, 4, 8}});
BENCHMARK(BM_divider_floor_single_site);
BENCHMARK(BM_divider_floor_three_site);
BENCHMARK(BM_gsangGasRot)->Args({70, 0})->Args({70, 1})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
