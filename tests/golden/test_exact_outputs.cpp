// The exact-output guard: a fixed set of calls of orbitsweep_mex, orbitdrift_mex,
// spintrace_mex and shadowcast_mex through the standalone host, every output compared bit for
// bit (IEEE-754 patterns, so -0 and NaN payloads count) with the records in
// tests/golden/exact_outputs.txt. A kernel rewrite or a refactoring that changes
// any result by one ulp, or makes it depend on the thread count where it did not,
// fails here.
//
// The calls cover every kernel path and mode:
//   orbitsweep: one atom (plain Lennard-Jones, one charge site, with and without
//     the induced dipole, some trajectories at the step cap), a five-atom ion with
//     partial charges (the field search), every atom charged, the three-site gas,
//     a twelve-atom ring with one central charge of 1 and of 2 (the one-site field
//     search), a 200-atom cluster with partial charges, all charged and in the
//     three-site gas (all these inject on the sphere), and a 40-atom rod that
//     injects through the box faces, without and with the field search, in all
//     three kernels; random and axis mode.
//     Its results do not depend on the thread count: every call runs with one and
//     with four threads against the same record.
//   orbitdrift: the many-charge kernel on a line of twelve charged atoms, a
//     40-atom cluster with partial charges of both signs and a 70-atom cluster
//     with strongly charged sites (the step cut), through the sphere and the box
//     faces, with specular and diffuse re-emission; and the moving-atom kernel on
//     a five-atom ion with three charges. Its results depend on the thread count
//     (each thread draws from its own stream): every call runs with one and with
//     four threads, recorded per count, each in a freshly loaded module (the
//     streams continue across calls).
//   spintrace: the single-site and the three-site gas, with and without charges
//     and the induced dipole, one, five and thirty atoms, matrices of order 2 to
//     4, each at Numthreads 1 and 4 (recorded per count).
//   shadowcast: one atom, a ring, a 500-atom cluster, 1 to 16 orientations, teams
//     of one to four threads (recorded per count: the points come from the
//     threads' streams); ions for the binned hit test: a 3000-atom globe (up to
//     20000 points), the cluster with NaN coordinates, a NaN radius, an infinite
//     coordinate and radii made negative by radgas, two clusters far apart and
//     a 2000-angstrom rod. Its streams continue across calls, so every call gets a
//     freshly loaded module.
// Each TEST is one case group; under ctest each runs in a process of its own.
//
// Regenerating: when a change is meant to alter outputs, rebuild and run the
// binary itself (not under ctest) with IONMOB_RECORD_EXACT=1 and a filter naming
// the groups that change, e.g.
//   IONMOB_RECORD_EXACT=1 build/tests/golden/test_exact_outputs --gtest_filter='ExactOutputs.shadowcast'
// It replaces that group's lines in tests/golden/exact_outputs.txt (the other
// groups' lines stay) and checks nothing else; review the diff before committing.
// Record with the -O2 build, then run the guard in the sanitizer build as well.
//
// The sanitizer build runs every call too and must give the same bits.
#include <gtest/gtest.h>
#include <omp.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mexhost.h"
#include "orbitdrift/orbitdrift_case.h"
#include "orbitsweep/orbitsweep_case.h"
#include "spintrace/spintrace_case.h"

