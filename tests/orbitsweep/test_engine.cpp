// The orbitsweep engine with its run diagnostics: which integrator each charge
// layout runs, trajectories abandoned at the step cap (counted, contributing
// nothing), the sign of the charge factor across orientations, the trajectory
// count of sphere and box, and the early end of the three-site gas.
#include <gtest/gtest.h>
#include <math.h>

#include "engine_harness.h"

using os::Case;

TEST(OrbitsweepEngine, integrator_follows_the_charge_layout)
{
  os::Engine eng;
  struct Row {
    int charged; // the first `charged` atoms carry 0.2, the rest none
    int atoms;
    double qpol;
    int nSites;
    orbitsweep_Integrator integrator;
    const char *why;
  } rows[] = {
      {0, 5, 0.0, 1, ORBITSWEEP_INTEGRATOR_GENERAL, "no charges: one central site"},
      {3, 5, 0.0, 3, ORBITSWEEP_INTEGRATOR_GENERAL, "some atoms charged"},
      {5, 5, 0.0, 5, ORBITSWEEP_INTEGRATOR_ALL_CHARGED, "every atom charged"},
      {2, 2, 0.0, 2, ORBITSWEEP_INTEGRATOR_GENERAL, "two atoms, both charged"},
      {5, 5, 1.0, 5, ORBITSWEEP_INTEGRATOR_THREE_SITE, "three-site gas"},
  };
  for (const Row &r : rows) {
    Case c = os::smallIon();
    if (r.atoms < 5) {
      Case small = c;
      small.resizeAtoms(r.atoms, 5);
      for (int i = 0; i < r.atoms; i++) {
        for (int j = 0; j < 4; j++) {
          small.atom(i, j) = c.atom(i, j);
        }
        small.setLJ(i, 1e-21, 3.4);
      }
      c = small;
    }
    for (int i = 0; i < r.atoms; i++) {
      c.atom(i, 4) = i < r.charged ? 1.0 / r.atoms : NAN;
    }
    c[os::z] = r.charged == 0 ? 1.0 : r.charged / static_cast<double>(r.atoms);
    c[os::N_total] = 8;
    c[os::n_rotations] = 1;
    c[os::qpol] = r.qpol;
    os::Engine::Run run = eng.run(c);
    ASSERT_TRUE(run.ok) << r.why << ": " << run.id;
    EXPECT_EQ(run.diag.lastNSites, r.nSites) << r.why;
    EXPECT_EQ(run.diag.lastIntegrator, r.integrator) << r.why;
    EXPECT_EQ(run.diag.orientationsRun, 1) << r.why;
  }
}

// A particle far too slow to cross the domain within the step cap returns no
// momentum transfer, yet counts as started: the result row is zero and the mobility
// of that orientation infinite.
TEST(OrbitsweepEngine, capped_trajectories_count_but_transfer_nothing)
{
  os::Engine eng;
  Case c = os::singleAtom(1.0, 30.0, 3.0, 4.002602, 9.0);
  c[os::v_c_t] = 1e-3; /* m/s: 50000 steps of at most 2e-13 s cover 1e-14 m */
  c[os::N_total] = os::scaledCount(24, 6);
  os::Engine::Run run = eng.run(c);
  ASSERT_TRUE(run.ok) << run.id;
  EXPECT_EQ(run.diag.trajectoriesRun, c[os::N_total]);
  EXPECT_EQ(run.diag.cappedTrajectories, c[os::N_total]);
  EXPECT_EQ(run[6], c[os::N_total]);
  EXPECT_TRUE(isinf(run[9])) << run[9];
  EXPECT_EQ(run[8], 0.0);

  /* An ordinary run has none. */
  c = os::singleAtom(1.0, 30.0, 3.0, 4.002602, 9.0);
  c[os::N_total] = 200;
  run = eng.run(c);
  ASSERT_TRUE(run.ok) << run.id;
  EXPECT_EQ(run.diag.cappedTrajectories, 0.0);
}

TEST(OrbitsweepEngine, anion_charge_factor_is_negative_in_every_orientation)
{
  os::Engine eng;
  for (double n : {1.0, 2.0, 3.0}) {
    for (double mode : {0.0, 1.0}) {
      Case c = os::smallIon();
      for (int i : {0, 2, 4}) {
        c.atom(i, 4) = -c.atom(i, 4);
      }
      c[os::N_total] = 4;
      c[os::n_rotations] = n;
      c[os::ClassicHS] = mode;
      os::Engine::Run run = eng.run(c);
      ASSERT_TRUE(run.ok) << run.id;
      EXPECT_EQ(run.diag.lastChargeFactor, -1.1189573200754354e-28 / c[os::m_gas])
          << n << " orientations, mode " << mode;
    }
  }
}

TEST(OrbitsweepEngine, trajectory_count_of_sphere_and_box)
{
  os::Engine eng;
  /* A compact ion enters through its sphere: trunc(N_total) trajectories. */
  Case atom = os::singleAtom(1.0, 30.0, 3.0, 4.002602, 9.0);
  atom[os::N_total] = 30.9;
  os::Engine::Run run = eng.run(atom);
  ASSERT_TRUE(run.ok) << run.id;
  EXPECT_TRUE(run.diag.lastDomain.useSphere);
  EXPECT_EQ(run[6], 30.0);

  /* An ion elongated along x enters through its box faces: the three face counts. */
  Case rod = atom;
  rod.resizeAtoms(2, 4);
  rod.atom(0, 0) = -20.0;
  rod.atom(1, 0) = 20.0;
  for (int i = 0; i < 2; i++) {
    rod.atom(i, 3) = 2.0;
    rod.setLJ(i, 30.0 * os::kB, 3.0);
  }
  rod[os::N_total] = 100;
  rod[os::ClassicHS] = 0;
  rod[os::n_rotations] = 1;
  run = eng.run(rod);
  ASSERT_TRUE(run.ok) << run.id;
  const orbitsweep_Domain &d = run.diag.lastDomain;
  EXPECT_FALSE(d.useSphere);
  EXPECT_EQ(run[6], d.Nx + d.Ny + d.Nz);
  EXPECT_GT(d.Ny, 0.0);
  /* The x faces are the small ones: they get the smallest share. */
  EXPECT_LT(d.Nx, d.Ny);
}

TEST(OrbitsweepEngine, three_site_gas_stops_before_the_first_region_when_atoms_lack_charge)
{
  os::Engine eng;
  Case c = os::smallIon();
  c[os::qpol] = 1;
  c[os::n_rotations] = 4;
  os::Engine::Run run = eng.run(c);
  ASSERT_TRUE(run.ok) << run.id;
  EXPECT_EQ(run.diag.orientationsRun, 0);
  EXPECT_EQ(run.diag.trajectoriesRun, 0.0);
  EXPECT_EQ(run[6], 0.0);
}

TEST(OrbitsweepEngine, refused_input_leaves_nothing_registered)
{
  os::Engine eng;
  Case c = os::smallIon();
  c.sig12.resize(1);
  const size_t depth = emlrtHeapReferenceDepth();
  const int64_T blocks = emlrtLiveBlockCount();
  os::Engine::Run run = eng.run(c);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.id, "orbitsweep:badInput:sigma2i");
  EXPECT_EQ(emlrtHeapReferenceDepth(), depth);
  EXPECT_EQ(emlrtLiveBlockCount(), blocks);
}
