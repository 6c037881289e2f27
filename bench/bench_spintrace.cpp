// Wall time of one spintrace_mex call for a 70-atom singly charged ion in the
// three-site gas model (itn 10, inp 40, imp 500: 200000 trajectories), on one
// thread and on every processor, and the parallel efficiency t1 / (p tp).
// SPINTRACE_BENCH_IMP overrides imp for a quicker look.
#include <benchmark/benchmark.h>
#include <lapacke.h>
#include <math.h>
#include <omp.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "mexhost.h"

namespace {

// Builds a synthetic ion and a quadrature rule, packs them as the module's positional arguments
// and times a call for each registered thread count. The argument arrays live in Inputs until the
// benchmark function returns, while a successful call's outputs are destroyed in the loop, after
// the clock is read. The runs share oneThreadSeconds, so the one-thread case has to come first for
// later ones to report a speedup.
const double kE = 1.602176634e-19, kCoulomb = 8.9875517923e9, kAmu = 1.66053907e-27;
const double kBoltzmann = 1.380649e-23;

// Owns the arrays. Pass it by reference: a copy would hold the same pointers and destroy them
// twice.
struct Inputs {
  std::vector<mxArray *> arrays;
  ~Inputs()
  {
    for (mxArray *a : arrays) {
      mxDestroyArray(a);
    }
  }
};

/* A compact globule: 70 atoms at least 1.3 angstrom apart inside 6 angstrom,
 * from a fixed generator, charges summing to +1 e. */
void buildIon(std::vector<double> &x, std::vector<double> &y, std::vector<double> &z,
              std::vector<double> &q)
{
  // Xorshift state; it must not be zero, since zero maps to itself.
  uint64_t s = 88172645463325252ULL;
  auto next = [&s]() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    // The top 53 bits scaled by 2^-53 give a double in [0, 1) without rounding.
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  };
  while (x.size() < 70) {
    double a = (2 * next() - 1) * 6e-10, b = (2 * next() - 1) * 6e-10, c = (2 * next() - 1) * 6e-10;
    // 36e-20 is (6e-10)^2: dropping the cube's corners leaves points uniform in the ball.
    if (a * a + b * b + c * c > 36e-20) {
      continue;
    }
    bool clear = true;
    // Stops at the first atom that is too near; 1.69e-20 is the square of 1.3e-10.
    for (size_t k = 0; k < x.size() && clear; k++) {
      double dx = a - x[k], dy = b - y[k], dz = c - z[k];
      clear = dx * dx + dy * dy + dz * dz >= 1.69e-20;
    }
    if (clear) {
      x.push_back(a);
      y.push_back(b);
      z.push_back(c);
    }
  }
  double sum = 0;
  for (size_t k = 0; k < 70; k++) {
    // The 35 positive and 35 negative base charges cancel, so sum holds little more than the
    // jitter.
    q.push_back((k % 2 == 0 ? 0.3 : -0.3) + (next() - 0.5) * 0.1);
    sum += q.back();
  }
  for (double &qk : q) {
    // Spreads the missing charge evenly: a sum of 0.3 adds 0.01 to each atom.
    qk += (1.0 - sum) / 70.0;
  }
}

// Golub-Welsch: the nodes are the eigenvalues of the symmetric tridiagonal Laguerre matrix. For n
// = 2, diagonal 1, 3 and off-diagonal 1 give nodes 0.586 and 3.414 with weights 0.854 and 0.146.
// Needs n of at least 1.
void gaussLaguerre(int n, std::vector<double> &x, std::vector<double> &w)
{
  std::vector<double> d(static_cast<size_t>(n)), e(static_cast<size_t>(n - 1)),
      v(static_cast<size_t>(n * n));
  for (int i = 0; i < n; i++) {
    d[static_cast<size_t>(i)] = 2.0 * i + 1.0;
  }
  for (int i = 0; i + 1 < n; i++) {
    e[static_cast<size_t>(i)] = i + 1.0;
  }
  // Overwrites d with the ascending eigenvalues and uses e as workspace.
  LAPACKE_dstev(LAPACK_COL_MAJOR, 'V', n, d.data(), e.data(), v.data(), n);
  x = d;
  w.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    // Column i starts at i * n, so this is its eigenvector's first component; the squares need no
    // factor because exp(-x) integrates to 1.
    w[static_cast<size_t>(i)] = v[static_cast<size_t>(i * n)] * v[static_cast<size_t>(i * n)];
  }
}

