// The orbitdrift engine in the test process: the charge sites (the lone site at
// exactly the origin), the integrator selector at ten and eleven sites, the strongly
// charged sites, the frames centred with the atoms and turned with them in the
// random mode only, the domain without the Lennard-Jones engine's margins, one
// domain line per orientation, and the refusal of every input the engine would
// index, divide or allocate by, before anything is computed.
#include <gtest/gtest.h>
#include <math.h>

#include "orbitdrift_case.h"

using od::Case;
using od::Engine;

TEST(OrbitdriftSites, four_columns_give_one_site_of_charge_z_at_the_origin)
{
  Engine eng;
  Case c = od::smallIon(4);
  c[od::z] = 2.0;
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.id << " " << r.message;
  EXPECT_EQ(r.diag.lastNSites, 1);
  EXPECT_EQ(r.diag.lastManyCharges, 0);
  EXPECT_EQ(r.diag.lastNHighQ, 1); // |2| > 1.5
  for (int j = 0; j < 3; j++) {
    EXPECT_EQ(od::bits(r.diag.lastSiteXYZ[j]), od::bits(0.0)) << j;
  }
  // The reach of the lone site: the farthest atom surface from the origin, in metres.
  EXPECT_GT(r.diag.lastSingleSiteReach, 2.7e-10);
  EXPECT_LT(r.diag.lastSingleSiteReach, 6.0e-10);
}

TEST(OrbitdriftSites, selector_switches_above_ten_sites)
{
  Engine eng;
  struct Row {
    int atoms, charged;
    int sites, many;
  } rows[] = {{12, 10, 10, 0}, {12, 11, 11, 1}, {3, 0, 1, 0}, {3, 2, 2, 0}};
  for (const Row &row : rows) {
    Case c;
    c.nitrogen(300.0);
    c.line(row.atoms, 5, row.charged, 2);
    c[od::N_total] = 8;
    c[od::n_rotations] = 1;
    Engine::Run r = eng.run(c);
    ASSERT_TRUE(r.ok) << row.charged << ": " << r.id << " " << r.message;
    EXPECT_EQ(r.diag.lastNSites, row.sites) << row.charged;
    EXPECT_EQ(r.diag.lastManyCharges, row.many) << row.charged;
    EXPECT_EQ(r.diag.lastSingleSiteReach > 0.0, row.sites == 1) << row.charged;
  }
}

TEST(OrbitdriftSites, many_charge_ions_need_neither_masses_nor_frames)
{
  Engine eng;
  Case c;
  c.nitrogen(300.0);
  c.line(11, 5, 11, 2);
  c[od::N_total] = 8;
  c[od::n_rotations] = 1;
  c.mass.clear();
  c.frameRows = 0;
  c.frameCols = 0;
  c.frames.clear();
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.id << " " << r.message;
  EXPECT_EQ(r.diag.lastManyCharges, 1);
}

TEST(OrbitdriftSites, strongly_charged_sites_count_above_one_and_a_half)
{
  Engine eng;
  Case c = od::smallIon();
  c.atom(0, 4) = -2.0;
  c.atom(1, 4) = 1.5;
  c.atom(2, 4) = 1.5;
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.diag.lastNSites, 3);
  EXPECT_EQ(r.diag.lastNHighQ, 1);
}

// Frame 1 of the ion repeats the atom positions: centred on the same centroid and
// turned by the same matrices, its first row must be the first charge site
// (metres) bit for bit.
TEST(OrbitdriftFrames, frames_turn_with_the_atoms_in_the_random_mode)
{
  Engine eng;
  Case c = od::smallIon();
  c[od::n_rotations] = 3;
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.message;
  for (int j = 0; j < 3; j++) {
    EXPECT_EQ(od::bits(r.frames[static_cast<size_t>(c.frameRows * j)] * 1e-10),
              od::bits(r.diag.lastSiteXYZ[j]))
        << j;
  }
  // A turn keeps every distance between frame rows.
  auto dist = [](const std::vector<double> &f, int n, int p, int q) {
    double s = 0.0;
    for (int j = 0; j < 3; j++) {
      double d = f[static_cast<size_t>(p + n * j)] - f[static_cast<size_t>(q + n * j)];
      s += d * d;
    }
    return sqrt(s);
  };
  EXPECT_NEAR(dist(r.frames, c.frameRows, 0, 9), dist(c.frames, c.frameRows, 0, 9), 1e-12);
  EXPECT_NEAR(dist(r.frames, c.frameRows, 3, 7), dist(c.frames, c.frameRows, 3, 7), 1e-12);
}

