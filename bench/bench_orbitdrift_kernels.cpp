// Throughput of the two orbitdrift trajectory kernels: trajectories per second at
// 1 thread, 8 threads and all threads (the same shots split in contiguous blocks,
// each thread with its own scratch as the region bodies run them, each shot with
// a stream of its own), and the cost per atom per step (moving-atom kernel, 1000
// atoms: per atom checked at a contact check and per step; many-charge kernel,
// every atom charged, 100, 1000 and 10000 sites: per site and step, and per site
// and field evaluation). Beside them, per site of one field evaluation: the
// strict-order scalar loop (BM_strict_order_loop), the floor that its seven
// ordered sums set (BM_ordered_sums_floor) and support's block passes alone in
// each width (BM_site_field_pass). Run:
//   bench_orbitdrift_kernels [--benchmark_filter=...]
// (BENCH_SITE_LANES=1 runs the many-charge kernel's element-by-element loops, 2,
// 4 or 8 its passes of that width; the default is the widest the processor has.)
// Parallel efficiency = rate(T threads) / (T rate(1 thread)).
#include <benchmark/benchmark.h>
#include <math.h>
#include <omp.h>

#include <stdlib.h>

#include <map>
#include <vector>

#include "integrators.h"
#include "random.h"
#include "site_passes.h"

