/* Rules all three trajectory integrators share: straight flight far from the ion,
 * step-length clamps and the unclamped first step, the step cap, the sign rule of
 * the result, NaN inputs running through, and concurrent calls. */
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>

#include <functional>
#include <vector>

#include "kernel_fixtures.h"

using namespace kfix;

namespace {

const Kernel kAllKernels[] = {kGeneral, kAllCharged, kMolecule};

double ceilingOf(Kernel k) { return k == kMolecule ? 4e-13 : 2e-13; }

/* A few charged atoms close together: trajectories through them are deflected. */
Scene smallIon()
{
  Scene sc;
  sc.atoms = {{{0.0, 0.0, 0.0}}, {{1.5e-10, 1.0e-10, 0.0}}, {{-1.0e-10, 0.5e-10, 1.0e-10}}};
  sc.q = {1.0, -0.5, 0.5};
  for (int i = 0; i < 3; i++) {
    sc.c6.push_back(c6Of(1.34e-21, 3.4e-10));
    sc.c12.push_back(c12Of(1.34e-21, 3.4e-10));
  }
  return sc;
}

Shot throughIon(Vec3 entry, Vec3 dir)
{
  Shot s;
  s.entry = entry;
  double n = norm3(dir);
  for (int j = 0; j < 3; j++) {
    s.dir[j] = dir[j] / n;
  }
  for (int j = 0; j < 6; j++) {
    s.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 2e-9;
  }
  return s;
}

} // namespace

TEST(orbitsweep_trajectory_rules, far_particle_flies_straight_at_the_step_ceiling)
{
  /* Entry at the centre of a 40 angstrom box, nothing near: the particle keeps its
   * velocity, returns no momentum transfer, and after the first step (dt0) every
   * step is the ceiling, so the step count follows from the distance to the wall. */
  const Vec3 dirs[] = {{{1.0, 0.0, 0.0}},  {{0.0, -1.0, 0.0}},      {{0.0, 0.0, 1.0}},
                       {{0.6, 0.8, 0.0}},  {{1.0 / 3, -2.0 / 3, 2.0 / 3}},
                       {{-0.48, 0.6, 0.64}}};
  for (Kernel k : kAllKernels) {
    for (const Vec3 &d : dirs) {
      Shot s;
      s.dir = d;
      s.dt0 = 1e-14;
      Flight r = shoot(k, farAtom(), s);
      SCOPED_TRACE(kernelName(k));
      SCOPED_TRACE(testing::Message() << "dir " << d[0] << " " << d[1] << " " << d[2]);
      ASSERT_TRUE(r.outcome.left);
      EXPECT_FALSE(r.outcome.capped);
      double scale = s.m_gas * s.L * s.v_c_t;
      for (int j = 0; j < 3; j++) {
        EXPECT_LE(fabs(r.result[j]), 1e-12 * scale);
      }
      EXPECT_EQ(r.outcome.dtMin, 1e-14);
      EXPECT_EQ(r.outcome.dtMax, ceilingOf(k));
      double reach = 2e-9 / fmax(fabs(d[0]), fmax(fabs(d[1]), fabs(d[2])));
      double v = s.L * s.v_c_t;
      double expected = 2.0 + floor((reach - v * s.dt0) / (v * ceilingOf(k)));
      EXPECT_NEAR(r.outcome.steps, expected, 1.0);
    }
  }
}

TEST(orbitsweep_trajectory_rules, first_step_takes_dt0_unclamped_then_clamps)
{
  struct Case {
    const char *why;
    double dt0, deltatenhance, wall; /* wall: x of the exit face, m */
    double dtMin, dtMax;             /* < 0: the kernel's ceiling */
  };
  const Case cases[] = {
      {"dt0 above the ceiling is used once", 1e-12, 10.0, 2e-9, -1.0, 1e-12},
      {"dt0 below the floor is used once, then the floor", 1e-18, 1e40, 5e-12, 1e-18, 1e-16},
      {"a tiny step length is raised to the floor", 1e-16, 1e40, 5e-12, 1e-16, 1e-16},
  };
  for (Kernel k : kAllKernels) {
    for (const Case &c : cases) {
      SCOPED_TRACE(kernelName(k));
      SCOPED_TRACE(c.why);
      Shot s;
      s.dt0 = c.dt0;
      s.deltatenhance = c.deltatenhance;
      s.box[0] = 0.0; /* the entry is on the face x = 0 */
      s.box[1] = c.wall;
      Flight r = shoot(k, farAtom(), s);
      EXPECT_TRUE(r.outcome.left);
      EXPECT_EQ(r.outcome.dtMin, c.dtMin < 0 ? ceilingOf(k) : c.dtMin);
      EXPECT_EQ(r.outcome.dtMax, c.dtMax < 0 ? ceilingOf(k) : c.dtMax);
    }
  }
}