void makeInputs(Inputs &in, double imp, double threads)
{
  std::vector<double> fx, fy, fz, q;
  buildIon(fx, fy, fz, q);
  std::vector<double> gst, w;
  gaussLaguerre(40, gst, w);
  const double site = 0.4825 * kE; /* end-site charge of the N2 model */
  const double epsSite = 0.6e-21, sigmaSite = 3.4e-10;
  std::vector<double> pcharge, constK, ro6, ro12, dro6, dro12, rad;
  for (size_t k = 0; k < 70; k++) {
    pcharge.push_back(q[k] * kE * kCoulomb);
    constK.push_back(q[k] * kE * kCoulomb * site);
    double c6 = 4 * epsSite * pow(sigmaSite, 6), c12 = 4 * epsSite * pow(sigmaSite, 12);
    ro6.push_back(c6);
    ro12.push_back(c12);
    // The factors 6 and 12 come from differentiating r^-6 and r^-12.
    dro6.push_back(6 * c6);
    dro12.push_back(12 * c12);
    rad.push_back(1.7);
  }
  // Reduced mass of a 560 and a 28 amu partner, about 26.7 amu.
  const double mu = (560.0 * 28.0 / 588.0) * kAmu;
  auto s = [](double v) { return mexhost_scalar(v); };
  auto row = [](const std::vector<double> &v) {
    return mexhost_matrix(1, static_cast<mwSize>(v.size()), v.data());
  };
  auto col = [](const std::vector<double> &v) {
    return mexhost_matrix(static_cast<mwSize>(v.size()), 1, v.data());
  };
  // Order is the interface. The 40 must match the quadrature size and the 70 the row lengths.
  in.arrays = {s(10),        s(40),        s(imp),       s(1),          s(5e-4),
               s(kBoltzmann), s(300),       col(gst),     s(mu),         row(fx),
               row(fy),      row(fz),      col(w),       s(1e-4),       s(0),
               s(0),         row({0.0}),   row({0.0}),   s(9.68e-41),   s(70),
               row(pcharge), row(ro6),     row(ro12),    row(dro6),     row(dro12),
               row(rad),     s(1e-13),     s(1e-16),     s(100),        s(3),
               s(5),         s(threads),   s(1),         row(constK),   s(site),
               s(2 * site),  s(4)};
}

double benchImp()
{
  const char *e = getenv("SPINTRACE_BENCH_IMP");
  return e != nullptr ? atof(e) : 500.0;
}

// Stays zero if the one-thread run is filtered out, and the ratios are then omitted.
double oneThreadSeconds = 0;

void BM_spintrace_70_atoms_three_site(benchmark::State &state)
{
  const int threads = static_cast<int>(state.range(0));
  std::string err;
  mexhost_Module *m = mexhost_load(MEX_DIR "/spintrace_mex.mex", &err);
  if (m == nullptr) {
    state.SkipWithError(err.c_str());
    return;
  }
  Inputs in;
  makeInputs(in, benchImp(), threads);
  std::vector<const mxArray *> args(in.arrays.begin(), in.arrays.end());
  double seconds = 0;
  for (auto _ : state) {
    double t0 = omp_get_wtime();
    mexhost_Result r = mexhost_call(m, 1, args);
    seconds = omp_get_wtime() - t0;
    if (!r.ok) {
      state.SkipWithError((r.id + ": " + r.message).c_str());
      break;
    }
    for (mxArray *a : r.outputs) {
      mxDestroyArray(a);
    }
  }
  mexhost_unload(m);
  state.counters["threads"] = threads;
  if (threads == 1) {
    oneThreadSeconds = seconds;
  } else if (oneThreadSeconds > 0) {
    // With 80 s on one thread and 12.5 s on 8, speedup is 6.4 and efficiency 0.8.
    state.counters["speedup"] = oneThreadSeconds / seconds;
    state.counters["efficiency"] = oneThreadSeconds / (threads * seconds);
  }
}

} // namespace

// Real time is needed because the work is spread over threads.
BENCHMARK(BM_spintrace_70_atoms_three_site)
    ->Arg(1)
    ->Arg(8)
    ->Arg(omp_get_num_procs())
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