namespace {

// ---------------------------------------------------------------- the records

struct Output {
  unsigned long rows = 0, cols = 0;
  std::vector<uint64_t> bits;
};
using Outputs = std::vector<Output>;

uint64_t bitsOf(double x)
{
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

double valueOf(uint64_t b)
{
  double x;
  memcpy(&x, &b, sizeof x);
  return x;
}

bool recording()
{
  const char *v = getenv("IONMOB_RECORD_EXACT");
  return v != nullptr && *v != '\0' && strcmp(v, "0") != 0;
}

const char *const kHeader =
    "# Exact outputs of the fixed module calls of tests/golden/test_exact_outputs.cpp.\n"
    "# <group>/<call> <output number> <rows>x<cols> <IEEE-754 bit patterns in hex, "
    "column-major>\n"
    "# Regenerate a group with IONMOB_RECORD_EXACT=1 (see the test's opening comment).\n";

std::vector<std::string> readLines()
{
  std::vector<std::string> lines;
  std::ifstream in(EXACT_OUTPUTS_FILE);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string formatOutput(const std::string &key, size_t k, const Output &o)
{
  std::ostringstream s;
  s << key << ' ' << k << ' ' << o.rows << 'x' << o.cols;
  char hex[24];
  for (uint64_t b : o.bits) {
    snprintf(hex, sizeof hex, " %016llx", static_cast<unsigned long long>(b));
    s << hex;
  }
  return s.str();
}

// One case group: compares every call with its record, or collects the calls and
// rewrites the group's lines when recording.
class Group {
public:
  explicit Group(std::string name) : name_(std::move(name)), prefix_(name_ + "/")
  {
    if (recording()) {
      return;
    }
    for (const std::string &line : readLines()) {
      if (line.compare(0, prefix_.size(), prefix_) != 0) {
        continue;
      }
      std::istringstream s(line);
      std::string key, shape;
      size_t k = 0;
      s >> key >> k >> shape;
      Output o;
      if (sscanf(shape.c_str(), "%lux%lu", &o.rows, &o.cols) != 2 || k == 0) {
        ADD_FAILURE() << "malformed record: " << line;
        continue;
      }
      for (std::string hex; s >> hex;) {
        o.bits.push_back(strtoull(hex.c_str(), nullptr, 16));
      }
      Outputs &outs = expected_[key];
      if (outs.size() < k) {
        outs.resize(k);
      }
      outs[k - 1] = o;
    }
    if (expected_.empty()) {
      ADD_FAILURE() << "no records of group " << name_ << " in " << EXACT_OUTPUTS_FILE;
    }
  }

  // The outputs of call `call` of this group.
  void check(const std::string &call, const Outputs &got)
  {
    const std::string key = prefix_ + call;
    if (recording()) {
      if (!seen_.insert(key).second) {
        ADD_FAILURE() << key << " recorded twice";
      }
      record_.emplace_back(key, got);
      return;
    }
    seen_.insert(key);
    auto it = expected_.find(key);
    if (it == expected_.end()) {
      ADD_FAILURE() << key << ": no record (regenerate the group)";
      return;
    }
    const Outputs &want = it->second;
    if (got.size() != want.size()) {
      ADD_FAILURE() << key << ": " << got.size() << " outputs, recorded " << want.size();
      return;
    }
    for (size_t k = 0; k < want.size(); k++) {
      const Output &w = want[k], &g = got[k];
      if (w.rows != g.rows || w.cols != g.cols || w.bits.size() != g.bits.size()) {
        ADD_FAILURE() << key << " output " << k + 1 << ": " << g.rows << "x" << g.cols
                      << ", recorded " << w.rows << "x" << w.cols;
        continue;
      }
      int differing = 0;
      std::ostringstream first;
      for (size_t i = 0; i < w.bits.size(); i++) {
        if (w.bits[i] != g.bits[i]) {
          if (differing++ < 3) {
            char text[160];
            snprintf(text, sizeof text, "\n  element %zu: %016llx (%.17g), recorded %016llx (%.17g)",
                     i, static_cast<unsigned long long>(g.bits[i]), valueOf(g.bits[i]),
                     static_cast<unsigned long long>(w.bits[i]), valueOf(w.bits[i]));
            first << text;
          }
        }
      }
      if (differing > 0) {
        ADD_FAILURE() << key << " output " << k + 1 << ": " << differing << " of "
                      << w.bits.size() << " elements differ" << first.str();
      }
    }
  }

  // After the group's calls: every record was checked, or the group's lines are
  // rewritten.
  void finish()
  {
    if (!recording()) {
      for (const auto &e : expected_) {
        EXPECT_TRUE(seen_.count(e.first) != 0) << e.first << " recorded but not called";
      }
      return;
    }
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "group " << name_ << " not recorded: a call failed";
      return;
    }
    std::vector<std::string> lines, mine;
    for (const auto &r : record_) {
      for (size_t k = 0; k < r.second.size(); k++) {
        mine.push_back(formatOutput(r.first, k + 1, r.second[k]));
      }
    }
    bool placed = false;
    std::vector<std::string> old = readLines();
    if (old.empty()) {
      std::istringstream h(kHeader);
      for (std::string line; std::getline(h, line);) {
        old.push_back(line);
      }
    }
    for (const std::string &line : old) {
      if (line.compare(0, prefix_.size(), prefix_) == 0) {
        if (!placed) {
          lines.insert(lines.end(), mine.begin(), mine.end());
          placed = true;
        }
        continue;
      }
      lines.push_back(line);
    }
    if (!placed) {
      lines.insert(lines.end(), mine.begin(), mine.end());
    }
    std::ofstream out(EXACT_OUTPUTS_FILE, std::ios::trunc);
    for (const std::string &line : lines) {
      out << line << '\n';
    }
    ASSERT_TRUE(out.good()) << "cannot write " << EXACT_OUTPUTS_FILE;
    printf("recorded %zu calls of group %s into %s\n", record_.size(), name_.c_str(),
           EXACT_OUTPUTS_FILE);
  }

private:
  std::string name_, prefix_;
  std::map<std::string, Outputs> expected_;
  std::set<std::string> seen_;
  std::vector<std::pair<std::string, Outputs>> record_;
};

Output outputOf(const mxArray *a)
{
  Output o;
  if (a == nullptr) {
    return o;
  }
  const mwSize *d = mxGetDimensions(a);
  o.rows = d[0];
  o.cols = d[1];
  for (double v : mexhost_values(a)) {
    o.bits.push_back(bitsOf(v));
  }
  return o;
}

// Outputs of a host call that must succeed; the arrays are released.
Outputs takeOutputs(const std::string &what, mexhost_Result &r)
{
  Outputs outs;
  EXPECT_TRUE(r.ok) << what << ": " << r.id << ": " << r.message;
  for (mxArray *a : r.outputs) {
    if (r.ok) {
      outs.push_back(outputOf(a));
    }
    mxDestroyArray(a);
  }
  r.outputs.clear();
  return outs;
}

// A deterministic uniform on [0, 1) from a 64-bit linear congruential generator:
// the same numbers on every compiler and library.
struct Lcg {
  uint64_t s;
  explicit Lcg(uint64_t seed) : s(seed) {}
  double next()
  {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

using Point = std::array<double, 3>;

// n points uniformly in a ball of radius R (ångström), at least `gap` apart.
std::vector<Point> cluster(int n, double R, double gap, uint64_t seed)
{
  Lcg g(seed);
  std::vector<Point> p;
  while (static_cast<int>(p.size()) < n) {
    Point q = {(2 * g.next() - 1) * R, (2 * g.next() - 1) * R, (2 * g.next() - 1) * R};
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] > R * R) {
      continue;
    }
    bool clear = true;
    for (const Point &o : p) {
      double dx = o[0] - q[0], dy = o[1] - q[1], dz = o[2] - q[2];
      clear = clear && dx * dx + dy * dy + dz * dz >= gap * gap;
    }
    if (clear) {
      p.push_back(q);
    }
  }
  return p;
}

// n points on a ring of radius R in the xy plane, slightly puckered in z.
std::vector<Point> ring(int n, double R)
{
  std::vector<Point> p;
  for (int i = 0; i < n; i++) {
    double a = 6.283185307179586 * i / n;
    p.push_back({R * cos(a), R * sin(a), (i % 2 == 0 ? 0.25 : -0.25)});
  }
  return p;
}

// ---------------------------------------------------------------- orbitsweep

// An orbitsweep ion in nitrogen at 300 K from positions; charges: empty for the
// four-column table (one central charge z), else one per atom (NaN: uncharged).
os::Case orbitsweepIon(const std::vector<Point> &xyz, const std::vector<double> &charges)
{
  os::Case c;
  c.nitrogen(300.0);
  const int n = static_cast<int>(xyz.size());
  c.resizeAtoms(n, charges.empty() ? 4 : 5);
  const double radius[3] = {1.7, 1.55, 1.2};
  const double sigma[3] = {3.4, 3.25, 2.6};
  const double epsJ[3] = {1.0e-21, 0.9e-21, 0.3e-21};
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < 3; j++) {
      c.atom(i, j) = xyz[static_cast<size_t>(i)][static_cast<size_t>(j)];
    }
    c.atom(i, 3) = radius[i % 3];
    if (!charges.empty()) {
      c.atom(i, 4) = charges[static_cast<size_t>(i)];
    }
    c.setLJ(i, epsJ[i % 3], sigma[i % 3]);
  }
  return c;
}