TEST(OrbitdriftFrames, frames_are_only_centred_without_turns)
{
  Engine eng;
  struct Row {
    double classic, rotations;
    const char *why;
  } rows[] = {{0.0, 3.0, "the axis mode shifts the atoms, never the frames"},
              {1.0, 0.0, "no orientation"}};
  for (const Row &row : rows) {
    Case c = od::smallIon();
    c[od::ClassicHS] = row.classic;
    c[od::n_rotations] = row.rotations;
    Engine::Run r = eng.run(c);
    ASSERT_TRUE(r.ok) << row.why << ": " << r.message;
    for (int j = 0; j < 3; j++) {
      double centroid = 0.0;
      for (int i = 0; i < c.rows; i++) {
        centroid += c.atom(i, j);
      }
      centroid = centroid / c.rows;
      for (int i = 0; i < c.frameRows; i++) {
        ASSERT_EQ(r.frames[static_cast<size_t>(i + c.frameRows * j)], c.frame(i, j) - centroid)
            << row.why << " row " << i << " column " << j;
      }
    }
  }
}

// One atom of radius 1.7 Å and a probe of 1 Å, charge z = 1 at the origin: no
// field search. The Lennard-Jones engine would add 2 Å to the box and to the
// sphere; this engine adds nothing.
TEST(OrbitdriftDomain, sphere_and_box_end_at_the_atoms_without_further_margin)
{
  Engine eng;
  Case c;
  c.nitrogen(300.0);
  c.line(1, 4, 0, 2);
  c[od::n_rotations] = 1;
  c[od::boxdomain] = 3.0; // charge box widened by 3 Å, atom box not
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.message;
  const sweep_Domain &d = r.diag.lastDomain;
  EXPECT_FALSE(d.searched);
  EXPECT_EQ(d.sphereRadius, 3.0); // max(R_atoms = 2.7, boxdomain = 3)
  EXPECT_EQ(d.xMin, -3.0);        // min(atom box -2.7, charge box 0 - 3)
  EXPECT_EQ(d.Lx, 6.0);
  c[od::boxdomain] = 1.0; // both boxes widened by 1 Å
  r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.diag.lastDomain.sphereRadius, 2.7);
  EXPECT_EQ(r.diag.lastDomain.xMax, 3.7);
  EXPECT_TRUE(r.diag.lastDomain.useSphere);
  EXPECT_EQ(r.diag.lastDomain.domainBounds[1], 2.7 * 1e-10);
}

TEST(OrbitdriftDomain, kappa_zero_stops_every_probe_ten_angstrom_out)
{
  Engine eng;
  Case c = od::smallIon();
  c[od::Kappa] = 0.0;
  c[od::ClassicHS] = 0.0;
  c[od::n_rotations] = 3;
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.message;
  const sweep_Domain &d = r.diag.lastDomain;
  ASSERT_TRUE(d.searched);
  // Orientation 3 holds the atoms with columns (z, x, y): the line along x now
  // runs along y; the charged atoms at -3, -1.5 and 0 Å put the probes of y at
  // -3 - 10 and 0 + 10.
  EXPECT_NEAR(d.yMin, -13.0, 1e-12);
  EXPECT_NEAR(d.yMax, 10.0, 1e-12);
  EXPECT_GE(d.sphereRadius, 13.0 - 1e-9);
}