namespace {

const double kMgas = 4.6517341e-26; /* kg, N2 */
const double kVct = 421.9;          /* m/s */
const double kForceConst = 1.7e-32;

/* A compact ion of n atoms in a ball of about 15 A^3 per atom (angstrom),
 * radii 1.7 A plus a 1.8 A probe, ten recorded frames of small thermal jitter,
 * carbon masses; `allCharged` puts a partial charge on every atom (adding up to
 * +1), otherwise two sites of charge +0.5 carry the ion's charge. */
struct Ion {
  int n;
  double radius; /* angstrom */
  std::vector<double> xyz, r, r2, ones, tmpl, siteXYZ, q, q2, onesSites, mass, move;
  double box[6];
  orbitdrift_KernelInputs in{};
  Ion(int atoms, bool allCharged) : n(atoms)
  {
    uint32_T st[SUPPORT_MT_WORDS];
    support_mtSeed(st, 7U);
    radius = 1.53 * cbrt((double)n);
    xyz.assign(3 * (size_t)n, 0.0);
    for (int i = 0; i < n; i++) {
      double p[3], d2;
      do {
        for (int j = 0; j < 3; j++) {
          p[j] = (2.0 * genrandu(st) - 1.0) * radius;
        }
        d2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
      } while (d2 > radius * radius);
      for (int j = 0; j < 3; j++) {
        xyz[i + (size_t)j * n] = p[j];
      }
      r.push_back(3.5);
      r2.push_back(3.5 * 3.5);
      ones.push_back(1.0);
      mass.push_back(12.0);
    }
    tmpl.assign((size_t)n + 1, 1000.0);
    const int frames = 10;
    move.assign(3 * (size_t)frames * n, 0.0);
    for (int f = 0; f < frames; f++) {
      for (int i = 0; i < n; i++) {
        for (int j = 0; j < 3; j++) {
          move[(size_t)f * n + i + (size_t)j * frames * n] =
              xyz[i + (size_t)j * n] + 0.01 * (genrandu(st) - 0.5);
        }
      }
    }
    int m = allCharged ? n : 2;
    siteXYZ.assign(3 * (size_t)m, 0.0);
    double sum = 0.0;
    for (int i = 0; i < m; i++) {
      int a = allCharged ? i : i * (n / 2);
      for (int j = 0; j < 3; j++) {
        siteXYZ[i + (size_t)j * m] = xyz[a + (size_t)j * n] * 1e-10;
      }
      q.push_back(allCharged ? 0.5 * (genrandu(st) - 0.5) : 0.5);
      sum += q.back();
    }
    for (int i = 0; i < m; i++) {
      if (allCharged) {
        q[i] = q[i] - sum / m + 1.0 / m;
      }
      q2.push_back(q[i] * q[i]);
      onesSites.push_back(1.0);
    }
    const double edge = (radius + 3.5 + 10.0) * 1e-10;
    for (int j = 0; j < 6; j++) {
      box[j] = (j % 2 == 0 ? -1.0 : 1.0) * edge;
    }
    in.nAtoms = n;
    in.atomXYZ = xyz.data();
    in.radii = r.data();
    in.radii2 = r2.data();
    in.onesAtoms = ones.data();
    in.contactTemplate = tmpl.data();
    in.nSites = m;
    in.siteXYZ = siteXYZ.data();
    in.siteQ = q.data();
    in.siteQ2 = q2.data();
    in.onesSites = onesSites.data();
    in.siteNumberRows = m;
    in.massarray = mass.data();
    in.massTotal = 12.0 * n;
    in.movePos = move.data();
    in.moveRows = frames * n;
    in.cfactor = 1.0;
    in.domainBounds = box;
    in.dt0 = (1e-10 / kVct) / 400.0;
    in.deltatenhance = 10.0;
    in.random_C = 1.0;
    in.diffusive = 1.0;
    in.Force_const = kForceConst;
    in.a = 0.9;
    in.m_gas = kMgas;
    in.v_c = kVct;
    in.v_c2 = 1.3293 * kVct;
    in.v_c_return = kVct;
    in.v_c_t = kVct;
    in.multiplier = 100.0;
  }
};

/* Shots from the -x face of the box toward the ion, spread over its cross
 * section, speeds near the thermal peak. */
orbitdrift_Shot shotOf(const Ion &ion, uint32_T *st)
{
  orbitdrift_Shot s;
  const double edge = ion.box[1] * 1e10;
  s.entry[0] = -edge;
  s.entry[1] = (2.0 * genrandu(st) - 1.0) * (ion.radius + 3.5);
  s.entry[2] = (2.0 * genrandu(st) - 1.0) * (ion.radius + 3.5);
  double dy = 0.1 * (genrandu(st) - 0.5), dz = 0.1 * (genrandu(st) - 0.5);
  double nn = sqrt(1.0 + dy * dy + dz * dz);
  s.dir[0] = 1.0 / nn;
  s.dir[1] = dy / nn;
  s.dir[2] = dz / nn;
  s.L = 0.8 + 1.2 * genrandu(st);
  return s;
}

/* The ion of n atoms, built once per size. */
const Ion &ionOf(int n, bool allCharged)
{
  static std::map<int, Ion *> moving, many;
  std::map<int, Ion *> &ions = allCharged ? many : moving;
  if (ions.find(n) == ions.end()) {
    ions[n] = new Ion(n, allCharged);
  }
  return *ions[n];
}

void chooseSiteLanes()
{
  if (const char *lanes = getenv("BENCH_SITE_LANES")) {
    orbitdrift_setSiteLanes(atoi(lanes));
  }
}

void BM_trajectories(benchmark::State &state, bool manyCharges)
{
  chooseSiteLanes();
  const int n = manyCharges ? (int)state.range(1) : 1000;
  const Ion &ion = ionOf(n, manyCharges);
  int T = (int)state.range(0);
  if (T <= 0) {
    T = omp_get_num_procs();
  }
  /* Fewer shots for the largest ion, so that one pass stays within seconds. */
  const int shots = n > 1000 ? 512 : 4096;
  double steps = 0.0, evals = 0.0;
  std::vector<double> threadEvals((size_t)T, 0.0), threadBusy((size_t)T, 0.0);
  for (auto _ : state) {
    double total = 0.0, totalEvals = 0.0;
    const double start = omp_get_wtime();
#pragma omp parallel num_threads(T) reduction(+ : total, totalEvals)
    {
      int t = omp_get_thread_num(), nt = omp_get_num_threads();
      double mine = 0.0;
      uint32_T st[SUPPORT_MT_WORDS];
      std::vector<double> contact((size_t)ion.n + 1),
          sites(orbitdrift_siteScratchLength(ion.in.nSites));
      orbitdrift_KernelScratch scratch = {contact.data(), contact.size(), sites.data(),
                                          sites.size()};
      int per = shots / nt, extra = shots % nt;
      int first = t * per + (t < extra ? t : extra), count = per + (t < extra ? 1 : 0);
      for (int i = first; i < first + count; i++) {
        /* Shot i draws from a stream of its own: the same work on any number
         * of threads. */
        support_mtSeed(st, 1000U + (uint32_T)i);
        for (size_t k = 0; k < contact.size(); k++) {
          contact[k] = 1000.0;
        }
        orbitdrift_Shot s = shotOf(ion, st);
        double res[3];
        orbitdrift_TrajectoryOutcome o;
        if (manyCharges) {
          mompolsimpGUIFree20parfor(&ion.in, &s, st, &scratch, res, &o);
        } else {
          mompoloptGUIFreeparforMD(&ion.in, &s, st, &scratch, res, &o);
        }
        benchmark::DoNotOptimize(res);
        total += o.steps;
        totalEvals += o.evaluations;
        mine += o.evaluations;
      }
      threadEvals[(size_t)t] += mine;
      threadBusy[(size_t)t] += omp_get_wtime() - start;
    }
    steps += total;
    evals += totalEvals;
  }
  state.counters["threads"] = T;
  state.counters["traj_per_s"] =
      benchmark::Counter((double)state.iterations() * shots, benchmark::Counter::kIsRate);
  /* Seconds per atom (or site) and step, over all threads' work (an inverted
   * rate, so on T threads it is the wall time per unit of work). */
  state.counters["per_atom_step"] = benchmark::Counter(
      steps * ion.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["steps_per_traj"] = steps / ((double)state.iterations() * shots);
  /* The field sums of the contact refinement are not steps: per atom (site) and
   * field evaluation, the many-charge kernel's unit of work. */
  state.counters["per_atom_eval"] = benchmark::Counter(
      evals * ion.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["evals_per_traj"] = evals / ((double)state.iterations() * shots);
  /* The contiguous split's own ceiling on the efficiency, whatever the machine:
   * the mean thread's field evaluations over the busiest thread's; and the
   * balance as it came out on the machine: the mean thread's busy time over the
   * longest. The efficiency over the balance is how fast a thread ran beside the
   * others compared with alone. */
  auto meanOverMost = [T](const std::vector<double> &v) {
    double most = 0.0, sum = 0.0;
    for (double x : v) {
      most = x > most ? x : most;
      sum += x;
    }
    return most > 0.0 ? (sum / T) / most : 0.0;
  };
  state.counters["split_ceiling"] = meanOverMost(threadEvals);
  state.counters["busy_balance"] = meanOverMost(threadBusy);
}

void BM_moving_atoms(benchmark::State &s) { BM_trajectories(s, false); }
void BM_many_charges(benchmark::State &s) { BM_trajectories(s, true); }

/* The strict-order scalar loop of one field evaluation, the reference the
 * kernel's passes are measured against: offsets, weights, F and W in one pass, G
 * in a second, as the plainest scalar loops that keep every sum in site order
 * from 0.0 (no column of ones, no NaN check), compiled as this file is. It
 * restates the kernel's element-by-element loops on purpose: a reference must
 * not share the code it is the reference of. Positions on a ring around the ion. */
void BM_strict_order_loop(benchmark::State &state)
{
  const Ion &ion = ionOf((int)state.range(0), true);
  const int m = ion.in.nSites;
  const double *S = ion.in.siteXYZ, *q = ion.in.siteQ;
  std::vector<double> buf(5 * (size_t)m);
  double *Dx = buf.data(), *Dy = Dx + m, *Dz = Dy + m, *iota = Dz + m, *c = iota + m;
  const double R = (ion.radius + 5.0) * 1e-10;
  int step = 0;
  for (auto _ : state) {
    const double t = 0.01 * (step++ % 628);
    const double x[3] = {R * cos(t), R * sin(t), 0.3 * R};
    double F[3] = {0.0, 0.0, 0.0}, W = 0.0;
    for (int i = 0; i < m; i++) {
      double dx = S[i] - x[0], dy = S[i + m] - x[1], dz = S[i + 2 * m] - x[2];
      double io = 1.0 / ((dy * dy + dx * dx) + dz * dz);
      double ci = (sqrt(io) * io) * q[i];
      Dx[i] = dx;
      Dy[i] = dy;
      Dz[i] = dz;
      iota[i] = io;
      c[i] = ci;
      F[0] += dx * ci;
      F[1] += dy * ci;
      F[2] += dz * ci;
      W = (i == 0) ? ci : W + ci;
    }
    double G[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < m; i++) {
      double P = ((0.0 + F[0] * Dx[i]) + F[1] * Dy[i]) + F[2] * Dz[i];
      double U = ((c[i] * iota[i]) * P) * 3.0;
      G[0] += Dx[i] * U;
      G[1] += Dy[i] * U;
      G[2] += Dz[i] * U;
    }
    double a[3] = {G[0] - F[0] * W, G[1] - F[1] * W, G[2] - F[2] * W};
    benchmark::DoNotOptimize(a);
  }
  state.counters["per_site_eval"] = benchmark::Counter(
      (double)state.iterations() * m, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/* The floor of any evaluation that keeps the sums in order: only the additions
 * of one evaluation's seven ordered sums (F and W over the sites, then G), on
 * terms already in memory. One addition latency per site and pass. */
void BM_ordered_sums_floor(benchmark::State &state)
{
  const int m = (int)state.range(0);
  std::vector<double> t(7 * (size_t)m);
  for (size_t k = 0; k < t.size(); k++) {
    t[k] = 1.0 + 1e-3 * (double)(k % 97);
  }
  const double *bx = t.data(), *by = bx + m, *bz = by + m, *w = bz + m, *gx = w + m,
               *gy = gx + m, *gz = gy + m;
  for (auto _ : state) {
    double Ex = 0.0, Ey = 0.0, Ez = 0.0, Sw = 0.0;
    for (int k = 0; k < m; k++) {
      Ex = Ex + bx[k];
      Ey = Ey + by[k];
      Ez = Ez + bz[k];
      Sw = Sw + w[k];
    }
    benchmark::DoNotOptimize(Ex);
    double Tx = Ex * 0.0, Ty = Ey * 0.0, Tz = Ez * 0.0; /* the second pass waits for the first */
    for (int k = 0; k < m; k++) {
      Tx = Tx + gx[k];
      Ty = Ty + gy[k];
      Tz = Tz + gz[k];
    }
    double r[4] = {Sw, Tx, Ty, Tz};
    benchmark::DoNotOptimize(r);
  }
  state.counters["per_site_eval"] = benchmark::Counter(
      (double)state.iterations() * m, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/* The same evaluation through support's block passes of the given width (the
 * kernel's sums without its NaN check), on the same positions. */
void BM_site_field_pass(benchmark::State &state)
{
  const Ion &ion = ionOf((int)state.range(0), true);
  support_FieldSums pass = support_fieldSumsOfWidth((int32_T)state.range(1));
  if (pass == nullptr) {
    state.SkipWithError("the processor lacks this width");
    return;
  }
  const int m = ion.in.nSites;
  std::vector<double> buf(5 * (size_t)m);
  const support_SitePass o = {buf.data(), buf.data() + m, buf.data() + 2 * m,
                              buf.data() + 3 * m, buf.data() + 4 * m, nullptr};
  const double R = (ion.radius + 5.0) * 1e-10;
  int step = 0;
  for (auto _ : state) {
    const double t = 0.01 * (step++ % 628);
    const double x[3] = {R * cos(t), R * sin(t), 0.3 * R};
    double F[3], W, G[3], nearest;
    pass(ion.in.siteXYZ, m, x, ion.in.siteQ, nullptr, nullptr, &o, F, &W, G, nullptr, &nearest);
    double a[3] = {G[0] - F[0] * W, G[1] - F[1] * W, G[2] - F[2] * W};
    benchmark::DoNotOptimize(a);
  }
  state.counters["per_site_eval"] = benchmark::Counter(
      (double)state.iterations() * m, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_moving_atoms)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
/* {threads, sites} */
BENCHMARK(BM_many_charges)
    ->ArgsProduct({{1, 8}, {100, 1000, 10000}})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_strict_order_loop)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ordered_sums_floor)->Arg(100)->Arg(1000)->Arg(10000);
/* {sites, lanes} */
BENCHMARK(BM_site_field_pass)->ArgsProduct({{100, 1000, 10000}, {2, 4, 8}});

BENCHMARK_MAIN();