TEST(orbitsweep_trajectory_rules, step_cap_zeroes_the_result_and_reports_it)
{
  /* At the floor step of 1e-16 s the particle advances v * 1e-16 per step; a wall
   * half a step beyond step K makes it leave on step K + 1. A weak atom 20 angstrom
   * off the path gives the uncapped trajectory a clear momentum transfer. */
  struct Case {
    const char *why;
    double stepsToWall; /* wall position in steps; < 0: no wall within reach */
    int32_T steps;
    bool left, capped;
  };
  const Case cases[] = {
      {"leaves on the step before the cap: counted normally", 49998.5, 49999, true, false},
      {"leaves on exactly the last step: zeroed", 49999.5, ORBITSWEEP_STEP_CAP, true, true},
      {"never leaves: zeroed", -1.0, ORBITSWEEP_STEP_CAP, false, true},
  };
  Scene sc;
  sc.atoms = {{{1.05e-9, 2e-9, 0.0}}};
  sc.q = {0.0};
  sc.c6 = {c6Of(1.34e-21, 3.4e-10)};
  sc.c12 = {c12Of(1.34e-21, 3.4e-10)};
  for (Kernel k : kAllKernels) {
    for (const Case &c : cases) {
      SCOPED_TRACE(kernelName(k));
      SCOPED_TRACE(c.why);
      Shot s;
      s.dt0 = 1e-16;
      s.deltatenhance = 1e40;
      s.box[0] = 0.0;
      double h = s.L * s.v_c_t * 1e-16;
      s.box[1] = c.stepsToWall > 0 ? c.stepsToWall * h : 1.0;
      Flight r = shoot(k, sc, s);
      EXPECT_EQ(r.outcome.steps, c.steps);
      EXPECT_EQ(r.outcome.left, c.left);
      EXPECT_EQ(r.outcome.capped, c.capped);
      double transfer = fabs(r.result[0]) + fabs(r.result[1]) + fabs(r.result[2]);
      if (c.capped) {
        EXPECT_EQ(transfer, 0.0);
      } else {
        EXPECT_GT(transfer, 1e-5 * s.m_gas * s.L * s.v_c_t);
      }
    }
  }
}

TEST(orbitsweep_trajectory_rules, mirrored_shot_gives_mirrored_transfer_times_sign_of_dx)
{
  /* Mirroring ion, entry and direction in x mirrors every step exactly; the result
   * carries sign(d_x), so the mirror image returns (R_x, -R_y, -R_z) bit for bit.
   * A direction with d_x = 0 returns zero whatever happened on the way. */
  for (Kernel k : kAllKernels) {
    SCOPED_TRACE(kernelName(k));
    Scene sc = smallIon();
    Shot s = throughIon({{-20.0, 3.0, 1.0}}, {{1.0, -0.1, 0.05}});
    Flight r = shoot(k, sc, s);
    ASSERT_TRUE(r.outcome.left);
    ASSERT_FALSE(r.outcome.capped);
    ASSERT_GT(fabs(r.result[1]), 1e-3 * s.m_gas * s.L * s.v_c_t) << "the fixture must deflect";

    Scene mirror = sc;
    for (Vec3 &a : mirror.atoms) {
      a[0] = -a[0];
    }
    Shot ms = s;
    ms.entry[0] = -s.entry[0];
    ms.dir[0] = -s.dir[0];
    Flight mr = shoot(k, mirror, ms);
    EXPECT_EQ(mr.outcome.steps, r.outcome.steps);
    /* The point particle's arithmetic is mirror-exact. The molecule's is not:
     * mirroring swaps its two end sites along x, and with them the order of two
     * additions. */
    double tol = k == kMolecule ? 1e-9 * s.m_gas * s.L * s.v_c_t : 0.0;
    EXPECT_NEAR(mr.result[0], r.result[0], tol);
    EXPECT_NEAR(mr.result[1], -r.result[1], tol);
    EXPECT_NEAR(mr.result[2], -r.result[2], tol);

    Shot side = throughIon({{1.0, -20.0, 0.5}}, {{0.0, 1.0, 0.0}});
    Flight z = shoot(k, sc, side);
    EXPECT_TRUE(z.outcome.left);
    EXPECT_EQ(z.result[0], 0.0);
    EXPECT_EQ(z.result[1], 0.0);
    EXPECT_EQ(z.result[2], 0.0);
  }
}

