/* Rules of the two orbitdrift kernels: free flight, the speed-at-infinity cut,
 * the flight and step caps with their outcome flags, the velocity written into
 * the direction at a specular re-emission, diffuse re-emission leaving a convex
 * atom (the normal along -x included), atom velocities from frames and cfactor,
 * the lone-site fitted deflection, forces as the gradient of the field energy,
 * the high-charge cut, refused inputs and concurrent calls. */
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>
#include <string.h>

#include <chrono>
#include <thread>
#include <vector>

#include "interrupt.h"
#include "kernel_fixtures.h"
#include "trajectory.h"

using namespace dfix;

namespace {

const Kernel kBoth[] = {kMoving, kManyCharge};
const double kP = kMgas * kVct; /* momentum scale at L = 1 */

/* A few zero-charge sites keep the moving kernel off its lone-site path. */
void addNeutralSites(Ion &ion, int n)
{
  for (int i = 0; i < n; i++) {
    ion.sites.push_back({{(20.0 + i) * 1e-10, 30e-10, 0.0}});
    ion.q.push_back(0.0);
  }
}

Ion sphereOf(double a, int nSites)
{
  Ion ion = hardSphere(a, 0);
  addNeutralSites(ion, nSites);
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 8e-10;
  }
  ion.deltatenhance = 100.0;
  return ion;
}

int sitesFor(Kernel k) { return k == kMoving ? 2 : 11; }

uint32_T *seeded(uint32_T state[SUPPORT_MT_WORDS], uint32_T s)
{
  support_mtSeed(state, s);
  return state;
}

} // namespace

TEST(orbitdrift_kernel_rules, particle_that_misses_every_atom_transfers_nothing)
{
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    const orbitdrift_KernelInputs *in = ion.build();
    Runner rn;
    uint32_T st[SUPPORT_MT_WORDS];
    Traj r = rn.run(k, in, shotAt({{-7.0, 4.0, 1.0}}, {{1.0, 0.1, 0.05}}, 1.3), seeded(st, 1));
    EXPECT_TRUE(r.outcome.left);
    EXPECT_EQ(r.outcome.flights, 1);
    EXPECT_EQ(r.outcome.contacts, 0);
    for (int j = 0; j < 3; j++) {
      EXPECT_LT(fabs(r.result[j]), 1e-12 * kP) << j;
    }
  }
}

TEST(orbitdrift_kernel_rules, exit_speed_above_ten_incoming_speeds_gives_zero)
{
  /* Specular re-emission at the speed v_c2: 2 v_c_t gives a momentum transfer,
   * 100 v_c_t exceeds the cut and gives exactly zero. */
  const double base[] = {2.0, 100.0};
  for (Kernel k : kBoth) {
    for (double vc2 : base) {
      Ion ion = sphereOf(2.0, sitesFor(k));
      ion.a = 1.0;
      ion.diffusive = 0.0;
      ion.v_c2 = vc2 * kVct;
      const orbitdrift_KernelInputs *in = ion.build();
      Runner rn;
      uint32_T st[SUPPORT_MT_WORDS];
      Traj r = rn.run(k, in, shotAt({{-6.0, 0.3, 0.2}}, {{1.0, 0.0, 0.0}}, 1.0), seeded(st, 2));
      EXPECT_EQ(r.outcome.contacts, 1);
      EXPECT_TRUE(r.outcome.left);
      if (vc2 > 10.0) {
        EXPECT_EQ(r.result[0], 0.0);
        EXPECT_EQ(r.result[1], 0.0);
        EXPECT_EQ(r.result[2], 0.0);
      } else {
        /* Reflected at the surface angle theta, out at twice the speed:
         * 1 + 2 cos(2 theta) along x. */
        double c2 = 1.0 - (0.09 + 0.04) / 4.0;
        EXPECT_NEAR(r.result[0] / kP, 1.0 + 2.0 * (2.0 * c2 - 1.0), 1e-6);
      }
    }
  }
}