TEST(OrbitdriftDomain, every_orientation_prints_one_domain_line)
{
  Engine eng;
  struct Row {
    int atoms;
    double rotations;
  } rows[] = {{1, 3}, {12, 2}, {5, 0}};
  int spheres = 0, boxes = 0;
  for (const Row &row : rows) {
    Case c;
    c.nitrogen(300.0);
    c.line(row.atoms, 5, row.atoms > 1 ? 2 : 0, 2);
    c[od::N_total] = 8;
    c[od::n_rotations] = row.rotations;
    Engine::Run r = eng.run(c);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(od::occurrences(r.printed, "SPHERE \n"), r.diag.spheres);
    EXPECT_EQ(od::occurrences(r.printed, "BOX \n"), r.diag.boxes);
    EXPECT_EQ(r.diag.spheres + r.diag.boxes, static_cast<int>(row.rotations));
    EXPECT_EQ(r.printed.size(), 8u * r.diag.spheres + 5u * r.diag.boxes);
    EXPECT_EQ(r.diag.regionsRun, r.diag.spheres + 3 * r.diag.boxes);
    spheres += r.diag.spheres;
    boxes += r.diag.boxes;
  }
  EXPECT_GT(spheres, 0);
  EXPECT_GT(boxes, 0);
}

// A domain through which no particle can enter is refused before the first
// orientation: nothing is printed and no orientation runs, also when the ion
// turns through orientations where the box would still have an extent. Without
// the field search only the atom radii (radius + r_probe) and boxdomain give the
// box an extent that no turn can take away.
TEST(OrbitdriftDomain, a_domain_without_extent_is_refused_before_any_orientation)
{
  Engine eng;
  struct Row {
    const char *why;
    void (*shape)(Case &);
  } rows[] = {
      {"one point atom",
       [](Case &c) {
         c.line(1, 4, 0, 2);
         c.atom(0, 3) = 0.0;
         c[od::r_probe] = 0.0;
         c[od::n_rotations] = 1;
       }},
      // Radii of -0.1 Å: the box is the atoms' spread less 0.2 Å along each axis,
      // which some of the thirty random turns bring to nothing.
      {"atoms without positive radius, turned",
       [](Case &c) {
         c.line(5, 4, 0, 2);
         c[od::r_probe] = -1.8;
         c[od::n_rotations] = 30;
       }},
      {"a point atom in the axis mode",
       [](Case &c) {
         c.line(1, 4, 0, 2);
         c[od::r_probe] = -1.7;
         c[od::ClassicHS] = 0;
         c[od::n_rotations] = 3;
       }},
      {"an infinite box margin",
       [](Case &c) {
         c.line(5, 4, 0, 2);
         c[od::boxdomain] = INFINITY;
       }},
  };
  for (const Row &row : rows) {
    Case c;
    c.nitrogen(300.0);
    c[od::boxdomain] = 0.0;
    row.shape(c);
    Engine::Run r = eng.run(c);
    EXPECT_FALSE(r.ok) << row.why;
    EXPECT_EQ(r.id, "orbitdrift:degenerateDomain") << row.why << ": " << r.message;
    EXPECT_EQ(r.printed, "") << row.why;
    EXPECT_EQ(r.diag.orientationsRun, 0) << row.why;
  }
}

// What keeps a domain open: a positive radius, a positive margin, or the field
// search, each alone (the same ion as above otherwise).
TEST(OrbitdriftDomain, a_positive_radius_margin_or_search_keeps_the_domain_open)
{
  Engine eng;
  struct Row {
    const char *why;
    double rProbe, box;
    int charged;
  } rows[] = {
      {"radius 0.01 Å", -1.69, 0.0, 0},
      {"margin 0.01 Å", -1.8, 0.01, 0},
      {"margin 1 (the fixed 1 Å)", -1.8, 1.0, 0},
      {"two charged atoms: the field search", -1.8, 0.0, 2},
  };
  for (const Row &row : rows) {
    Case c;
    c.nitrogen(300.0);
    c.line(5, 5, row.charged, 2);
    c[od::r_probe] = row.rProbe;
    c[od::boxdomain] = row.box;
    c[od::n_rotations] = 4;
    c[od::N_total] = 2;
    Engine::Run r = eng.run(c);
    ASSERT_TRUE(r.ok) << row.why << ": " << r.id << " " << r.message;
    EXPECT_EQ(r.diag.orientationsRun, 4) << row.why;
  }
}