struct OrbitsweepCall {
  const char *name;
  os::Case c;
};

void runOrbitsweep(const char *group, const std::vector<OrbitsweepCall> &calls)
{
  Group g(group);
  omp_set_num_threads(1);
  os::Module mod;
  ASSERT_NE(mod.m, nullptr);
  for (const OrbitsweepCall &call : calls) {
    Outputs byThreads[2];
    const int threads[2] = {1, 4};
    for (int t = 0; t < 2; t++) {
      omp_set_num_threads(threads[t]);
      os::Module::Outcome o = mod.call(call.c);
      ASSERT_TRUE(o.ok) << call.name << ": " << o.id << ": " << o.message;
      for (size_t k = 0; k < o.values.size(); k++) {
        Output out;
        out.rows = o.dims[k].first;
        out.cols = o.dims[k].second;
        for (double v : o.values[k]) {
          out.bits.push_back(bitsOf(v));
        }
        byThreads[t].push_back(out);
      }
    }
    g.check(call.name, byThreads[0]);
    if (recording()) {
      bool same = byThreads[0].size() == byThreads[1].size();
      for (size_t k = 0; same && k < byThreads[0].size(); k++) {
        same = byThreads[0][k].bits == byThreads[1][k].bits;
      }
      EXPECT_TRUE(same) << call.name << ": four threads differ from one";
    } else {
      g.check(call.name, byThreads[1]);
    }
  }
  g.finish();
}

