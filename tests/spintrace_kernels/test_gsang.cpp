// The scattering-angle integrator: the step rule, the at-least-49-steps loop, the
// loss rule at 30000 steps and its message (serial and from worker threads), and
// one atom against classical mechanics (head-on: reversed, far out: undeflected,
// speed kept, the angle of the deflection integral).
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "gsang.h"
#include "loopframe.h"
#include "mexhost.h"
#include "potential.h"
#include "spintrace_kernels/deflection.h"

namespace {

/* One atom's rows plus the integrator's scalars; a zero well depth gives no force. */
struct Rig {
  double fx[1], fy[1] = {0.0}, fz[1] = {0.0}, q[1] = {0.0};
  double ro6[1], ro12[1], dro6[1], dro12[1], ck[1] = {0.0};
  double inatom = 1.0, dipol = 0.0, mu = 4.0e-26, vtherm = 720.0;
  double maxStep = 5e-15, minStep = 1e-17, corrector = 100.0, model = 0.0;

  explicit Rig(double atomX = 0.0, double eps = 1e-21, double sigma = 3e-10)
  {
    fx[0] = atomX;
    const double s6 = pow(sigma, 6.0);
    ro6[0] = 4.0 * eps * s6;
    ro12[0] = ro6[0] * s6;
    dro6[0] = 6.0 * ro6[0];
    dro12[0] = 12.0 * ro12[0];
  }

  spintrace_Trajectory follow(const double v[3], const double p[3]) const
  {
    spintrace_Trajectory t;
    spintrace_followTrajectory(vtherm, v[0], v[1], v[2], p[0], p[1], p[2], mu, fx, fy, fz, dipol,
                               inatom, q, ro6, ro12, dro6, dro12, maxStep, minStep, corrector,
                               model, ck, 0.0, 0.0, &t);
    return t;
  }
  double angle(emlrtCTX ctx, double speed, const double v[3], const double p[3]) const
  {
    return gsangGasRot(ctx, vtherm, speed, v[0], v[1], v[2], p[0], p[1], p[2], mu, fx, fy, fz,
                       dipol, inatom, q, ro6, ro12, dro6, dro12, maxStep, minStep, corrector,
                       model, ck, 0.0, 0.0);
  }
};

/* No force, a fixed step of 2^-14 s at 1 m/s: a particle moving along -x from
 * x0 = 30100 units with an atom at x0 + D units (unit 2^-14 m, every position
 * exact) has dmin = D + i units after step i, so the step where dmin reaches the
 * start distance r0 = x0 is known. All distances stay below the 5 m at which
 * the nearest-atom distance starts. */
const double kUnit = 1.0 / 16384.0;

Rig unitStepLine(double D)
{
  Rig s((30100.0 + D) * kUnit, 0.0);
  s.mu = 1.0;
  s.vtherm = 1.0;
  s.maxStep = kUnit;
  s.minStep = kUnit;
  s.corrector = 1.0;
  return s;
}

} // namespace

TEST(ScatteringAngle, step_length_follows_distance_within_bounds)
{
  struct Case {
    double d, expected;
    const char *why;
  } cases[] = {{3e-11, ((3e-11 * 1e10 * 3e-11) / 4.0) / 500.0, "inside the bounds"},
               {1e-6, 1e-14, "above the upper bound"},
               {1e-14, 1e-17, "below the lower bound"},
               {NAN, NAN, "NaN stays NaN"}};
  for (const Case &c : cases) {
    const double dt = spintrace_stepLength(c.d, 500.0, 1e-14, 1e-17, 4.0);
    if (isnan(c.expected)) {
      EXPECT_TRUE(isnan(dt)) << c.why;
    } else {
      EXPECT_EQ(dt, c.expected) << c.why;
    }
  }
}