// Every row of the refusal list, each before anything is computed (nothing is
// printed) and with the identifier naming the input.
TEST(OrbitdriftChecks, refuses_inputs_it_would_index_divide_or_allocate_by)
{
  Engine eng;
  struct Bad {
    const char *why;
    void (*spoil)(Case &);
    const char *id;
  } cases[] = {
      {"three columns", [](Case &c) { c.atoms.resize(15); c.cols = 3; },
       "orbitdrift:badInput:DATA_atoms"},
      {"no rows", [](Case &c) { c.line(0, 5, 0, 2); }, "orbitdrift:badInput:DATA_atoms"},
      {"NaN position", [](Case &c) { c.atom(2, 1) = NAN; }, "orbitdrift:badInput:DATA_atoms"},
      {"infinite radius", [](Case &c) { c.atom(0, 3) = INFINITY; },
       "orbitdrift:badInput:DATA_atoms"},
      {"infinite probe", [](Case &c) { c[od::r_probe] = -INFINITY; },
       "orbitdrift:badInput:r_probe"},
      {"atom count above", [](Case &c) { c[od::Number_atoms] = 6; },
       "orbitdrift:badInput:Number_atoms"},
      {"fractional atom count", [](Case &c) { c[od::Number_atoms] = 4.5; },
       "orbitdrift:badInput:Number_atoms"},
      {"NaN atom count", [](Case &c) { c[od::Number_atoms] = NAN; },
       "orbitdrift:badInput:Number_atoms"},
      {"short massarray", [](Case &c) { c.mass.pop_back(); }, "orbitdrift:badInput:massarray"},
      {"negative mass", [](Case &c) { c.mass[1] = -1e-3; }, "orbitdrift:badInput:massarray"},
      {"infinite mass", [](Case &c) { c.mass[2] = INFINITY; }, "orbitdrift:badInput:massarray"},
      {"NaN mass", [](Case &c) { c.mass[4] = NAN; }, "orbitdrift:badInput:massarray"},
      {"two frame columns", [](Case &c) { c.frameCols = 2; c.frames.resize(20); },
       "orbitdrift:badInput:Move_pos"},
      {"one frame", [](Case &c) { c.frameRows = 5; c.frames.resize(15); },
       "orbitdrift:badInput:Move_pos"},
      {"partial frame",
       [](Case &c) {
         c.frameRows = 11;
         c.frames.assign(33, 0.5);
       },
       "orbitdrift:badInput:Move_pos"},
      {"NaN in a frame", [](Case &c) { c.frame(7, 2) = NAN; }, "orbitdrift:badInput:Move_pos"},
      {"axis mode with 2 orientations",
       [](Case &c) {
         c[od::ClassicHS] = 0;
         c[od::n_rotations] = 2;
       },
       "orbitdrift:badInput:n_rotations"},
      {"NaN orientations", [](Case &c) { c[od::n_rotations] = NAN; },
       "orbitdrift:badInput:n_rotations"},
      {"orientations beyond an array", [](Case &c) { c[od::n_rotations] = 1e9; },
       "orbitdrift:badInput:n_rotations"},
      {"infinite trajectories", [](Case &c) { c[od::N_total] = INFINITY; },
       "orbitdrift:badInput:N_total"},
      {"trajectories beyond an array", [](Case &c) { c[od::N_total] = 8e8; },
       "orbitdrift:badInput:N_total"},
      {"NaN flights", [](Case &c) { c[od::multiplier] = NAN; },
       "orbitdrift:badInput:multiplier"},
      {"flights beyond int32", [](Case &c) { c[od::multiplier] = 3e9; },
       "orbitdrift:badInput:multiplier"},
      {"zero v_c", [](Case &c) { c[od::v_c] = 0.0; }, "orbitdrift:badInput:v_c"},
      {"negative v_c_t", [](Case &c) { c[od::v_c_t] = -1.0; }, "orbitdrift:badInput:v_c_t"},
      {"NaN m_gas", [](Case &c) { c[od::m_gas] = NAN; }, "orbitdrift:badInput:m_gas"},
      {"infinite m_w", [](Case &c) { c[od::m_w] = INFINITY; }, "orbitdrift:badInput:m_w"},
      {"zero rho_g", [](Case &c) { c[od::rho_g] = 0.0; }, "orbitdrift:badInput:rho_g"},
      {"zero Kb", [](Case &c) { c[od::Kb] = 0.0; }, "orbitdrift:badInput:Kb"},
      {"negative T0", [](Case &c) { c[od::T0] = -300.0; }, "orbitdrift:badInput:T0"},
      {"zero deltatenhance", [](Case &c) { c[od::deltatenhance] = 0.0; },
       "orbitdrift:badInput:deltatenhance"},
      {"infinite seed", [](Case &c) { c[od::seedn] = INFINITY; }, "orbitdrift:badInput:seedn"},
      {"diffusive 0.5", [](Case &c) { c[od::diffusive] = 0.5; },
       "orbitdrift:badInput:diffusive"},
      {"NaN diffusive", [](Case &c) { c[od::diffusive] = NAN; },
       "orbitdrift:badInput:diffusive"},
      {"NaN a", [](Case &c) { c[od::a] = NAN; }, "orbitdrift:badInput:a"},
      {"random speed scale 0",
       [](Case &c) {
         c[od::random_C] = 1.0;
         c[od::v_c2] = 0.0;
       },
       "orbitdrift:badInput:v_c2"},
  };
  for (const Bad &b : cases) {
    Case c = od::smallIon();
    b.spoil(c);
    Engine::Run r = eng.run(c);
    EXPECT_FALSE(r.ok) << b.why;
    EXPECT_EQ(r.id, b.id) << b.why << ": " << r.message;
    const std::string name = std::string(b.id).substr(strlen("orbitdrift:badInput:"));
    EXPECT_NE(r.message.find("'" + name + "'"), std::string::npos) << b.why << ": " << r.message;
    EXPECT_EQ(r.printed, "") << b.why;
  }
}