os::Case withCounts(os::Case c, double nTotal, double nRot, double classicHS)
{
  c[os::N_total] = nTotal;
  c[os::n_rotations] = nRot;
  c[os::ClassicHS] = classicHS;
  return c;
}

os::Case allCharged(os::Case c, double q)
{
  for (int i = 0; i < c.rows; i++) {
    c.atom(i, 4) = q;
  }
  return c;
}

os::Case threeSiteGas(os::Case c)
{
  c[os::qpol] = 1;
  return c;
}

TEST(ExactOutputs, orbitsweep_single_atom)
{
  /* The plain kernel with the one central charge, sphere injection; with the
   * induced dipole some trajectories end at the step cap. */
  os::Case atom = os::singleAtom(1.0, 30.0, 3.0, 4.002602, 9.0);
  os::Case polarisable = atom;
  polarisable[os::Force_const] = 2.0 * 1.71e-30 * os::e2k / atom[os::m_gas];
  polarisable[os::Kappa] = 0.3;
  polarisable[os::r_probe] = 0.5;
  runOrbitsweep("orbitsweep_single_atom",
                {{"random", withCounts(atom, 200, 2, 1)},
                 {"axis", withCounts(atom, 100, 3, 0)},
                 {"polarisable_random", withCounts(polarisable, 40, 2, 1)},
                 {"polarisable_axis", withCounts(polarisable, 30, 4, 0)}});
}

TEST(ExactOutputs, orbitsweep_small_ion)
{
  /* The field search over three and over five sites; partial charges, every
   * atom charged (also an anion), the three-site gas; the axis mode with more
   * orientations than axes. */
  os::Case partial = os::smallIon();
  os::Case charged = allCharged(os::smallIon(), 0.2);
  os::Case anion = allCharged(os::smallIon(), -0.2);
  anion[os::z] = -1;
  runOrbitsweep("orbitsweep_small_ion",
                {{"partial_random", withCounts(partial, 60, 2, 1)},
                 {"partial_axis", withCounts(partial, 40, 4, 0)},
                 {"charged_random", withCounts(charged, 60, 2, 1)},
                 {"charged_axis", withCounts(charged, 40, 3, 0)},
                 {"anion_random", withCounts(anion, 40, 1, 1)},
                 {"three_site_random", withCounts(threeSiteGas(charged), 30, 1, 1)},
                 {"three_site_axis", withCounts(threeSiteGas(charged), 20, 3, 0)}});
}

TEST(ExactOutputs, orbitsweep_ring_and_cluster)
{
  /* A twelve-atom ring on the four-column table (one central charge, searched
   * when it exceeds one), and a 200-atom cluster in every charge layout. */
  os::Case ring12 = orbitsweepIon(ring(12, 2.8), {});
  os::Case ring12z2 = ring12;
  ring12z2[os::z] = 2;
  std::vector<Point> ball = cluster(200, 10.0, 1.2, 2024);
  std::vector<double> partialQ(200, NAN), mixedQ(200);
  for (int i = 0; i < 200; i++) {
    if (i % 20 == 0) {
      partialQ[static_cast<size_t>(i)] = 0.1;
    }
    mixedQ[static_cast<size_t>(i)] = i % 2 == 0 ? 0.255 : -0.245;
  }
  os::Case partial200 = orbitsweepIon(ball, partialQ);
  os::Case charged200 = orbitsweepIon(ball, mixedQ);
  runOrbitsweep("orbitsweep_ring_and_cluster",
                {{"ring12_random", withCounts(ring12, 60, 2, 1)},
                 {"ring12_z2_axis", withCounts(ring12z2, 40, 3, 0)},
                 {"cluster200_partial_random", withCounts(partial200, 20, 1, 1)},
                 {"cluster200_partial_axis", withCounts(partial200, 10, 3, 0)},
                 {"cluster200_charged_random", withCounts(charged200, 20, 1, 1)},
                 {"cluster200_three_site_random", withCounts(threeSiteGas(charged200), 8, 1, 1)}});
}

