// Cost per atom per step of the three orbitsweep trajectory integrators, on one
// thread, for ions of 10, 1000 and 100000 atoms; and the two small products of
// every step (row times n x 3, n x 3 times 3-vector) through BLAS dgemm and through
// plain loops. Run: bench_orbitsweep_kernels [--benchmark_filter=...]
// (set OPENBLAS_NUM_THREADS=1 for a single-thread dgemm; BENCH_BLOCK_MODE selects the
// integrators' block passes, see BM_integrator).
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include <immintrin.h>
#include <stdlib.h>
#include <string.h>

#include "integrators.h"
#include "kernel_passes.h"
#include "processor.h"
#include "random.h"

extern "C" void dgemm_(const char *transa, const char *transb, const int *m, const int *n,
                       const int *k, const double *alpha, const double *a, const int *lda,
                       const double *b, const int *ldb, const double *beta, double *c,
                       const int *ldc);

namespace {

const double kMgas = 4.6517341e-26; /* kg */
const double kVct = 421.9;          /* m/s */
const double kForceConst = 1.7e-32;

/* A compact ion of n atoms with partial charges in a ball of about 15 A^3 per atom,
 * with the arrays every integrator takes. */
struct Ion {
  int n;
  double radius; /* m */
  std::vector<double> xyz, q, q2, ones, c6, c12, lje, scaled;
  double centreSite[3] = {0.0, 0.0, 0.0};
  double one = 1.0, netCharge = 1.0, netCharge2 = 1.0;
  double chargeFactor = 1.1189573200754354e-28 / kMgas; /* the molecule's site charge per unit mass */
  explicit Ion(int atoms) : n(atoms)
  {
    uint32_T st[SUPPORT_MT_WORDS];
    support_mtSeed(st, 7U);
    radius = 1.53e-10 * cbrt((double)n);
    xyz.assign(3 * (size_t)n, 0.0);
    const double eps = 1.34e-21, sigma = 3.4e-10;
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
      double p[3], r2;
      do {
        for (int j = 0; j < 3; j++) {
          p[j] = (2.0 * genrandu(st) - 1.0) * radius;
        }
        r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
      } while (r2 > radius * radius);
      for (int j = 0; j < 3; j++) {
        xyz[i + (size_t)j * n] = p[j];
      }
      q.push_back(0.5 * (genrandu(st) - 0.5));
      sum += q.back();
      ones.push_back(1.0);
      c6.push_back(24.0 * eps * pow(sigma, 6) / kMgas);
      c12.push_back(48.0 * eps * pow(sigma, 12) / kMgas);
      lje.push_back(c6.back() / 6.0);
    }
    /* Partial charges of either sign adding up to +1, as on a singly charged ion. */
    for (int i = 0; i < n; i++) {
      q[i] = q[i] - sum / n + 1.0 / n;
      q2.push_back(q[i] * q[i]);
      scaled.push_back(chargeFactor * q[i]);
    }
    netCharge = 1.0;
    netCharge2 = 1.0;
  }
};

enum Kind { kGeneralOneSite, kAllCharged, kThreeSite };

/* Grazing trajectories: in on the -x face of a box 10 A around the ion, 3 A above
 * its top, along +x with a small tilt, so every shot crosses the box past the atoms
 * in a few hundred steps whatever the ion's size. */