TEST(orbitdrift_kernel_rules, specular_re_emission_writes_the_velocity_into_the_direction)
{
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    ion.a = 1.0;
    ion.diffusive = 0.0;
    const orbitdrift_KernelInputs *in = ion.build();
    Runner rn;
    uint32_T st[SUPPORT_MT_WORDS];
    const double L = 1.7;
    orbitdrift_Shot s = shotAt({{-6.0, 0.5, 0.0}}, {{1.0, 0.0, 0.0}}, L);
    Traj r = rn.run(k, in, s, seeded(st, 3));
    /* No field: the velocity at the contact is the start velocity. */
    EXPECT_NEAR(r.shot.dir[0], L * kVct, 1e-9 * kVct);
    EXPECT_NEAR(r.shot.dir[1], 0.0, 1e-9 * kVct);
    /* The kernel's results use the start direction, not the overwritten one. */
    EXPECT_GT(r.result[0], 0.0);
  }
}

TEST(orbitdrift_kernel_rules, no_flight_below_one_multiplier)
{
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    ion.multiplier = 0.9;
    const orbitdrift_KernelInputs *in = ion.build();
    Runner rn;
    uint32_T st[SUPPORT_MT_WORDS];
    Traj r = rn.run(k, in, shotAt({{-6.0, 0.0, 0.0}}, {{1.0, 0.0, 0.0}}, 1.0), seeded(st, 4));
    EXPECT_EQ(r.outcome.flights, 0);
    EXPECT_EQ(r.outcome.steps, 0.0);
    EXPECT_EQ(r.result[0], 0.0);
    EXPECT_FALSE(r.outcome.flightsUsedUp);
  }
}

TEST(orbitdrift_kernel_rules, flight_stopped_by_the_step_cap_returns_zero_and_is_flagged)
{
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    for (int j = 0; j < 6; j++) {
      ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 1e-4; /* far beyond 50000 steps */
    }
    const orbitdrift_KernelInputs *in = ion.build();
    Runner rn;
    uint32_T st[SUPPORT_MT_WORDS];
    Traj r = rn.run(k, in, shotAt({{-6.0, 5.0, 0.0}}, {{1.0, 0.0, 0.0}}, 1.0), seeded(st, 5));
    EXPECT_TRUE(r.outcome.stepCapped);
    EXPECT_FALSE(r.outcome.left);
    EXPECT_EQ(r.outcome.steps, (double)ORBITDRIFT_STEP_CAP);
    EXPECT_EQ(r.result[0], 0.0);
    EXPECT_EQ(r.result[1], 0.0);
    EXPECT_EQ(r.result[2], 0.0);
  }
}

namespace {

/* 26 overlapping spheres around the centre close it: a particle inside bounces
 * until its flights run out. */
Ion closedCage(Kernel k)
{
  Ion ion;
  for (int x = -1; x <= 1; x++) {
    for (int y = -1; y <= 1; y++) {
      for (int z = -1; z <= 1; z++) {
        if (x != 0 || y != 0 || z != 0) {
          ion.atoms.push_back({{10.0 * x, 10.0 * y, 10.0 * z}});
          ion.radii.push_back(8.0);
        }
      }
    }
  }
  addNeutralSites(ion, sitesFor(k));
  ion.a = 0.0; /* scattering off heavy atoms: specular */
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 40e-10;
  }
  return ion;
}

const orbitdrift_Shot kCaged = shotAt({{0.2, 0.1, -0.3}}, {{0.3, 0.8, 0.52}}, 1.0);

} // namespace

TEST(orbitdrift_kernel_rules, caged_particle_returns_its_velocity_change_at_flight_800_only)
{
  /* In the closed cage the particle bounces until the flights run out. At
   * exactly 800 flights it returns the velocity change, at 900 it returns zero,
   * and the diagnostics say every flight was used. */
  for (Kernel k : kBoth) {
    for (double flights : {800.0, 900.0}) {
      Ion cage = closedCage(k);
      cage.multiplier = flights;
      const orbitdrift_KernelInputs *in = cage.build();
      Runner rn;
      uint32_T st[SUPPORT_MT_WORDS];
      Traj r = rn.run(k, in, kCaged, seeded(st, 6));
      EXPECT_EQ(r.outcome.flights, (int)flights);
      EXPECT_EQ(r.outcome.contacts, (int)flights);
      EXPECT_TRUE(r.outcome.flightsUsedUp);
      EXPECT_FALSE(r.outcome.left);
      double mag = sqrt(r.result[0] * r.result[0] + r.result[1] * r.result[1] +
                        r.result[2] * r.result[2]);
      if (flights == 800.0) {
        EXPECT_GT(mag, 1e-3 * kP);
        EXPECT_LE(mag, 2.0 * kP * (1.0 + 1e-12));
      } else {
        EXPECT_EQ(mag, 0.0);
      }
    }
  }
}