TEST(ExactOutputs, orbitsweep_rod)
{
  /* A 60 angstrom rod: the box faces win over the sphere, with the one central
   * charge (no field search) and with the search over two end charges or over
   * every atom, in all three kernels. */
  std::vector<Point> rod;
  for (int i = 0; i < 40; i++) {
    rod.push_back({1.5 * i - 29.25, 0.3 * (i % 2), -0.2 * (i % 3)});
  }
  std::vector<double> ends(40, NAN), every(40, 1.0 / 40);
  ends[0] = 0.5;
  ends[39] = 0.5;
  os::Case central = orbitsweepIon(rod, {});
  os::Case partial = orbitsweepIon(rod, ends);
  os::Case charged = orbitsweepIon(rod, every);
  runOrbitsweep("orbitsweep_rod",
                {{"central_random", withCounts(central, 60, 2, 1)},
                 {"central_axis", withCounts(central, 40, 3, 0)},
                 {"ends_axis", withCounts(partial, 40, 3, 0)},
                 {"every_random", withCounts(charged, 60, 2, 1)},
                 {"every_axis", withCounts(charged, 40, 3, 0)},
                 {"three_site_axis", withCounts(threeSiteGas(charged), 20, 3, 0)}});
}

// ---------------------------------------------------------------- orbitdrift

// An orbitdrift ion in nitrogen at 300 K from positions and one charge per atom
// (NaN: uncharged), carbon masses, two frames 0.01 angstrom apart along y.
od::Case orbitdriftIon(const std::vector<Point> &xyz, const std::vector<double> &charges)
{
  od::Case c;
  c.nitrogen(300.0);
  const int n = static_cast<int>(xyz.size());
  c.rows = n;
  c.cols = 5;
  c.atoms.assign(static_cast<size_t>(5 * n), 0.0);
  const double radius[3] = {1.7, 1.55, 1.2};
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < 3; j++) {
      c.atom(i, j) = xyz[static_cast<size_t>(i)][static_cast<size_t>(j)];
    }
    c.atom(i, 3) = radius[i % 3];
    c.atom(i, 4) = charges[static_cast<size_t>(i)];
  }
  c.mass.assign(static_cast<size_t>(n), 12.011);
  c.frameRows = 2 * n;
  c.frames.assign(static_cast<size_t>(3 * c.frameRows), 0.0);
  for (int f = 0; f < 2; f++) {
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < 3; j++) {
        c.frame(f * n + i, j) = c.atom(i, j) + (j == 1 ? 0.01 * f : 0.0);
      }
    }
  }
  c[od::Number_atoms] = n;
  return c;
}

// Partial charges of both signs adding up to +1 (within rounding), every
// `strongEvery`-th one (when not 0) +1.8 or -2.0.
std::vector<double> partialCharges(int n, uint64_t seed, int strongEvery)
{
  Lcg g(seed);
  std::vector<double> q(static_cast<size_t>(n));
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    q[static_cast<size_t>(i)] = 0.4 * (g.next() - 0.5);
    if (strongEvery > 0 && i % strongEvery == strongEvery / 2) {
      q[static_cast<size_t>(i)] = i % 2 ? 1.8 : -2.0;
    }
    sum += q[static_cast<size_t>(i)];
  }
  for (double &x : q) {
    x += (1.0 - sum) / n;
  }
  return q;
}

struct OrbitdriftCall {
  const char *name;
  od::Case c;
};

// Every call in a freshly loaded module with one and with four threads.
Outputs orbitdrift(const od::Case &c, int threads, const std::string &name)
{
  omp_set_num_threads(threads);
  mexhost_Module *m = mexhost_load(MEX_DIR "/orbitdrift_mex.mex");
  EXPECT_NE(m, nullptr);
  if (m == nullptr) {
    return {};
  }
  od::HostInputs h(c);
  mexhost_clearPrinted();
  mexhost_Result r = mexhost_call(m, 16, h.in);
  Outputs outs = takeOutputs(name, r);
  mexhost_unload(m);
  return outs;
}

TEST(ExactOutputs, orbitdrift)
{
  Group g("orbitdrift");
  std::vector<OrbitdriftCall> calls;
  od::Case line12;
  line12.nitrogen(300.0);
  line12.line(12, 5, 12, 2);
  calls.push_back({"line12_charged_box", line12});
  od::Case line12Sphere = line12;
  line12Sphere[od::boxdomain] = 0.0;
  line12Sphere[od::random_C] = 1.0;
  calls.push_back({"line12_charged_sphere_maxwell", line12Sphere});
  od::Case c40 = orbitdriftIon(cluster(40, 6.5, 1.4, 41), partialCharges(40, 5, 0));
  c40[od::N_total] = 30.0;
  calls.push_back({"cluster40_partial_box", c40});
  od::Case c40Specular = c40;
  c40Specular[od::diffusive] = 0.0;
  c40Specular[od::boxdomain] = 0.0;
  calls.push_back({"cluster40_partial_sphere_specular", c40Specular});
  od::Case c70 = orbitdriftIon(cluster(70, 8.0, 1.4, 43), partialCharges(70, 9, 9));
  c70[od::N_total] = 24.0;
  c70[od::boxdomain] = 0.0;
  calls.push_back({"cluster70_strong_sites_sphere", c70});
  calls.push_back({"five_moving_atoms_box", od::smallIon()});
  for (const OrbitdriftCall &call : calls) {
    for (int threads : {1, 4}) {
      const std::string name = std::string(call.name) + "/t" + std::to_string(threads);
      Outputs outs = orbitdrift(call.c, threads, name);
      ASSERT_FALSE(outs.empty()) << name;
      g.check(name, outs);
    }
  }
  g.finish();
}