TEST(ScatteringAngle, exactly_49_steps_when_nearest_atom_is_never_closer_than_start)
{
  /* No force anywhere: free flight for exactly 49 steps of the upper bound, and
   * the direction is kept, so the angle is 0 up to the resolution of acos near 1
   * (never NaN from a cosine just above 1). */
  struct Case {
    double start[3];
    double atomX, inatom;
    const char *why;
  } cases[] = {{{0.0, 0.0, 0.0}, 1.0, 1.0, "start at the origin: r0 = 0"},
               {{1e-9, 0.0, 0.0}, 0.0, 0.0, "no atoms: dmin = 5 m"},
               {{3.0, 0.0, 0.0}, 10.0, 1.0, "atom farther than the start distance"}};
  for (const Case &c : cases) {
    Rig s(c.atomX, 0.0);
    s.inatom = c.inatom;
    s.maxStep = 1e-15;
    const double v[3] = {123.0, -456.0, 78.9};
    const spintrace_Trajectory t = s.follow(v, c.start);
    EXPECT_EQ(t.steps, 49) << c.why;
    EXPECT_FALSE(t.lost) << c.why;
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(t.pos[k], c.start[k] + 49.0 * 1e-15 * v[k], 1e-12 * (1.0 + fabs(c.start[k])))
          << c.why;
    }
    const double angle = s.angle(nullptr, 500.0, v, c.start);
    EXPECT_GE(angle, 0.0) << c.why;
    EXPECT_LE(angle, 1.5e-8) << c.why;
  }
}

TEST(ScatteringAngle, trajectory_is_lost_at_the_30000th_step)
{
  struct Case {
    double D;
    int steps;
    bool lost;
    const char *why;
  } cases[] = {{101.0, 29999, false, "leaves on the step before the limit"},
               {100.0, 30000, true, "the 30000th step would end it: still lost"},
               {50.0, 30000, true, "would need more steps"}};
  for (const Case &c : cases) {
    const Rig s = unitStepLine(c.D);
    const double v[3] = {-1.0, 0.0, 0.0}, p[3] = {30100.0 * kUnit, 0.0, 0.0};
    const spintrace_Trajectory t = s.follow(v, p);
    EXPECT_EQ(t.steps, c.steps) << c.why;
    EXPECT_EQ(t.lost, c.lost) << c.why;
    mexhost_clearPrinted();
    const double angle = s.angle(nullptr, 2.5, v, p);
    if (c.lost) {
      EXPECT_EQ(angle, 1.5707963267948966) << c.why;
      EXPECT_EQ(mexhost_printed(), "trajectory lost: b = 1.8372e+00, v= 2.5000e+00\n") << c.why;
    } else {
      EXPECT_EQ(angle, 0.0) << c.why;
      EXPECT_EQ(mexhost_printed(), "") << c.why;
    }
  }
}

