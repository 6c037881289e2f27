// The trajectory regions through the engine: a hard sphere's cross section in
// the specular and Epstein limits from sphere and from box injection, the
// tensor mode on a sphere, call-to-call reproducibility for a fixed thread
// count with streams that continue between calls, and the counts of
// trajectories that used every flight. Tolerances come from the spread of
// independent calls.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "orbitdrift_case.h"

using namespace od;

namespace {

const double kPi = 3.141592653589793;
const double kA = 3.0; // contact radius, angstrom
#if defined(__SANITIZE_ADDRESS__)
const int kCalls = 5;
const double kTraj = 3000.0;
const double kSeBound = 0.05; // fewer shots under the sanitizers, wider bound
#else
const int kCalls = 6;
const double kTraj = 5000.0;
const double kSeBound = 0.03;
#endif

// One heavy hard sphere at rest with no induced-dipole force. `box`: two
// uncharged point sites 15 Å either side (atoms of radius 0, never touched)
// make the domain a search box much longer than wide, which the driver injects
// through its faces; the three axis orientations (tensor mode) keep the rod on
// an axis. Otherwise the ion's charge sits at the centre and the injection
// sphere is used, in one random orientation.
Case hardSphere(double a_, double diffusive_, double random_C_, bool box = false)
{
  Case c;
  c.nitrogen(300.0);
  if (box) {
    c.rows = 3;
    c.cols = 5;
    c.atoms = {0.0, -15.0, 15.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, kA, 0.0, 0.0, NAN, 0.0, 0.0};
    c.mass = {1e6, 1e6, 1e6};
  } else {
    c.rows = 1;
    c.cols = 4;
    c.atoms = {0.0, 0.0, 0.0, kA};
    c.mass = {1e6};
  }
  c.frameRows = 2 * c.rows;
  c.frameCols = 3;
  c.frames.assign(3 * (size_t)c.frameRows, 0.0);
  for (int f = 0; f < 2; f++) {
    for (int i = 0; i < c.rows; i++) {
      for (int j = 0; j < 3; j++) {
        c.frame(f * c.rows + i, j) = c.atom(i, j);
      }
    }
  }
  c[Number_atoms] = c.rows;
  c[r_probe] = 0.0;
  c[Force_const] = 0.0;
  c[Kappa] = 0.0;
  c[a] = a_;
  c[diffusive] = diffusive_;
  c[random_C] = random_C_;
  // Flux-weighted Maxwell speeds scaled to mean v_c2: mean 3 sqrt(pi) / 4 v_c_t.
  c[v_c2] = random_C_ == 1.0 ? 3.0 * sqrt(kPi) / 4.0 * c[v_c_t] : 0.0;
  c[deltatenhance] = 200.0; // steps short beside the sphere: no grazing misses
  c[multiplier] = 20.0;
  c[boxdomain] = 0.0;
  c[N_total] = box ? 4.0 * kTraj : kTraj;
  c[n_rotations] = box ? 3.0 : 1.0;
  c[ClassicHS] = box ? 0.0 : 1.0;
  return c;
}

struct Estimate {
  double mean, se;
  int spheres, boxes;
};

// Cross section A over pi a^2 from independent calls (the loop streams continue
// from call to call).
Estimate crossSection(Engine &eng, const Case &c)
{
  std::vector<double> v;
  Estimate est{0, 0, 0, 0};
  for (int k = 0; k < kCalls; k++) {
    Engine::Run r = eng.run(c);
    EXPECT_TRUE(r.ok) << r.id << " " << r.message;
    v.push_back(r[9] / (kPi * kA * kA));
    est.spheres += r.diag.spheres;
    est.boxes += r.diag.boxes;
  }
  double m = 0.0, s = 0.0;
  for (double x : v) {
    m += x;
  }
  m /= v.size();
  for (double x : v) {
    s += (x - m) * (x - m);
  }
  est.mean = m;
  est.se = sqrt(s / (v.size() - 1) / v.size());
  return est;
}

} // namespace