// ---------------------------------------------------------------- spintrace

namespace st = spintrace_test;

const double kCoulomb = 8.9875517923e9, kElementary = 1.602176634e-19;
const double kSiteCharge = 0.4825 * kElementary; /* end-site charge of the gas molecule */

// A spintrace ion in nitrogen at 300 K from positions (ångström) and charges in
// elementary charges; the induced dipole on when dipol is set; the three-site gas
// when threeSite is.
st::Case spintraceIon(const std::vector<Point> &xyz, const std::vector<double> &q, double dipol,
                      bool threeSite)
{
  st::Case c;
  c.fx.clear();
  c.fy.clear();
  c.fz.clear();
  c.pcharge.clear();
  c.const_k.clear();
  c.rad.clear();
  for (size_t i = 0; i < xyz.size(); i++) {
    c.fx.push_back(xyz[i][0] * 1e-10);
    c.fy.push_back(xyz[i][1] * 1e-10);
    c.fz.push_back(xyz[i][2] * 1e-10);
    c.pcharge.push_back(q[i] * kElementary * kCoulomb);
    c.const_k.push_back(q[i] * kElementary * kCoulomb * kSiteCharge);
    c.rad.push_back(i == 0 ? 1.7 : 1.2);
  }
  c.inatom = static_cast<double>(xyz.size());
  c.setLJ(4 * 1e-21 * pow(3.3e-10, 6), 4 * 1e-21 * pow(3.3e-10, 12));
  c.dipol = dipol;
  c.qpol_calc = threeSite ? 1 : 0;
  c.const1 = threeSite ? kSiteCharge : 0;
  c.const12 = threeSite ? 2 * kSiteCharge : 0;
  c.t = 300;
  c.mu = 28 * 1.66053907e-27;
  return c;
}

// The 2-, 3- and 4-point Gauss-Laguerre rules as recorded, written out so the
// inputs do not depend on the linear-algebra library's last bits.
void setRule(st::Case &c, int n)
{
  static const std::vector<double> x[3] = {
      {0x1.2bec333018868p-1, 0x1.b504f333f9de6p+1},
      {0x1.a9c0ce2f93646p-2, 0x1.25aafa95a0757p+1, 0x1.928e75d2368fp+2},
      {0x1.4a49f10943394p-2, 0x1.beea33141aa2bp+0, 0x1.2257fca86959p+2, 0x1.2ca46bc0fde56p+3}};
  static const std::vector<double> w[3] = {
      {0x1.b504f333f9de6p-1, 0x1.2bec333018867p-3},
      {0x1.6c14620c1eb87p-1, 0x1.1d33c0b424cbp-2, 0x1.546f6673b87ebp-7},
      {0x1.34d09d6130e39p-1, 0x1.6dff2a6bff6b5p-2, 0x1.3e91dae90468ap-5, 0x1.1abee8fc80706p-11}};
  c.gst = x[n - 2];
  c.w = w[n - 2];
  c.inp = n;
}

st::Case withSampling(st::Case c, double itn, double imp, int rule, double rr, double i2)
{
  c.itn = itn;
  c.imp = imp;
  setRule(c, rule);
  c.rr = rr;
  c.i2 = i2;
  return c;
}

// The two spintrace ions: five atoms about a central one and a 30-atom cluster,
// with their charges (elementary charges).
const std::vector<Point> five = {{0.0, 0.0, 0.0}, {1.2, 0.4, -0.7}, {-1.1, 0.9, 0.2},
                                 {0.3, -1.3, 0.5}, {-0.2, 0.1, 1.4}};
const std::vector<double> q5 = {0.6, 0.1, 0.1, 0.1, 0.1};
const std::vector<Point> thirty = cluster(30, 4.5, 1.3, 77);
const std::vector<double> q30 = [] {
  std::vector<double> q(30);
  for (size_t i = 0; i < 30; i++) {
    q[i] = i % 3 == 0 ? 0.3 - 0.1 * (i % 2) : (i % 2 == 0 ? -0.05 : 0.02);
  }
  return q;
}();