TEST(orbitsweep_trajectory_rules, nan_inputs_run_through_without_a_crash)
{
  /* A NaN reaching the position keeps the particle inside for good (a NaN
   * coordinate is never outside): 50000 steps, zero result. A NaN entering only
   * the result formula comes out as a NaN result. */
  enum Expect { kCappedZero, kNaNResult, kFinite };
  struct Case {
    const char *what;
    std::function<void(Scene &, Shot &)> poison;
    Expect point, molecule;
  };
  const double nan = NAN;
  const Case cases[] = {
      {"entry point", [=](Scene &, Shot &s) { s.entry[0] = nan; }, kCappedZero, kCappedZero},
      {"direction", [=](Scene &, Shot &s) { s.dir[1] = nan; }, kCappedZero, kCappedZero},
      {"reduced speed", [=](Scene &, Shot &s) { s.L = nan; }, kCappedZero, kCappedZero},
      {"first step", [=](Scene &, Shot &s) { s.dt0 = nan; }, kCappedZero, kCappedZero},
      {"domain bounds",
       [=](Scene &, Shot &s) {
         for (double &b : s.box) {
           b = nan;
         }
       },
       kCappedZero, kCappedZero},
      /* A NaN step length stays NaN through the clamp, and the next drift makes
       * the position NaN. */
      {"step divisor", [=](Scene &, Shot &s) { s.deltatenhance = nan; }, kCappedZero,
       kCappedZero},
      {"speed scale of the step", [=](Scene &, Shot &s) { s.v_c = nan; }, kCappedZero,
       kCappedZero},
      {"speed unit", [=](Scene &, Shot &s) { s.v_c_t = nan; }, kCappedZero, kCappedZero},
      {"atom coordinate", [=](Scene &sc, Shot &) { sc.atoms[0][1] = nan; }, kCappedZero,
       kCappedZero},
      {"Lennard-Jones coefficient", [=](Scene &sc, Shot &) { sc.c6[0] = nan; }, kCappedZero,
       kCappedZero},
      {"site charge", [=](Scene &sc, Shot &) { sc.q[0] = nan; }, kCappedZero, kCappedZero},
      {"dipole factor", [=](Scene &sc, Shot &) { sc.Force_const = nan; }, kCappedZero,
       kCappedZero},
      /* Only the result uses the mass in the point kernels; the three-site kernel
       * weighs its orientations by energies in joules. */
      {"gas mass", [=](Scene &, Shot &s) { s.m_gas = nan; }, kNaNResult, kCappedZero},
      {"strong-charge list entry",
       [=](Scene &sc, Shot &) {
         sc.highQFlag = 1.0;
         sc.highQList = {nan};
       },
       kFinite, kFinite},
  };
  for (Kernel k : kAllKernels) {
    for (const Case &c : cases) {
      SCOPED_TRACE(kernelName(k));
      SCOPED_TRACE(c.what);
      Scene sc = farAtom();
      Shot s;
      for (int j = 0; j < 6; j++) {
        s.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 4e-9; /* beyond 50000 floor steps */
      }
      c.poison(sc, s);
      Flight r = shoot(k, sc, s);
      Expect e = k == kMolecule ? c.molecule : c.point;
      switch (e) {
      case kCappedZero:
        EXPECT_EQ(r.outcome.steps, ORBITSWEEP_STEP_CAP);
        EXPECT_TRUE(r.outcome.capped);
        for (int j = 0; j < 3; j++) {
          EXPECT_EQ(r.result[j], 0.0);
        }
        break;
      case kNaNResult:
        EXPECT_TRUE(r.outcome.left);
        for (int j = 0; j < 3; j++) {
          EXPECT_TRUE(isnan(r.result[j]));
        }
        break;
      case kFinite:
        EXPECT_TRUE(r.outcome.left);
        for (int j = 0; j < 3; j++) {
          EXPECT_TRUE(isfinite(r.result[j]));
        }
        break;
      }
    }
  }
}