TEST(orbitdrift_kernel_rules, break_request_stops_a_trapped_particle_within_a_flight)
{
  /* A caged particle with the largest flight count accepted runs for longer than
   * any interrupt may wait (the rate below extrapolates it); a break request set
   * from another thread while it runs stops it before its next flight, with NaN
   * and the interrupted flag. The byte read before every flight changes nothing
   * while no request is made. */
  for (Kernel k : kBoth) {
    Ion ion = closedCage(k);
    ion.multiplier = 800.0;
    ion.build();
    Runner rn;
    uint32_T st[SUPPORT_MT_WORDS];
    const Traj unpolled = rn.run(k, &ion.in, kCaged, seeded(st, 6));
    volatile uint8_T request = 0;
    ion.in.breakFlag = &request;
    const Traj polled = rn.run(k, &ion.in, kCaged, seeded(st, 6));
    EXPECT_EQ(memcmp(unpolled.result, polled.result, sizeof(polled.result)), 0);
    EXPECT_EQ(polled.outcome.flights, 800);
    EXPECT_FALSE(polled.outcome.interrupted);

    ion.multiplier = 2147483647.0;
    ion.build();
    ion.in.breakFlag = &request;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    double cpuAtRequest = 0.0;
    std::thread interrupter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cpuAtRequest = processSeconds();
      request = 1;
    });
    const Traj r = rn.run(k, &ion.in, kCaged, seeded(st, 6));
    const Clock::time_point end = Clock::now();
    const double cpuEnd = processSeconds();
    interrupter.join();
    ASSERT_EQ(request, 1) << "the trajectory ended before the request";
    EXPECT_TRUE(r.outcome.interrupted);
    EXPECT_FALSE(r.outcome.flightsUsedUp);
    EXPECT_TRUE(isnan(r.result[0]) && isnan(r.result[1]) && isnan(r.result[2]));
    EXPECT_LT(cpuEnd - cpuAtRequest, kBreakReactionSeconds);
    ASSERT_GT(r.outcome.flights, 0);
    const double ran = std::chrono::duration<double>(end - start).count();
    EXPECT_GT(2147483647.0 / r.outcome.flights * ran, 10.0)
        << r.outcome.flights << " flights in " << ran << " s";
  }
}

TEST(orbitdrift_kernel_rules, break_request_stops_a_long_flight_within_its_steps)
{
  /* One free flight of a large many-charge ion runs its 50000 steps for seconds
   * (every step evaluates the field of every site): a break request set while it
   * runs stops it within the flight, with NaN, the interrupted flag and fewer
   * steps than the cap. */
  Ion ion = sphereOf(2.0, 10000);
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 1e-4; /* far beyond 50000 steps */
  }
  ion.multiplier = 1.0;
  ion.build();
  volatile uint8_T request = 0;
  ion.in.breakFlag = &request;
  Runner rn;
  uint32_T st[SUPPORT_MT_WORDS];
  double cpuAtRequest = 0.0;
  std::thread interrupter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cpuAtRequest = processSeconds();
    request = 1;
  });
  const Traj r = rn.run(kManyCharge, &ion.in, shotAt({{-6.0, 4.0, 1.0}}, {{1.0, 0.0, 0.0}}, 1.0),
                        seeded(st, 7));
  const double cpuEnd = processSeconds();
  interrupter.join();
  EXPECT_TRUE(r.outcome.interrupted);
  EXPECT_EQ(r.outcome.flights, 1);
  EXPECT_GT(r.outcome.steps, 0.0);
  EXPECT_LT(r.outcome.steps, (double)ORBITDRIFT_STEP_CAP) << "the flight ran to its cap";
  EXPECT_FALSE(r.outcome.stepCapped);
  EXPECT_TRUE(isnan(r.result[0]) && isnan(r.result[1]) && isnan(r.result[2]));
  EXPECT_LT(cpuEnd - cpuAtRequest, kBreakReactionSeconds);
}