void runSpintrace(const char *group, const std::vector<std::pair<const char *, st::Case>> &calls)
{
  Group g(group);
  omp_set_num_threads(8); /* the team can be as large as any count asked for */
  st::Module mod;
  ASSERT_NE(mod.m, nullptr);
  for (const auto &call : calls) {
    for (double threads : {1.0, 4.0}) {
      st::Case c = call.second;
      c.Numthreads = threads;
      const std::string name = std::string(call.first) + "/t" + std::to_string(int(threads));
      mexhost_Result r = mod.call(c);
      Outputs outs = takeOutputs(name, r);
      ASSERT_FALSE(outs.empty()) << name;
      g.check(name, outs);
    }
  }
  g.finish();
}

TEST(ExactOutputs, spintrace_single_site)
{
  st::Case atom = withSampling(st::Case(), 2, 24, 3, 2, 7);
  st::Case hot = withSampling(st::Case(), 1, 16, 4, 4, 5489);
  hot.setReducedTemperature(2.0);
  st::Case offCentre = withSampling(st::Case(), 1, 16, 2, 3, 11);
  offCentre.fx = {3e-10};
  offCentre.fy = {-2e-10};
  offCentre.fz = {3.46e-10};
  runSpintrace("spintrace_single_site",
               {{"atom", atom},
                {"atom_hot_rr4", hot},
                {"atom_off_centre_rr3", offCentre},
                {"five_neutral", withSampling(spintraceIon(five, std::vector<double>(5, 0.0), 0,
                                                           false),
                                              2, 12, 2, 2, 3)},
                {"five_charged_dipole",
                 withSampling(spintraceIon(five, q5, 9.7e-41, false), 2, 12, 2, 2, 3)},
                {"thirty_charged_dipole",
                 withSampling(spintraceIon(thirty, q30, 9.7e-41, false), 1, 10, 2, 2, 19)}});
}

TEST(ExactOutputs, spintrace_three_site)
{
  runSpintrace("spintrace_three_site",
               {{"five_neutral", withSampling(spintraceIon(five, std::vector<double>(5, 0.0), 0,
                                                           true),
                                              2, 12, 2, 2, 3)},
                {"five_charged", withSampling(spintraceIon(five, q5, 0, true), 2, 12, 2, 2, 3)},
                {"five_charged_dipole",
                 withSampling(spintraceIon(five, q5, 9.7e-41, true), 2, 16, 2, 3, 8)},
                {"thirty_charged_dipole",
                 withSampling(spintraceIon(thirty, q30, 9.7e-41, true), 1, 8, 2, 2, 19)}});
}

// ---------------------------------------------------------------- shadowcast

struct ShadowIon {
  std::vector<double> x, y, z, rad; // metres; ångström
};

ShadowIon shadowIon(const std::vector<Point> &xyz, const std::vector<double> &radii)
{
  ShadowIon ion;
  for (size_t i = 0; i < xyz.size(); i++) {
    ion.x.push_back(xyz[i][0] * 1e-10);
    ion.y.push_back(xyz[i][1] * 1e-10);
    ion.z.push_back(xyz[i][2] * 1e-10);
    ion.rad.push_back(radii[i % radii.size()]);
  }
  return ion;
}

// Random atoms in a ball, without the gap of cluster(): a dense ion of the size
// the binned hit test is for, built in linear time.
std::vector<Point> globe(int n, double R, uint64_t seed)
{
  Lcg g(seed);
  std::vector<Point> p;
  while (static_cast<int>(p.size()) < n) {
    Point q = {(2 * g.next() - 1) * R, (2 * g.next() - 1) * R, (2 * g.next() - 1) * R};
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] <= R * R) {
      p.push_back(q);
    }
  }
  return p;
}

struct ShadowCall {
  std::string name;
  const ShadowIon *ion;
  double radgas, randPoints, nRot, i2, threads;
};