// Force fields carry massless sites (dummy and virtual atoms): a mass of 0 is
// accepted, and a contact with such a site, where the gas particle is the
// heavier body, is a contact with the whole ion: finite results, and positive
// cross sections beside carbon atoms (2000 trajectories keep the noise well
// below the value). An ion of massless atoms only takes no momentum from the
// gas; its results are still finite. Every contact scatters here (a = 0).
TEST(OrbitdriftChecks, massless_sites_are_accepted_and_give_finite_results)
{
  Engine eng;
  struct Row {
    const char *why;
    std::vector<double> mass;
    bool positive;
  } rows[] = {
      {"one massless atom", {12.011, 0.0, 12.011, 12.011, 12.011}, true},
      {"every atom massless", {0.0, 0.0, 0.0, 0.0, 0.0}, false},
  };
  for (const Row &row : rows) {
    Case c = od::smallIon();
    c.mass = row.mass;
    c[od::a] = 0.0;
    c[od::N_total] = 2000;
    Engine::Run r = eng.run(c);
    ASSERT_TRUE(r.ok) << row.why << ": " << r.id << " " << r.message;
    for (int k : {9, 10, 11, 12}) {
      EXPECT_TRUE(isfinite(r[k])) << row.why << ": output " << k << " " << r[k];
      if (row.positive) {
        EXPECT_GT(r[k], 0.0) << row.why << ": output " << k;
      }
    }
  }
}

TEST(OrbitdriftChecks, negative_counts_run_nothing)
{
  Engine eng;
  Case c = od::smallIon();
  c[od::n_rotations] = -2.0;
  c[od::N_total] = -5.0;
  c[od::multiplier] = -1.0;
  Engine::Run r = eng.run(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.resultRows, 0);
  EXPECT_EQ(r.resultCols, 3);
  EXPECT_EQ(r.printed, "");
  EXPECT_EQ(r[7], 0.0);
}