TEST(orbitdrift_kernel_rules, diffuse_re_emission_always_leaves_a_lone_sphere)
{
  /* A convex atom: every particle that touches it once is emitted outward and
   * leaves. Head-on shots along the axes put the normal exactly on an axis; the
   * one along -x (n_y = 0) was emitted into the atom before the quadrant fix. */
  const Vec3 axes[] = {{{1, 0, 0}}, {{-1, 0, 0}}, {{0, 1, 0}}, {{0, -1, 0}}, {{0, 0, 1}},
                       {{0, 0, -1}}, {{0.6, -0.8, 0}}, {{-0.6, 0.0, 0.8}}};
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    ion.a = 1.0;
    ion.diffusive = 1.0;
    const orbitdrift_KernelInputs *in = ion.build();
    Runner rn;
    uint32_T st[SUPPORT_MT_WORDS];
    seeded(st, 7);
    for (const Vec3 &d : axes) {
      for (int rep = 0; rep < 20; rep++) {
        Vec3 p;
        for (int j = 0; j < 3; j++) {
          p[j] = -6.0 * d[j];
        }
        Traj r = rn.run(k, in, shotAt(p, d, 1.0), st);
        EXPECT_EQ(r.outcome.contacts, 1) << d[0] << " " << d[1] << " " << d[2];
        EXPECT_TRUE(r.outcome.left);
        if (d[0] == 0.0) {
          continue; /* sign(d_x) = 0: the result is zero by definition */
        }
        /* Emitted back into the incoming half-space at the same speed. */
        double along = (r.result[0] * d[0] + r.result[1] * d[1]) + r.result[2] * d[2];
        EXPECT_GT(along * (d[0] < 0 ? -1.0 : 1.0), 1.0 * kP * (1 - 1e-9));
        EXPECT_LE(along * (d[0] < 0 ? -1.0 : 1.0), 2.0 * kP * (1 + 1e-9));
      }
    }
  }
}

namespace {

/* Three atoms of radius 1.6 Å with the given masses (g/mol) and frames, two
 * neutral sites, every contact scattering off an atom (a = 0). */
Ion threeAtoms(std::vector<double> masses)
{
  Ion ion;
  ion.atoms = {{{0, 0, 0}}, {{2.5, 0.5, 0}}, {{-1.0, 2.0, 1.0}}};
  ion.radii = {1.6, 1.6, 1.6};
  ion.masses = masses;
  addNeutralSites(ion, 2);
  ion.a = 0.0;
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 8e-10;
  }
  return ion;
}

/* The atoms shifted by `step` (angstrom) per frame: 4e-3 angstrom per fs is
 * 400 m/s. */
std::vector<Vec3> shifted(const std::vector<Vec3> &atoms, int axis, double step)
{
  std::vector<Vec3> f = atoms;
  for (auto &a : f) {
    a[axis] += step;
  }
  return f;
}

/* The results of 40 parallel shots across the ion, one stream seeded with `seed`. */
std::vector<double> shotsAcross(Ion &ion, uint32_T seed)
{
  const orbitdrift_KernelInputs *in = ion.build();
  Runner rn;
  uint32_T st[SUPPORT_MT_WORDS];
  seeded(st, seed);
  std::vector<double> out;
  for (int i = 0; i < 40; i++) {
    double y = -2.0 + 0.1 * i;
    Traj r = rn.run(kMoving, in, shotAt({{-6.0, y, 0.3}}, {{1.0, 0.05, 0.02}}, 1.2), st);
    out.insert(out.end(), r.result, r.result + 3);
  }
  return out;
}

} // namespace

TEST(orbitdrift_kernel_rules, identical_frames_make_cfactor_irrelevant)
{
  /* Atoms lighter than the gas: the collision takes the whole ion's mass and
   * cfactor times the atom's normal velocity, which is zero when the frames
   * agree, so the results agree bit for bit. Moving frames make it matter. */
  auto results = [](double cfactor, bool moving) {
    Ion ion = threeAtoms({1.0, 1.0, 1.0}); /* g/mol, lighter than N2 */
    if (moving) {
      ion.frames = {ion.atoms, shifted(ion.atoms, 0, 0.004), shifted(ion.atoms, 1, -0.004)};
    }
    ion.cfactor = cfactor;
    return shotsAcross(ion, 8);
  };
  std::vector<double> ref = results(1.0, false);
  EXPECT_EQ(memcmp(ref.data(), results(0.0, false).data(), ref.size() * sizeof(double)), 0);
  EXPECT_EQ(memcmp(ref.data(), results(3.0, false).data(), ref.size() * sizeof(double)), 0);
  std::vector<double> m1 = results(1.0, true), m3 = results(3.0, true);
  EXPECT_NE(memcmp(m1.data(), m3.data(), m1.size() * sizeof(double)), 0);
}

