/* The three-site gas integrator: orientation energies and forces against the
 * molecule's potential, the Boltzmann weights, a head-on bounce, the step
 * refinement near strong charges, and the speed rules of the result. */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel_fixtures.h"

using namespace kfix;

namespace {

const double kEps = 1.34e-21;  /* J */
const double kSigma = 3.4e-10; /* m */
const double kThermal = 2.622e-21; /* J */

MoleculeIon moleculeWith(std::vector<Vec3> atoms, std::vector<double> q, double eps = kEps)
{
  MoleculeIon ion;
  ion.atoms = atoms;
  ion.q = q;
  for (size_t i = 0; i < atoms.size(); i++) {
    ion.c6.push_back(c6Of(eps * (1.0 + 0.2 * i), kSigma * (1.0 - 0.04 * i)));
    ion.c12.push_back(c12Of(eps * (1.0 + 0.2 * i), kSigma * (1.0 - 0.04 * i)));
  }
  ion.prepare();
  return ion;
}

struct Orientations {
  double A[9]; /* orientation k: A[3k .. 3k+2] */
  double e[3];
  double a[3];
};

Orientations evaluate(const MoleculeIon &ion, const Vec3 &p)
{
  std::vector<double> buf = scratchFor(0, ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Orientations o;
  double m;
  orbitsweep_octopoleAcceleration(p.data(), (int32_T)ion.atoms.size(), ion.onesAtoms.data(),
                                  ion.atomXYZ.data(), ion.q.data(), ion.c6.data(),
                                  ion.c12.data(), ion.lje.data(), ion.chargeFactor,
                                  ion.scaled.data(), ion.scaled.data(), ion.Force_const, kMgas,
                                  &scratch, o.A, o.e, o.a, &m);
  return o;
}

const std::vector<Vec3> kThreeAtoms = {
    {{0.0, 0.0, 0.0}}, {{2e-10, 1e-10, 0.0}}, {{-1e-10, 0.0, 1.5e-10}}};

} // namespace

TEST(orbitsweep_octopole_integrator, orientation_forces_are_minus_gradients_of_their_energies)
{
  /* Per orientation: the energy is the molecule's Lennard-Jones, charge and
   * induced-dipole energy, and the acceleration minus its gradient over m_gas. */
  MoleculeIon ion = moleculeWith(kThreeAtoms, {1.0, -0.4, 0.7});
  const Vec3 points[] = {{{4.1e-10, 2.2e-10, -0.4e-10}}, {{-2.5e-10, 3.0e-10, 3.5e-10}},
                         {{0.5e-10, -4.5e-10, 1.0e-10}}, {{6.0e-10, 5.0e-10, 4.0e-10}}};
  for (const Vec3 &p : points) {
    Orientations o = evaluate(ion, p);
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(testing::Message() << "p " << p[0] << " " << p[1] << " " << p[2]
                                      << " axis " << k);
      double e = moleculeEnergy(ion, p, k);
      EXPECT_NEAR(o.e[k], e, 1e-9 * fmax(fabs(e), 1e-21));
      Vec3 g = minusGradient([&](const Vec3 &x) { return moleculeEnergy(ion, x, k) / kMgas; },
                             p, 1e-15);
      Vec3 diff = {{o.A[3 * k] - g[0], o.A[3 * k + 1] - g[1], o.A[3 * k + 2] - g[2]}};
      EXPECT_LE(norm3(diff), 1e-6 * norm3(g));
    }
  }
}

