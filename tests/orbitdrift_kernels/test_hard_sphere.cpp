/* Physical limits of the two kernels on one hard sphere without field: the
 * momentum-transfer cross section over pi a^2 is 1 for specular reflection,
 * 13/9 for diffuse re-emission that keeps the speed, 1 + pi/8 for diffuse
 * re-emission with full thermal accommodation (Epstein), and linear in the
 * diffuse fraction between them. Each estimate is the mean of independent
 * batches; its tolerance comes from the spread of the batch values. */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "kernel_fixtures.h"

using namespace dfix;

namespace {

const double kA = 3.0; /* angstrom */
const double kPi = 3.141592653589793;
#if defined(__SANITIZE_ADDRESS__)
const int kBatches = 6, kPerBatch = 600;
#else
const int kBatches = 8, kPerBatch = 2500;
#endif

struct Estimate {
  double mean, se;
};

/* sigma / (pi a^2) from parallel shots along a tilted direction d (no
 * component zero, so no formula meets an axis-aligned special case) with
 * impact parameters uniform over a disk of radius bmax:
 * (bmax / a)^2 sum(result . d) / sum(m L v_c_t), the speeds L drawn from the
 * injection law. */
Estimate crossSection(Ion ion, Kernel k, uint32_T seedBase)
{
  const orbitdrift_KernelInputs *in = ion.build();
  const double bmax = kA * 1.02;
  const Vec3 d = {{0.8, 0.36, 0.48}};
  const Vec3 e1 = {{-0.6, 0.48, 0.64}};
  const Vec3 e2 = {{0.0, -0.8, 0.6}}; /* d, e1, e2 orthonormal */
  std::vector<double> batch;
  Runner runner;
  for (int b = 0; b < kBatches; b++) {
    uint32_T state[SUPPORT_MT_WORDS];
    support_mtSeed(state, seedBase + 7919u * (uint32_T)b);
    double num = 0.0, den = 0.0;
    for (int i = 0; i < kPerBatch; i++) {
      double L = sampleL(state);
      double rr = bmax * sqrt(genrandu(state)), ph = 2.0 * kPi * genrandu(state);
      Vec3 p;
      for (int j = 0; j < 3; j++) {
        p[j] = -(kA + 1.5) * d[j] + rr * (cos(ph) * e1[j] + sin(ph) * e2[j]);
      }
      orbitdrift_Shot s = shotAt(p, d, L);
      Traj r = runner.run(k, in, s, state);
      num += (r.result[0] * d[0] + r.result[1] * d[1]) + r.result[2] * d[2];
      den += kMgas * L * kVct;
    }
    batch.push_back((bmax / kA) * (bmax / kA) * num / den);
  }
  double m = 0.0;
  for (double x : batch) {
    m += x;
  }
  m /= batch.size();
  double v = 0.0;
  for (double x : batch) {
    v += (x - m) * (x - m);
  }
  v /= (batch.size() - 1);
  return {m, sqrt(v / batch.size())};
}

struct Limit {
  const char *name;
  double a, diffusive, random_C, v_c2; /* v_c2 in units of v_c_t */
  double expected;
};

const double kEpstein = 1.0 + kPi / 8.0;
/* Mean speed of the flux-weighted Maxwell law in units of sqrt(2 kT / m): the
 * re-emission speed base is scaled to have this mean. */
const double kFluxMean = 3.0 * sqrt(kPi) / 4.0;

const Limit kLimits[] = {
    {"specular_by_scattering_off_a_heavy_atom", 0.0, 1.0, 0.0, 0.0, 1.0},
    {"specular_re_emission", 1.0, 0.0, 0.0, 0.0, 1.0},
    {"diffuse_keeping_the_speed", 1.0, 1.0, 0.0, 0.0, 13.0 / 9.0},
    {"diffuse_with_thermal_speeds", 1.0, 1.0, 1.0, kFluxMean, kEpstein},
    {"half_diffuse_thermal", 0.5, 1.0, 1.0, kFluxMean, (1.0 + kEpstein) / 2.0},
};

Ion limitIon(const Limit &l, int nSites)
{
  Ion ion = hardSphere(kA, nSites);
  ion.a = l.a;
  ion.diffusive = l.diffusive;
  ion.random_C = l.random_C;
  ion.v_c2 = l.v_c2 * kVct;
  /* Steps short beside the sphere: with the step of deltatenhance = 10 a
   * particle crossing only a thin cap of the sphere between two checks misses
   * it, which removes a percent of the grazing hits. */
  ion.deltatenhance = 200.0;
  for (int j = 0; j < 6; j++) {
    ion.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * (kA + 5.0) * 1e-10;
  }
  return ion;
}

void expectLimit(const Estimate &e, double expected, const char *name)
{
  printf("  %-42s %.4f +- %.4f (limit %.4f)\n", name, e.mean, e.se, expected);
  EXPECT_LT(e.se, 0.02) << name << ": too few shots to tell the limits apart";
  EXPECT_NEAR(e.mean, expected, 4.0 * e.se) << name << " se " << e.se;
}

} // namespace

TEST(orbitdrift_hard_sphere, moving_kernel_meets_the_four_limits)
{
  uint32_T seed = 11u;
  for (const Limit &l : kLimits) {
    Estimate e = crossSection(limitIon(l, 1), kMoving, seed++);
    expectLimit(e, l.expected, l.name);
  }
}

TEST(orbitdrift_hard_sphere, many_charge_kernel_meets_the_four_limits)
{
  uint32_T seed = 101u;
  for (const Limit &l : kLimits) {
    Estimate e = crossSection(limitIon(l, 11), kManyCharge, seed++);
    expectLimit(e, l.expected, l.name);
  }
}

TEST(orbitdrift_hard_sphere, ten_sites_and_eleven_sites_agree)
{
  const Limit &l = kLimits[4];
  Estimate m = crossSection(limitIon(l, 10), kMoving, 501u);
  Estimate c = crossSection(limitIon(l, 11), kManyCharge, 601u);
  EXPECT_NEAR(m.mean, c.mean, 4.0 * sqrt(m.se * m.se + c.se * c.se));
}

TEST(orbitdrift_hard_sphere, halving_the_time_step_changes_nothing_beyond_the_noise)
{
  const Limit &l = kLimits[3];
  Ion coarse = limitIon(l, 1);
  Ion fine = limitIon(l, 1);
  fine.deltatenhance = coarse.deltatenhance * 2.0;
  fine.dt0 = coarse.dt0 / 2.0;
  Estimate c = crossSection(coarse, kMoving, 701u);
  Estimate f = crossSection(fine, kMoving, 801u);
  EXPECT_NEAR(c.mean, f.mean, 4.0 * sqrt(c.se * c.se + f.se * f.se));
}