TEST(orbitdrift_kernel_rules, massless_atom_scatters_as_the_limit_of_a_light_one)
{
  /* A massless site (a dummy or virtual atom) is lighter than the gas: a contact
   * with it takes the whole ion's mass, as one of 1e-300 g/mol does, and the
   * results agree bit for bit and are finite, with moving frames. */
  auto results = [](double m0) {
    Ion ion = threeAtoms({m0, 1000.0, 1000.0});
    ion.frames = {ion.atoms, shifted(ion.atoms, 0, 0.004)};
    return shotsAcross(ion, 9);
  };
  const std::vector<double> massless = results(0.0), light = results(1e-300);
  EXPECT_EQ(memcmp(massless.data(), light.data(), light.size() * sizeof(double)), 0);
  double moved = 0.0;
  for (double x : massless) {
    EXPECT_TRUE(isfinite(x));
    moved += fabs(x);
  }
  EXPECT_GT(moved, 0.0);
}

TEST(orbitdrift_kernel_rules, lone_site_passed_far_out_is_deflected_by_the_fit_without_draws)
{
  Ion ion;
  ion.atoms = {{{0, 0, 0}}, {{1.5, 0, 0}}};
  ion.radii = {1.8, 1.8};
  ion.sites = {{{0.7e-10, 0.0, 0.0}}};
  ion.q = {1.0};
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * 60e-10;
  }
  const orbitdrift_KernelInputs *in = ion.build();
  Runner rn;
  uint32_T st[SUPPORT_MT_WORDS], before[SUPPORT_MT_WORDS];
  seeded(st, 9);
  const Vec3 d = {{0.8, 0.36, 0.48}};
  for (double b : {9.0, 15.0, 25.0}) {
    /* Perpendicular to d, in no plane that holds the x axis (the fit's plane
     * parametrisation divides by the x component of d x offset). */
    const double c = cos(1.0), sn = sin(1.0);
    const Vec3 off = {{b * (-0.6 * c), b * (0.48 * c - 0.8 * sn), b * (0.64 * c + 0.6 * sn)}};
    Vec3 p;
    for (int j = 0; j < 3; j++) {
      p[j] = -20.0 * d[j] + off[j] + (j == 0 ? 0.7 : 0.0);
    }
    memcpy(before, st, sizeof(st));
    Traj r = rn.run(kMoving, in, shotAt(p, d, 1.0), st);
    EXPECT_TRUE(r.outcome.analytic);
    EXPECT_EQ(r.outcome.flights, 0);
    EXPECT_EQ(memcmp(before, st, sizeof(st)), 0) << "the fitted path draws nothing";
    /* result = (w - d) (-m L v_c_t): w is a unit vector in the plane of d and
     * the site offset, turned toward the site (attraction). */
    double w[3], nw = 0.0;
    for (int j = 0; j < 3; j++) {
      w[j] = d[j] - r.result[j] / kP;
      nw += w[j] * w[j];
    }
    EXPECT_NEAR(sqrt(nw), 1.0, 1e-12);
    double cx = d[1] * off[2] - d[2] * off[1], cy = d[2] * off[0] - d[0] * off[2],
           cz = d[0] * off[1] - d[1] * off[0];
    EXPECT_NEAR(cx * w[0] + cy * w[1] + cz * w[2], 0.0, 1e-12 * b);
    double toward = -(off[0] * w[0] + off[1] * w[1] + off[2] * w[2]) / b;
    EXPECT_GT(toward, 0.0) << "b " << b;
    EXPECT_GT(w[0] * d[0] + w[1] * d[1] + w[2] * d[2], 0.9) << "small angle far out";
  }
}