TEST(orbitdrift_regions, hard_sphere_meets_specular_and_epstein_limits_by_sphere_and_box)
{
  Engine eng;
  struct Limit {
    const char *name;
    double a, diffusive, random_C, expected;
  } limits[] = {{"specular", 0.0, 1.0, 0.0, 1.0},
                {"diffuse_thermal", 1.0, 1.0, 1.0, 1.0 + kPi / 8.0}};
  for (bool box : {false, true}) {
    for (const Limit &l : limits) {
      Estimate e = crossSection(eng, hardSphere(l.a, l.diffusive, l.random_C, box));
      printf("  %-16s %s: %.4f +- %.4f (limit %.4f)\n", l.name, e.spheres ? "sphere" : "box",
             e.mean, e.se, l.expected);
      EXPECT_EQ(e.spheres == 0, box) << "injection domain";
      EXPECT_LT(e.se, kSeBound) << "too few shots to tell the limits apart";
      EXPECT_NEAR(e.mean, l.expected, 4.0 * e.se) << l.name << (box ? " box" : " sphere");
    }
  }
}

TEST(orbitdrift_regions, tensor_mode_on_a_sphere_gives_equal_rows_and_the_average_mobility)
{
  Engine eng;
  Case c = hardSphere(1.0, 1.0, 0.0);
  std::vector<double> rows[3], mobA, mobB, avg;
  for (int k = 0; k < kCalls; k++) {
    Case t = c;
    t[ClassicHS] = 0.0;
    t[n_rotations] = 3.0;
    Engine::Run r = eng.run(t);
    ASSERT_TRUE(r.ok) << r.id;
    ASSERT_EQ(r.resultRows, 3);
    for (int i = 0; i < 3; i++) {
      rows[i].push_back(r.results[i + 3 * i]); // the diagonal: along each axis
    }
    mobA.push_back(r[10]);
    mobB.push_back(r[12]);
    Engine::Run m = eng.run(c);
    avg.push_back(m[10]);
  }
  auto stat = [](const std::vector<double> &v, double *se) {
    double m = 0, s = 0;
    for (double x : v) {
      m += x;
    }
    m /= v.size();
    for (double x : v) {
      s += (x - m) * (x - m);
    }
    *se = sqrt(s / (v.size() - 1) / v.size());
    return m;
  };
  double se0, se1, se2, seA, seB, seM;
  double r0 = stat(rows[0], &se0), r1 = stat(rows[1], &se1), r2 = stat(rows[2], &se2);
  EXPECT_NEAR(r0, r1, 4.0 * sqrt(se0 * se0 + se1 * se1));
  EXPECT_NEAR(r0, r2, 4.0 * sqrt(se0 * se0 + se2 * se2));
  double A = stat(mobA, &seA), B = stat(mobB, &seB), M = stat(avg, &seM);
  EXPECT_NEAR(A, M, 4.0 * sqrt(seA * seA + seM * seM));
  EXPECT_NEAR(B, M, 4.0 * sqrt(seB * seB + seM * seM));
}

TEST(orbitdrift_regions, calls_repeat_bit_for_bit_from_the_same_streams_and_continue_them)
{
  // A fresh set-up of the streams (as a fresh module load) and the same thread
  // count give the same outputs; the next call continues the streams and differs.
  Case c = smallIon();
  c[N_total] = 200.0;
  std::vector<double> first, second, again;
  {
    Engine eng;
    first = eng.run(c).results;
    second = eng.run(c).results;
  }
  {
    Engine eng;
    again = eng.run(c).results;
  }
  ASSERT_EQ(first.size(), again.size());
  EXPECT_EQ(memcmp(first.data(), again.data(), first.size() * sizeof(double)), 0);
  EXPECT_NE(memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);
}

TEST(orbitdrift_regions, trajectories_that_use_every_flight_are_counted)
{
  // With one flight every trajectory that touches the sphere ends inside the
  // flight loop: it returns 0, still counts, and shows in the diagnostics; with
  // twenty flights none does.
  Engine eng;
  Case c = hardSphere(0.0, 1.0, 0.0);
  c[N_total] = 400.0;
  c[multiplier] = 1.0;
  Engine::Run one = eng.run(c);
  EXPECT_GT(one.diag.flightsUsedUp, 0.0);
  EXPECT_LE(one.diag.flightsUsedUp, one[7]);
  EXPECT_EQ(one.diag.stepCapped, 0.0);
  c[multiplier] = 20.0;
  Engine::Run twenty = eng.run(c);
  EXPECT_EQ(twenty.diag.flightsUsedUp, 0.0);
  EXPECT_EQ(twenty[7], 400.0);
}