Outputs shadowcast(const ShadowCall &c)
{
  mexhost_Module *m = mexhost_load(MEX_DIR "/shadowcast_mex.mex");
  EXPECT_NE(m, nullptr);
  if (m == nullptr) {
    return {};
  }
  auto row = [](const std::vector<double> &v) {
    return mexhost_matrix(1, static_cast<mwSize>(v.size()), v.data());
  };
  std::vector<mxArray *> own = {row(c.ion->x),
                                row(c.ion->y),
                                row(c.ion->z),
                                mexhost_scalar(c.radgas),
                                mexhost_scalar(c.randPoints),
                                mexhost_scalar(c.nRot),
                                row(c.ion->rad),
                                mexhost_scalar(static_cast<double>(c.ion->x.size())),
                                mexhost_scalar(c.i2),
                                mexhost_scalar(c.threads)};
  mexhost_Result r = mexhost_call(m, 1, std::vector<const mxArray *>(own.begin(), own.end()));
  Outputs outs = takeOutputs(c.name, r);
  for (mxArray *a : own) {
    mxDestroyArray(a);
  }
  mexhost_unload(m);
  return outs;
}

TEST(ExactOutputs, shadowcast)
{
  Group g("shadowcast");
  omp_set_num_threads(8); /* the team can be as large as any count asked for */
  const ShadowIon atom = shadowIon({{0.0, 0.0, 0.0}}, {1.5});
  const ShadowIon ring8 = shadowIon(ring(8, 3.0), {1.7, 1.2});
  const ShadowIon ball = shadowIon(cluster(500, 12.0, 1.1, 99), {1.7, 1.55, 1.2, 1.8});
  std::vector<ShadowCall> calls;
  auto add = [&](const char *ion, const ShadowIon *p, double radgas, double points, double nRot,
                 double i2, std::vector<double> threads) {
    for (double t : threads) {
      calls.push_back({std::string(ion) + "_rot" + std::to_string(int(nRot)) + "/t" +
                           std::to_string(int(t)),
                       p, radgas, points, nRot, i2, t});
    }
  };
  add("atom", &atom, 0.0, 2000, 3, 1, {1, 4});
  add("atom", &atom, 0.2, 1500, 8, 42, {1, 4});
  // More orientations than the host is asked for in one draw.
  add("atom", &atom, 0.3, 20, 5000, 23, {1, 3});
  add("ring8", &ring8, 0.2, 1000, 5, 3, {1, 4});
  add("ring8", &ring8, 0.2, 1000, 16, 9, {1, 3, 4});
  add("cluster500", &ball, 0.2, 400, 1, 11, {1, 4});
  add("cluster500", &ball, 0.2, 400, 7, 12, {1, 3, 4});
  add("cluster500", &ball, 0.2, 300, 16, 5, {1, 4});
  // Ions large enough for the binned hit test: a dense globe with many points,
  // atoms that are not numbers (left out, or making the estimate NaN), radii
  // that radgas makes negative, two clusters far apart and a long rod (coarse
  // and many cells).
  const ShadowIon globe3000 = shadowIon(globe(3000, 20.0, 7), {1.0, 1.9, 1.45, 1.2});
  add("globe3000", &globe3000, 1.0, 2000, 6, 21, {1, 4});
  add("globe3000", &globe3000, 1.0, 20000, 2, 22, {1});
  ShadowIon ballNaN = ball;
  ballNaN.x[7] = NAN;
  ballNaN.y[123] = NAN;
  ballNaN.z[301] = NAN;
  add("cluster500nan", &ballNaN, 0.2, 800, 5, 13, {1, 3});
  ShadowIon ballNaNRad = ball;
  ballNaNRad.rad[222] = NAN;
  add("cluster500nanrad", &ballNaNRad, 0.2, 400, 2, 14, {1});
  ShadowIon ballInf = ball;
  ballInf.x[10] = INFINITY;
  add("cluster500inf", &ballInf, 0.2, 400, 2, 15, {1});
  add("cluster500negrad", &ball, -1.3, 800, 4, 16, {1, 4});
  ShadowIon twoBalls = shadowIon(cluster(250, 9.0, 1.1, 31), {1.5, 1.8});
  for (size_t k = 0; k < 250; k++) {
    twoBalls.x.push_back(twoBalls.x[k] + 400e-10);
    twoBalls.y.push_back(twoBalls.y[k]);
    twoBalls.z.push_back(twoBalls.z[k] - 100e-10);
    twoBalls.rad.push_back(twoBalls.rad[k]);
  }
  add("twoclusters", &twoBalls, 0.5, 1500, 4, 17, {1, 4});
  std::vector<Point> line;
  for (int k = 0; k < 400; k++) {
    line.push_back({5.0 * k - 1000.0, 0.3 * (k % 3), 0.2 * (k % 5)});
  }
  const ShadowIon rod = shadowIon(line, {1.6, 1.3});
  add("rod400", &rod, 0.4, 1500, 3, 18, {1, 3});
  for (const ShadowCall &c : calls) {
    Outputs outs = shadowcast(c);
    ASSERT_FALSE(outs.empty()) << c.name;
    g.check(c.name, outs);
  }
  g.finish();
}

} // namespace