TEST(orbitdrift_kernel_rules, accelerations_are_the_gradient_of_the_field_energy)
{
  /* a = (Force_const / 4) grad |E|^2, written here from the field of point
   * charges, for both kernels' sums and the lone-site closed form. */
  Ion ion;
  ion.atoms = {{{0, 0, 0}}};
  ion.radii = {1.0};
  const Vec3 sites[] = {{{0, 0, 0}}, {{2e-10, 1e-10, 0}}, {{-1e-10, 3e-10, 1e-10}},
                        {{0.5e-10, -2e-10, 2e-10}}};
  const double qs[] = {1.0, -0.5, 0.7, 0.3};
  const double p[3] = {3e-10, -1.5e-10, 2.2e-10};
  auto E2 = [&](int n, const double x[3]) {
    double E[3] = {0, 0, 0};
    for (int i = 0; i < n; i++) {
      double r[3], r2 = 0;
      for (int j = 0; j < 3; j++) {
        r[j] = x[j] - sites[i][j];
        r2 += r[j] * r[j];
      }
      for (int j = 0; j < 3; j++) {
        E[j] += qs[i] * r[j] / pow(r2, 1.5);
      }
    }
    return E[0] * E[0] + E[1] * E[1] + E[2] * E[2];
  };
  for (int n : {1, 4}) {
    ion.sites.assign(sites, sites + n);
    ion.q.assign(qs, qs + n);
    const orbitdrift_KernelInputs *in = ion.build();
    double grad[3];
    for (int j = 0; j < 3; j++) {
      double h = 1e-15, xp[3] = {p[0], p[1], p[2]}, xm[3] = {p[0], p[1], p[2]};
      xp[j] += h;
      xm[j] -= h;
      grad[j] = (kForceConst / 4.0) * (E2(n, xp) - E2(n, xm)) / (2 * h);
    }
    double am[3], Em[3], ac[3], Ec[3];
    orbitdrift_movingAcceleration(in, p, am, Em);
    std::vector<double> buf(orbitdrift_siteScratchLength(n));
    orbitdrift_KernelScratch scratch = {nullptr, 0, buf.data(), buf.size()};
    orbitdrift_manyChargeAcceleration(in, p, &scratch, ac, Ec);
    double scale = fabs(grad[0]) + fabs(grad[1]) + fabs(grad[2]);
    for (int j = 0; j < 3; j++) {
      EXPECT_NEAR(am[j], grad[j], 1e-6 * scale) << "moving, sites " << n;
      EXPECT_NEAR(ac[j], grad[j], 1e-6 * scale) << "many-charge, sites " << n;
      EXPECT_NEAR(Em[j], -Ec[j], 1e-12 * fabs(Em[j]) + 1e-300) << "opposite field rows";
    }
  }
}

TEST(orbitdrift_kernel_rules, high_charge_cut_shortens_steps_and_skips_entries_naming_no_site)
{
  /* A site of charge 2 beside the path: with the flag the steps near it are cut
   * by 2 / q^2, so the flight takes more steps; list entries outside 1 ... m are
   * passed over. */
  for (Kernel k : kBoth) {
    auto steps = [&](double flag, std::vector<double> list) {
      Ion ion = sphereOf(1.0, sitesFor(k) - 1);
      ion.atoms = {{{0, 6.0, 0}}};
      ion.sites.insert(ion.sites.begin(), {{0.0, 1.0e-10, 0.0}});
      ion.q.insert(ion.q.begin(), 2.0);
      ion.highQFlag = flag;
      ion.highQList = list;
      ion.deltatenhance = 200.0; /* steps below the ceiling, so the cut shows */
      ion.Force_const = 1e-38;   /* a nearly straight path */
      const orbitdrift_KernelInputs *in = ion.build();
      Runner rn;
      uint32_T st[SUPPORT_MT_WORDS];
      Traj r = rn.run(k, in, shotAt({{-7.0, -2.5, 0.0}}, {{1.0, 0.0, 0.0}}, 1.0), seeded(st, 10));
      EXPECT_TRUE(r.outcome.left);
      return r.outcome.steps;
    };
    double plain = steps(0.0, {1.0});
    EXPECT_GT(steps(1.0, {1.0}), plain + 2.0);
    EXPECT_EQ(steps(1.0, {0.0, 99.0, -3.0}), plain);
  }
}