TEST(ScatteringAngle, loss_message_from_worker_threads_reaches_the_console_after_the_loop)
{
  emlrtCTX root = nullptr;
  emlrtCreateRootTLS(&root, nullptr, nullptr, omp_get_num_procs());
  emlrtStack st = {nullptr, root, nullptr};
  const Rig s = unitStepLine(50.0);
  const int n = 4;
  std::vector<double> angles(n, 0.0);
  std::vector<int> inRegion(n, 0);
  mexhost_clearPrinted();
  support_forkLoop(&st, 0, n, support_forkSpec(2), [&](emlrtCTX tctx) {
    return [&, tctx](int32_T k) {
      const double v[3] = {-1.0, 0.0, 0.0}, p[3] = {30100.0 * kUnit, 0.0, 0.0};
      inRegion[k] = emlrtIsInParallelRegion(tctx) ? 1 : 0;
      angles[k] = s.angle(tctx, 1.0 + k, v, p);
    };
  });
  emlrtDestroyRootTLS(&root);
  const std::string out = mexhost_printed();
  for (int k = 0; k < n; k++) {
    EXPECT_EQ(inRegion[k], 1);
    EXPECT_EQ(angles[k], 1.5707963267948966);
    char line[80];
    snprintf(line, sizeof line, "trajectory lost: b = 1.8372e+00, v= %1.4e\n", 1.0 + k);
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(out.size(), static_cast<size_t>(n) * strlen("trajectory lost: b = 1.8372e+00, v= 1.0000e+00\n"));
}

TEST(ScatteringAngle, one_atom_head_on_reverses_far_out_passes_straight)
{
  /* A gas particle at 500 m/s (E = 5e-21 J, five well depths) against one
   * Lennard-Jones atom: at b = 0 the force stays on the line of flight and the
   * particle bounces straight back; 10 sigma out it is barely deflected. The
   * potential is static, so the speed comes back unchanged up to the Verlet
   * error. The molecule model, symmetric about the line of flight, must agree. */
  struct Case {
    double b, model, lo, hi;
    const char *why;
  } cases[] = {{0.0, 0.0, M_PI - 1e-12, M_PI, "head-on, point particle"},
               {0.0, 1.0, M_PI - 1e-12, M_PI, "head-on, three-site molecule"},
               {0.05e-10, 0.0, M_PI - 0.1, M_PI, "nearly head-on"},
               {30e-10, 0.0, 0.0, 1e-4, "grazing at 10 sigma"},
               {30e-10, 1.0, 0.0, 1e-4, "grazing at 10 sigma, molecule"}};
  for (const Case &c : cases) {
    Rig s(0.0);
    s.model = c.model;
    const double speed = 500.0;
    const double v[3] = {0.0, -speed, 0.0}, p[3] = {c.b, 15e-10, 0.0};
    const double angle = s.angle(nullptr, speed, v, p);
    EXPECT_GE(angle, c.lo) << c.why;
    EXPECT_LE(angle, c.hi) << c.why;
    const spintrace_Trajectory t = s.follow(v, p);
    EXPECT_FALSE(t.lost) << c.why;
    const double out = sqrt(t.vel[0] * t.vel[0] + t.vel[1] * t.vel[1] + t.vel[2] * t.vel[2]);
    EXPECT_NEAR(out / speed, 1.0, 1e-3) << c.why;
  }
}

using deflection_test::deflection;

TEST(ScatteringAngle, angle_matches_classical_deflection_integral)
{
  /* The angle between initial and final velocity is |theta| of the classical
   * deflection integral, for a purely repulsive r^-12 atom and for the full
   * Lennard-Jones atom (attraction gives negative theta at large b). */
  const double eps = 1e-21, sigma = 3e-10, mu = 4.0e-26, speed = 500.0;
  const double E = 0.5 * mu * speed * speed;
  struct Case {
    bool attractive;
    double b;
  } cases[] = {{false, 0.3 * sigma}, {false, 0.8 * sigma}, {false, 1.2 * sigma},
               {true, 0.5 * sigma},  {true, 1.0 * sigma},  {true, 1.6 * sigma}};
  for (const Case &c : cases) {
    Rig s(0.0, eps, sigma);
    if (!c.attractive) {
      s.ro6[0] = 0.0;
      s.dro6[0] = 0.0;
    }
    auto V = [&](double r) {
      const double x6 = pow(sigma / r, 6.0);
      return 4.0 * eps * (x6 * x6 - (c.attractive ? x6 : 0.0));
    };
    const double theta = deflection(V, E, c.b, 0.3 * sigma, 20.0 * sigma);
    const double v[3] = {0.0, -speed, 0.0}, p[3] = {c.b, 25e-10, 0.0};
    EXPECT_NEAR(s.angle(nullptr, speed, v, p), fabs(theta), 3e-4)
        << (c.attractive ? "Lennard-Jones" : "r^-12") << ", b = " << c.b / sigma << " sigma";
  }
}

TEST(ScatteringAngle, cosine_beyond_one_by_rounding_is_clamped)
{
  /* Equal and opposite velocities: the quotient dot / (|a| |b|) can round past
   * +-1, where acos is NaN. */
  const double vs[][3] = {{0.1, 0.2, 0.3}, {3.0, -7.0, 11.0}, {1e-3, 1e-3, 1e-3},
                          {123.456, 789.01, -234.5}, {0.7, 0.7, 0.7}, {1.0, 0.0, 0.0}};
  for (const auto &u : vs) {
    const double w[3] = {-u[0], -u[1], -u[2]};
    EXPECT_EQ(spintrace_scatteringAngle(u, u), 0.0);
    EXPECT_EQ(spintrace_scatteringAngle(u, w), acos(-1.0));
  }
  const double zero[3] = {0.0, 0.0, 0.0}, u[3] = {1.0, 2.0, 3.0};
  EXPECT_TRUE(isnan(spintrace_scatteringAngle(u, zero))) << "a particle at rest has no direction";
}