void BM_integrator(benchmark::State &state, Kind kind)
{
  /* BENCH_BLOCK_MODE=0 plain loops, 1 SSE2, 2 AVX2, 3 the widest (default). */
  if (const char *mode = getenv("BENCH_BLOCK_MODE")) {
    orbitsweep_setBlockMode((orbitsweep_BlockMode)atoi(mode));
  }
  const Ion ion((int)state.range(0));
  const double edge = ion.radius + 10e-10;
  const double box[6] = {-edge, edge, -edge, edge, -edge, edge};
  std::vector<double> buf(orbitsweep_scratchLength(ion.n, ion.n));
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  double atomSteps = 0.0;
  int shot = 0;
  for (auto _ : state) {
    double entry[3] = {-edge * 1e10, (ion.radius + 3e-10) * 1e10, 0.1 * (shot % 7)};
    double dir[3] = {0.995, -0.0998749, 0.0};
    double result[3];
    orbitsweep_TrajectoryOutcome out;
    switch (kind) {
    case kGeneralOneSite:
      mompolsimpGUIFreeLJparfor(ion.ones.data(), ion.n, 1.0, 10.0, box, kForceConst,
                                &ion.netCharge, &ion.netCharge2, 1e-14, ion.centreSite, 1.0,
                                kMgas, kVct, entry, dir, kVct, ion.c6.data(), ion.xyz.data(),
                                ion.c12.data(), &ion.one, 0.0, nullptr, 0, result, &scratch,
                                &out);
      break;
    case kAllCharged:
      mompolsimpGUIFreeLJparforpc((double)ion.n, 10.0, box, kForceConst, ion.q.data(), 1e-14,
                                  ion.xyz.data(), 1.0, kMgas, kVct, entry, dir, kVct,
                                  ion.c6.data(), ion.c12.data(), ion.ones.data(), 0.0, nullptr,
                                  0, result, &scratch, &out);
      break;
    case kThreeSite:
      mompolsimpGUIFreeLJparforoctopole(ion.ones.data(), ion.n, 10.0, box, kForceConst,
                                        ion.q.data(), 1e-14, 1.0, kMgas, kVct, entry, dir, kVct,
                                        ion.c6.data(), ion.xyz.data(), ion.c12.data(), 0.0,
                                        nullptr, 0, ion.lje.data(), ion.chargeFactor,
                                        ion.scaled.data(),
                                        ion.scaled.data(), result, &scratch, &out);
      break;
    }
    benchmark::DoNotOptimize(result);
    atomSteps += (double)out.steps * ion.n;
    shot++;
  }
  /* Seconds per atom and step (an inverted rate). */
  state.counters["per_atom_step"] =
      benchmark::Counter(atomSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["steps"] = benchmark::Counter(atomSteps / ion.n / (double)state.iterations());
}

void BM_general_one_site(benchmark::State &s) { BM_integrator(s, kGeneralOneSite); }
void BM_all_charged(benchmark::State &s) { BM_integrator(s, kAllCharged); }
void BM_three_site(benchmark::State &s) { BM_integrator(s, kThreeSite); }

/* The two products of every step on n offsets: E = w * R (1 x n times n x 3) and
 * h = R * E (n x 3 times 3 x 1), through dgemm and through the kernels' loops. */
struct Products {
  int n;
  std::vector<double> R, w, h;
  explicit Products(int count) : n(count), R(3 * (size_t)count), w(count), h(count)
  {
    uint32_T st[SUPPORT_MT_WORDS];
    support_mtSeed(st, 11U);
    for (double &x : R) {
      x = genrandu(st) - 0.5;
    }
    for (double &x : w) {
      x = genrandu(st);
    }
  }
};

void BM_products_dgemm(benchmark::State &state)
{
  Products p((int)state.range(0));
  const int one = 1, three = 3;
  const double alpha = 1.0, beta = 0.0;
  double E[3];
  for (auto _ : state) {
    dgemm_("N", "N", &one, &three, &p.n, &alpha, p.w.data(), &one, p.R.data(), &p.n, &beta, E,
           &one);
    dgemm_("N", "N", &p.n, &one, &three, &alpha, p.R.data(), &p.n, E, &three, &beta,
           p.h.data(), &p.n);
    benchmark::DoNotOptimize(p.h.data());
  }
  state.counters["per_atom"] = benchmark::Counter(
      (double)state.iterations() * p.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_products_loops(benchmark::State &state)
{
  Products p((int)state.range(0));
  const int n = p.n;
  const double *rx = p.R.data(), *ry = rx + n, *rz = ry + n;
  double E[3];
  for (auto _ : state) {
    double Ex = 0.0, Ey = 0.0, Ez = 0.0;
    for (int k = 0; k < n; k++) {
      Ex += rx[k] * p.w[k];
      Ey += ry[k] * p.w[k];
      Ez += rz[k] * p.w[k];
    }
    E[0] = Ex;
    E[1] = Ey;
    E[2] = Ez;
    for (int k = 0; k < n; k++) {
      p.h[k] = (rx[k] * E[0] + ry[k] * E[1]) + rz[k] * E[2];
    }
    benchmark::DoNotOptimize(p.h.data());
  }
  state.counters["per_atom"] = benchmark::Counter(
      (double)state.iterations() * p.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/* Several trajectories per vector lane (an experiment, not what the integrators
 * do): the Lennard-Jones pass of one step for four particles at once, one per
 * lane of AVX2, each lane summing in index order so that its values are those of
 * its own one-particle pass; one atom's data serves the four. Compared with four
 * one-particle passes of the integrators' table. */
__attribute__((target("avx2"))) void ljFourLanes(const double *X, int n, const double P[3][4],
                                                 const double *c6, const double *c12,
                                                 double LJ[3][4], double m[4])
{
  const __m256d px = _mm256_loadu_pd(P[0]), py = _mm256_loadu_pd(P[1]), pz = _mm256_loadu_pd(P[2]);
  const __m256d one = _mm256_set1_pd(1.0);
  __m256d Lx = _mm256_setzero_pd(), Ly = Lx, Lz = Lx;
  __m256d near = _mm256_set1_pd(INFINITY), seen = _mm256_setzero_pd();
  for (int j = 0; j < n; j++) {
    __m256d rx = _mm256_sub_pd(_mm256_set1_pd(X[j]), px);
    __m256d ry = _mm256_sub_pd(_mm256_set1_pd(X[n + j]), py);
    __m256d rz = _mm256_sub_pd(_mm256_set1_pd(X[2 * n + j]), pz);
    __m256d rho = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(rx, rx), _mm256_mul_pd(ry, ry)),
                                _mm256_mul_pd(rz, rz));
    near = _mm256_min_pd(rho, near);
    seen = _mm256_or_pd(seen, _mm256_cmp_pd(rho, rho, _CMP_ORD_Q));
    __m256d x = _mm256_div_pd(one, rho);
    __m256d x6 = _mm256_mul_pd(_mm256_mul_pd(x, x), x);
    __m256d lam = _mm256_mul_pd(
        _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(c6[j]), _mm256_mul_pd(x6, _mm256_set1_pd(c12[j]))),
                      x6),
        x);
    Lx = _mm256_add_pd(Lx, _mm256_mul_pd(rx, lam));
    Ly = _mm256_add_pd(Ly, _mm256_mul_pd(ry, lam));
    Lz = _mm256_add_pd(Lz, _mm256_mul_pd(rz, lam));
  }
  _mm256_storeu_pd(LJ[0], Lx);
  _mm256_storeu_pd(LJ[1], Ly);
  _mm256_storeu_pd(LJ[2], Lz);
  double s[4];
  _mm256_storeu_pd(m, near);
  _mm256_storeu_pd(s, seen);
  for (int l = 0; l < 4; l++) {
    if (s[l] == 0.0) {
      m[l] = NAN;
    }
  }
}

/* Four particles near the ion's surface, as in the integrator benchmark. */
void fourPositions(const Ion &ion, double P[3][4])
{
  for (int l = 0; l < 4; l++) {
    P[0][l] = -ion.radius * (1.0 + 0.05 * l);
    P[1][l] = ion.radius + 3e-10 - 1e-11 * l;
    P[2][l] = 1e-11 * l;
  }
}

void BM_lj_pass_one_lane(benchmark::State &state)
{
  const Ion ion((int)state.range(0));
  double P[3][4], LJ[3], m;
  fourPositions(ion, P);
  const orbitsweep_BlockPasses *passes = orbitsweep_blockPasses();
  for (auto _ : state) {
    for (int l = 0; l < 4; l++) {
      const double p[3] = {P[0][l], P[1][l], P[2][l]};
      passes->ljSums(ion.xyz.data(), ion.n, p, ion.c6.data(), ion.c12.data(), LJ, &m);
      benchmark::DoNotOptimize(LJ);
    }
  }
  state.counters["per_atom_step"] = benchmark::Counter(
      4.0 * (double)state.iterations() * ion.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_lj_pass_four_lanes(benchmark::State &state)
{
  if (!support_processorHas(4)) {
    state.SkipWithError("no AVX2");
    return;
  }
  const Ion ion((int)state.range(0));
  double P[3][4], LJ[3][4], m[4];
  fourPositions(ion, P);
  /* Each lane must give its own one-particle pass's bits. */
  const orbitsweep_BlockPasses *passes = orbitsweep_blockPasses();
  ljFourLanes(ion.xyz.data(), ion.n, P, ion.c6.data(), ion.c12.data(), LJ, m);
  for (int l = 0; l < 4; l++) {
    const double p[3] = {P[0][l], P[1][l], P[2][l]};
    double one[3], mo;
    passes->ljSums(ion.xyz.data(), ion.n, p, ion.c6.data(), ion.c12.data(), one, &mo);
    for (int j = 0; j < 3; j++) {
      if (memcmp(&one[j], &LJ[j][l], sizeof(double)) != 0) {
        state.SkipWithError("lane differs from its one-particle pass");
        return;
      }
    }
  }
  for (auto _ : state) {
    ljFourLanes(ion.xyz.data(), ion.n, P, ion.c6.data(), ion.c12.data(), LJ, m);
    benchmark::DoNotOptimize(LJ);
  }
  state.counters["per_atom_step"] = benchmark::Counter(
      4.0 * (double)state.iterations() * ion.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_lj_pass_one_lane)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_lj_pass_four_lanes)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_general_one_site)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_all_charged)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_three_site)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_products_dgemm)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_products_loops)->Arg(10)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