TEST(orbitdrift_kernel_rules, inputs_the_kernels_cannot_index_are_refused_with_nan)
{
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    const orbitdrift_KernelInputs *in = ion.build();
    std::vector<double> contact(in->nAtoms), sites(orbitdrift_siteScratchLength(in->nSites));
    orbitdrift_KernelScratch shortList = {contact.data(), contact.size(), sites.data(),
                                          sites.size()};
    uint32_T st[SUPPORT_MT_WORDS];
    seeded(st, 11);
    orbitdrift_Shot s = shotAt({{-6.0, 0, 0}}, {{1, 0, 0}}, 1.0);
    double res[3];
    orbitdrift_TrajectoryOutcome o;
    if (k == kMoving) {
      mompoloptGUIFreeparforMD(in, &s, st, &shortList, res, &o);
    } else {
      mompolsimpGUIFree20parfor(in, &s, st, &shortList, res, &o);
    }
    EXPECT_TRUE(isnan(res[0]));
    EXPECT_TRUE(o.refused);
  }
  /* The moving kernel needs two frames: one is refused. */
  Ion ion = sphereOf(2.0, 2);
  ion.frames = {ion.atoms};
  const orbitdrift_KernelInputs *in = ion.build();
  Runner rn;
  uint32_T st[SUPPORT_MT_WORDS];
  Traj r = rn.run(kMoving, in, shotAt({{-6.0, 0, 0}}, {{1, 0, 0}}, 1.0), seeded(st, 12));
  EXPECT_TRUE(r.outcome.refused);
  EXPECT_TRUE(isnan(r.result[1]));
}

TEST(orbitdrift_kernel_rules, concurrent_calls_reproduce_the_serial_results)
{
  /* Eight threads, each with its own stream and scratch, on shared read-only
   * inputs: every trajectory matches the serial run bit for bit. */
  for (Kernel k : kBoth) {
    Ion ion = sphereOf(2.0, sitesFor(k));
    ion.a = 0.6;
    ion.random_C = 1.0;
    ion.v_c2 = 1.3 * kVct;
    const orbitdrift_KernelInputs *in = ion.build();
    const int T = 8, per = 30;
    auto trajectories = [&](int t, std::vector<double> &out) {
      Runner rn;
      uint32_T st[SUPPORT_MT_WORDS];
      seeded(st, 100 + t);
      for (int i = 0; i < per; i++) {
        double y = -2.2 + 0.15 * i;
        Traj r = rn.run(k, in, shotAt({{-6.0, y, 0.4}}, {{1.0, 0.02, -0.03}}, 1.1), st);
        out.insert(out.end(), r.result, r.result + 3);
      }
    };
    std::vector<std::vector<double>> serial(T), parallel(T);
    for (int t = 0; t < T; t++) {
      trajectories(t, serial[t]);
    }
#pragma omp parallel for num_threads(T)
    for (int t = 0; t < T; t++) {
      trajectories(t, parallel[t]);
    }
    for (int t = 0; t < T; t++) {
      ASSERT_EQ(serial[t].size(), parallel[t].size());
      EXPECT_EQ(memcmp(serial[t].data(), parallel[t].data(), serial[t].size() * sizeof(double)),
                0);
    }
  }
}

TEST(orbitdrift_kernel_rules, fallback_speed_at_infinity_is_never_negative)
{
  /* When the exit energy is below the field energy the speed at infinity is the
   * least-squares factor of the exit velocity onto L v_c_t |v| d, which is
   * L v_c_t cos(angle between d and v). A particle that comes back the way it
   * came would get a negative speed, turning its outgoing velocity round; the
   * magnitude is used. */
  const double d[3] = {0.6, 0.8, 0.0};
  const double back[3] = {-300.0, -400.0, 0.0}, ahead[3] = {300.0, 400.0, 0.0},
               side[3] = {-400.0, 300.0, 0.0};
  const double L = 1.5;
  EXPECT_NEAR(sweep_fallbackSpeed(L, d, kVct, ahead), L * kVct, 1e-9);
  EXPECT_NEAR(sweep_fallbackSpeed(L, d, kVct, back), L * kVct, 1e-9);
  EXPECT_NEAR(sweep_fallbackSpeed(L, d, kVct, side), 0.0, 1e-9);
}
