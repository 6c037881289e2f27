// Throughput of the two orbitdrift trajectory kernels on a 1000-atom ion:
// trajectories per second at 1 thread, 8 threads and all threads (the same 4096
// shots split in contiguous blocks, each thread with its own scratch as the
// region bodies run them, each shot with a stream of its own), and the cost per atom per step
// (moving-atom kernel: per atom checked at a contact check and per step; many-
// charge kernel: per site and step). Run:
//   bench_orbitdrift_kernels [--benchmark_filter=...]
// Parallel efficiency = rate(T threads) / (T rate(1 thread)).
#include <benchmark/benchmark.h>
#include <math.h>
#include <omp.h>

#include <vector>

#include "integrators.h"
#include "random.h"

namespace {

const double kMgas = 4.6517341e-26; /* kg, N2 */
const double kVct = 421.9;          /* m/s */
const double kForceConst = 1.7e-32;
const int kShots = 4096;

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

void BM_trajectories(benchmark::State &state, bool manyCharges)
{
  static Ion moving(1000, false), many(1000, true);
  const Ion &ion = manyCharges ? many : moving;
  int T = (int)state.range(0);
  if (T <= 0) {
    T = omp_get_num_procs();
  }
  double steps = 0.0, evals = 0.0;
  for (auto _ : state) {
    double total = 0.0, totalEvals = 0.0;
#pragma omp parallel num_threads(T) reduction(+ : total, totalEvals)
    {
      int t = omp_get_thread_num(), nt = omp_get_num_threads();
      uint32_T st[SUPPORT_MT_WORDS];
      std::vector<double> contact((size_t)ion.n + 1),
          sites(orbitdrift_siteScratchLength(ion.in.nSites));
      orbitdrift_KernelScratch scratch = {contact.data(), contact.size(), sites.data(),
                                          sites.size()};
      int per = kShots / nt, extra = kShots % nt;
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
      }
    }
    steps += total;
    evals += totalEvals;
  }
  state.counters["threads"] = T;
  state.counters["traj_per_s"] =
      benchmark::Counter((double)state.iterations() * kShots, benchmark::Counter::kIsRate);
  /* Seconds per atom (or site) and step, over all threads' work (an inverted
   * rate, so on T threads it is the wall time per unit of work). */
  state.counters["per_atom_step"] = benchmark::Counter(
      steps * ion.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["steps_per_traj"] = steps / ((double)state.iterations() * kShots);
  /* The field sums of the contact refinement are not steps: per atom (site) and
   * field evaluation, the many-charge kernel's unit of work. */
  state.counters["per_atom_eval"] = benchmark::Counter(
      evals * ion.n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["evals_per_traj"] = evals / ((double)state.iterations() * kShots);
}

void BM_moving_atoms(benchmark::State &s) { BM_trajectories(s, false); }
void BM_many_charges(benchmark::State &s) { BM_trajectories(s, true); }

} // namespace

BENCHMARK(BM_moving_atoms)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_many_charges)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