TEST(orbitsweep_octopole_integrator, weights_are_boltzmann_factors_at_fixed_thermal_energy)
{
  struct Case {
    const char *why;
    double eps;
    Vec3 p;
  };
  const Case cases[] = {
      {"energies within a few kT", kEps, {{4.1e-10, 2.2e-10, -0.4e-10}}},
      {"energies of opposite sign far from kT: only the lowest counts", 1e-17,
       {{3.6e-10, 0.3e-10, 0.2e-10}}},
      /* Every orientation on the repulsive wall: the weights must be taken
       * relative to the lowest energy, or all three underflow to 0 / 0. */
      {"all energies thousands of kT above zero", 1e-17, {{3.0e-10, 0.3e-10, 0.2e-10}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    MoleculeIon ion = moleculeWith({{{0.0, 0.0, 0.0}}}, {0.0}, c.eps);
    Orientations o = evaluate(ion, c.p);
    double emin = fmin(o.e[0], fmin(o.e[1], o.e[2]));
    double w[3], W = 0.0;
    for (int k = 0; k < 3; k++) {
      w[k] = exp(-(o.e[k] - emin) / kThermal);
      W += w[k];
    }
    for (int j = 0; j < 3; j++) {
      double mean = 0.0, scale = 0.0;
      for (int k = 0; k < 3; k++) {
        mean += w[k] / W * o.A[3 * k + j];
        scale += fabs(o.A[3 * k + j]);
      }
      ASSERT_TRUE(isfinite(o.a[j]));
      EXPECT_NEAR(o.a[j], mean, 1e-12 * scale);
    }
  }
}

TEST(orbitsweep_octopole_integrator, symmetric_position_weighs_orientations_equally)
{
  /* On the diagonal through one atom the three orientations are images of each
   * other: equal energies, weights of 1/3. */
  MoleculeIon ion = moleculeWith({{{0.0, 0.0, 0.0}}}, {1.0});
  Orientations o = evaluate(ion, {{2.5e-10, 2.5e-10, 2.5e-10}});
  EXPECT_NEAR(o.e[1], o.e[0], 1e-12 * fabs(o.e[0]));
  EXPECT_NEAR(o.e[2], o.e[0], 1e-12 * fabs(o.e[0]));
  for (int j = 0; j < 3; j++) {
    double mean = (o.A[j] + o.A[3 + j] + o.A[6 + j]) / 3.0;
    EXPECT_NEAR(o.a[j], mean, 1e-12 * fabs(mean));
  }
}

TEST(orbitsweep_octopole_integrator, nan_energy_makes_the_acceleration_nan)
{
  MoleculeIon ion = moleculeWith(kThreeAtoms, {1.0, -0.4, 0.7});
  ion.c12[1] = NAN;
  ion.prepare();
  Orientations o = evaluate(ion, {{4.1e-10, 2.2e-10, -0.4e-10}});
  for (int j = 0; j < 3; j++) {
    EXPECT_TRUE(isnan(o.e[j]));
    EXPECT_TRUE(isnan(o.a[j]));
  }
}

TEST(orbitsweep_octopole_integrator, head_on_bounce_transfers_twice_the_momentum)
{
  /* Along x through one atom every orientation's force lies on the line: the
   * molecule turns on the wall and leaves at its incoming speed. */
  MoleculeIon ion = moleculeWith({{{0.0, 0.0, 0.0}}}, {0.0});
  for (double L : {0.5, 1.0, 2.0}) {
    Shot s;
    s.entry = {{-20.0, 0.0, 0.0}};
    s.L = L;
    s.deltatenhance = 200.0;
    Flight r = runMolecule(ion, s);
    SCOPED_TRACE(testing::Message() << "L " << L);
    ASSERT_TRUE(r.outcome.left);
    double p = s.m_gas * L * s.v_c_t;
    EXPECT_NEAR(r.result[0], 2.0 * p, 2e-3 * p);
    EXPECT_EQ(r.result[1], 0.0);
    EXPECT_EQ(r.result[2], 0.0);
  }
}

TEST(orbitsweep_octopole_integrator, step_is_refined_near_strongly_charged_atoms)
{
  /* No force acts (no Lennard-Jones, no charge or dipole factor): the molecule
   * flies straight past the atoms at 3 angstrom; the nearest distance sets a step
   * near 1e-13 s at closest approach, and each listed atom within 4.7 angstrom
   * multiplies it by 2/q^2. */
  struct Case {
    const char *why;
    double flag;
    std::vector<double> list;
    double factor;
  };
  const Case cases[] = {
      {"flag off", 0.0, {1.0, 2.0}, 1.0},
      {"both atoms listed", 1.0, {1.0, 2.0}, 0.5 * 2.0 / 9.0},
      {"one atom listed", 1.0, {2.0}, 2.0 / 9.0},
      {"none listed", 1.0, {}, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    MoleculeIon ion = moleculeWith({{{0.0, 3e-10, 0.0}}, {{0.0, -3e-10, 0.0}}}, {2.0, 3.0});
    ion.c6 = {0.0, 0.0};
    ion.c12 = {0.0, 0.0};
    ion.chargeFactor = 0.0;
    ion.Force_const = 0.0;
    ion.highQFlag = c.flag;
    ion.highQList = c.list;
    ion.prepare();
    Shot s;
    s.entry = {{-20.0, 0.0, 0.0}};
    s.dt0 = 4e-13;
    s.deltatenhance = (1e-10 / s.v_c) * 1e20 * 9e-20 / 1e-13;
    Flight r = runMolecule(ion, s);
    ASSERT_TRUE(r.outcome.left);
    EXPECT_NEAR(r.outcome.dtMin / 1e-13, c.factor, 0.02 * c.factor);
  }
}

namespace {

/* As for the point particle: two opposite charges on the y axis, no Lennard-Jones
 * and no charge factor, so all orientations see the same induced-dipole energy
 * and the molecule moves like a point. A slow molecule 3 angstrom from their
 * midpoint, moving away, is pulled back through the face x = 1 angstrom in one
 * long first step. */
MoleculeIon dipolePair()
{
  MoleculeIon ion = moleculeWith({{{0.0, 2e-10, 0.0}}, {{0.0, -2e-10, 0.0}}}, {1.0, -1.0});
  ion.c6 = {0.0, 0.0};
  ion.c12 = {0.0, 0.0};
  ion.chargeFactor = 0.0;
  ion.Force_const = 2e-34;
  ion.prepare();
  return ion;
}

Shot pulledBack(Vec3 entry, double dt0)
{
  Shot s;
  s.entry = entry;
  s.dir = {{1.0, 0.0, 0.0}};
  s.L = 0.05;
  s.dt0 = dt0;
  s.box[0] = 1e-10;
  s.box[1] = 1e-8;
  s.box[2] = s.box[4] = -1e-8;
  s.box[3] = s.box[5] = 1e-8;
  return s;
}

} // namespace

/* The same pair seen as a point-particle ion: with no charge factor and no
 * Lennard-Jones term every orientation carries the centre's induced-dipole force
 * alone, so the point evaluator replays the molecule's first step. */
PointIon asPointIon(const MoleculeIon &m)
{
  PointIon ion;
  ion.sites = m.atoms;
  ion.q = m.q;
  ion.atoms = m.atoms;
  ion.c6 = m.c6;
  ion.c12 = m.c12;
  ion.Force_const = m.Force_const;
  ion.prepare();
  return ion;
}

TEST(orbitsweep_octopole_integrator, speed_fallback_keeps_a_returning_molecule_returning)
{
  /* It leaves moving back with less kinetic than induced-dipole energy: the
   * speed at infinity is the magnitude of the projection, along the final
   * velocity, so the molecule goes out the way it came back. */
  MoleculeIon ion = dipolePair();
  Shot s = pulledBack({{3.0, 0.0, 0.0}}, 0.0);
  auto kernel = [&](const Shot &x) { return runMolecule(ion, x); };
  s.dt0 = findFirstStep(asPointIon(ion), s, 1e-12, 2e-11, kernel,
                        [](const Vec3 &vn, double s2) {
                          return vn[0] < 0.0 && s2 < -0.1 * vn[0] * vn[0];
                        });
  ASSERT_GT(s.dt0, 0.0) << "no first step comes back below the dipole energy";

  Flight r = runMolecule(ion, s);
  ASSERT_TRUE(r.outcome.left);
  Vec3 out = outgoingVelocity(r, s);
  EXPECT_LT(out[0], 0.0);
  EXPECT_NEAR(r.result[0], 2.0 * s.m_gas * s.L * s.v_c_t, 1e-9 * s.m_gas * s.L * s.v_c_t);
}

TEST(orbitsweep_octopole_integrator, implausibly_fast_exit_takes_the_incoming_speed)
{
  /* A long first step with a large kick: the exit speed exceeds 5 v_c_t, and the
   * molecule leaves at L v_c_t along its final velocity, which the kick has
   * turned toward +y (toward the nearer charge). */
  MoleculeIon ion = dipolePair();
  Shot s = pulledBack({{3.0, 0.3, 0.0}}, 0.0);
  auto kernel = [&](const Shot &x) { return runMolecule(ion, x); };
  s.dt0 = findFirstStep(asPointIon(ion), s, 1e-12, 2e-11, kernel,
                        [&](const Vec3 &vn, double s2) {
                          return s2 > 30.0 * s.v_c_t * s.v_c_t && vn[1] > 0.01 * norm3(vn);
                        });
  ASSERT_GT(s.dt0, 0.0) << "no first step exits fast with a transverse kick";

  Flight r = runMolecule(ion, s);
  ASSERT_TRUE(r.outcome.left);
  Vec3 out = outgoingVelocity(r, s);
  EXPECT_NEAR(norm3(out), s.L * s.v_c_t, 1e-9 * s.L * s.v_c_t);
  EXPECT_GT(out[1], 0.01 * s.L * s.v_c_t);
}

TEST(orbitsweep_octopole_integrator, short_scratch_block_gives_nan_and_takes_no_step)
{
  MoleculeIon ion = moleculeWith(kThreeAtoms, {1.0, -0.4, 0.7});
  std::vector<double> buf(6 * 3 - 1);
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  Shot s;
  Flight r;
  mompolsimpGUIFreeLJparforoctopole(
      ion.onesAtoms.data(), 3, s.deltatenhance, s.box, ion.Force_const, ion.q.data(), s.dt0,
      s.L, s.m_gas, s.v_c, s.entry.data(), s.dir.data(), s.v_c_t, ion.c6.data(),
      ion.atomXYZ.data(), ion.c12.data(), 0.0, nullptr, 0, ion.lje.data(), ion.chargeFactor,
      ion.scaled.data(), ion.scaled.data(), r.result, &scratch, &r.outcome);
  EXPECT_EQ(r.outcome.steps, 0);
  for (int j = 0; j < 3; j++) {
    EXPECT_TRUE(isnan(r.result[j]));
  }
}

TEST(orbitsweep_octopole_integrator, nearest_distance_skips_nan_entries)
{
  struct Case {
    const char *why;
    std::vector<double> x;
    double m;
  };
  const double nan = NAN, inf = INFINITY;
  const Case cases[] = {
      {"NaN first", {nan, 4e-10, 2e-10, 3e-10}, 4e-20},
      {"all NaN", {nan, nan}, nan},
      {"infinite and NaN", {inf, nan}, inf},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<Vec3> atoms;
    for (double x : c.x) {
      atoms.push_back({{x, 0.0, 0.0}});
    }
    MoleculeIon ion = moleculeWith(atoms, std::vector<double>(atoms.size(), 0.0));
    std::vector<double> buf = scratchFor(0, ion.atoms.size());
    orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
    double p[3] = {0.0, 0.0, 0.0}, A[9], e[3], a[3], m;
    orbitsweep_octopoleAcceleration(p, (int32_T)atoms.size(), ion.onesAtoms.data(),
                                    ion.atomXYZ.data(), ion.q.data(), ion.c6.data(),
                                    ion.c12.data(), ion.lje.data(), ion.chargeFactor,
                                    ion.scaled.data(), ion.scaled.data(), ion.Force_const,
                                    kMgas, &scratch, A, e, a, &m);
    if (isnan(c.m)) {
      EXPECT_TRUE(isnan(m));
    } else {
      EXPECT_DOUBLE_EQ(m, c.m);
    }
  }
}