TEST(orbitsweep_trajectory_rules, a_step_length_that_is_not_a_number_is_not_clamped)
{
  /* The clamp compares plainly in every kernel: a NaN step length passes both
   * bounds, so no step but the first is ever taken at a number (the recorded
   * smallest and largest steps stay dt0) and the particle, lost in NaN, is
   * abandoned at the cap. */
  for (Kernel k : kAllKernels) {
    SCOPED_TRACE(kernelName(k));
    Shot s;
    s.deltatenhance = NAN;
    Flight r = shoot(k, farAtom(), s);
    EXPECT_EQ(r.outcome.steps, ORBITSWEEP_STEP_CAP);
    EXPECT_FALSE(r.outcome.left);
    EXPECT_EQ(r.outcome.dtMin, s.dt0);
    EXPECT_EQ(r.outcome.dtMax, s.dt0);
  }
}

TEST(orbitsweep_trajectory_rules, named_integrators_equal_the_record_entries_bit_for_bit)
{
  /* The integrators under their own names hand their arguments to the record
   * entries; a mix-up of two of the twenty would show in one of these flights. */
  Scene sc = smallIon();
  sc.q = {2.0, -0.5, 0.5};
  sc.highQFlag = 1.0;
  sc.highQList = {1.0};
  const Shot shots[] = {throughIon({{-20.0, 0.5, 0.2}}, {{1.0, -0.02, 0.01}}),
                        throughIon({{3.0, -20.0, -1.0}}, {{-0.1, 1.0, 0.05}}),
                        throughIon({{20.0, 1.0, 2.0}}, {{-1.0, 0.03, -0.2}})};
  for (Kernel k : kAllKernels) {
    SCOPED_TRACE(kernelName(k));
    for (const Shot &s0 : shots) {
      Shot s = s0;
      s.deltatenhance = 3.0;
      s.dt0 = 3e-15;
      Flight a = shoot(k, sc, s);
      Flight b = shootByName(k, sc, s);
      ASSERT_TRUE(a.outcome.left);
      EXPECT_EQ(a.outcome.steps, b.outcome.steps);
      EXPECT_EQ(a.outcome.dtMin, b.outcome.dtMin);
      EXPECT_EQ(a.outcome.dtMax, b.outcome.dtMax);
      for (int j = 0; j < 3; j++) {
        EXPECT_EQ(a.result[j], b.result[j]);
      }
    }
  }
  /* One site: the general form's closed form, through both doors. */
  PointIon one = pointIonOf(smallIon());
  one.sites.resize(1);
  one.q = {3.0};
  one.highQFlag = 1.0;
  one.prepare();
  Flight a = runGeneral(one, shots[0]);
  Flight b = runGeneralByName(one, shots[0]);
  EXPECT_EQ(a.outcome.steps, b.outcome.steps);
  for (int j = 0; j < 3; j++) {
    EXPECT_EQ(a.result[j], b.result[j]);
  }
}

TEST(orbitsweep_trajectory_rules, concurrent_calls_match_serial_calls_bit_for_bit)
{
  /* Every thread with its own scratch block, all sharing the ion. */
  Scene sc = smallIon();
  const int n = 24;
  std::vector<Shot> shots;
  for (int i = 0; i < n; i++) {
    double t = 0.37 * i;
    shots.push_back(throughIon({{-20.0, 4.0 * sin(t), 4.0 * cos(1.3 * t)}},
                               {{1.0, 0.2 * cos(t), -0.15 * sin(2 * t)}}));
  }
  for (Kernel k : kAllKernels) {
    SCOPED_TRACE(kernelName(k));
    std::vector<Flight> serial(n), parallel(n);
    for (int i = 0; i < n; i++) {
      serial[i] = shoot(k, sc, shots[i]);
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(4)
    for (int i = 0; i < n; i++) {
      parallel[i] = shoot(k, sc, shots[i]);
    }
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(parallel[i].outcome.steps, serial[i].outcome.steps);
      for (int j = 0; j < 3; j++) {
        EXPECT_EQ(parallel[i].result[j], serial[i].result[j]) << "trajectory " << i;
      }
    }
  }
}
