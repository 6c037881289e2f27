// The injection domain on its own: face counts and normalisation, the
// field-strength search against the field of a point charge, the box widening
// rules without search, and the choice of sphere or box.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "domain.h"

namespace {

// An ion for the domain: atoms (ångström, N x 3 column-major) with radii, charge
// sites at given atoms.
struct Ion {
  std::vector<double> coords, radii, siteXYZ, siteQ;
  int N = 0, m = 0;
  double rMax = 0.0;
  Ion(std::vector<std::vector<double>> atoms, double radius) : N(static_cast<int>(atoms.size()))
  {
    coords.assign(static_cast<size_t>(3 * N), 0.0);
    for (int i = 0; i < N; i++) {
      for (int j = 0; j < 3; j++) {
        coords[static_cast<size_t>(i + N * j)] = atoms[static_cast<size_t>(i)][static_cast<size_t>(j)];
      }
    }
    radii.assign(static_cast<size_t>(N), radius);
    rMax = radius;
  }
  void sites(std::vector<int> atomsWithCharge, std::vector<double> q)
  {
    m = static_cast<int>(q.size());
    siteQ = q;
    siteXYZ.assign(static_cast<size_t>(3 * m), 0.0);
    for (int s = 0; s < m; s++) {
      for (int j = 0; j < 3; j++) {
        siteXYZ[static_cast<size_t>(s + m * j)] =
            coords[static_cast<size_t>(atomsWithCharge[static_cast<size_t>(s)] + N * j)] * 1e-10;
      }
    }
  }
  orbitsweep_Domain domain(double boxdomain, double Kappa, double N_total = 1000.0)
  {
    orbitsweep_DomainIon ion = {coords.data(), N, radii.data(), rMax, siteXYZ.data(),
                                siteQ.data(), m};
    orbitsweep_DomainInputs in = {boxdomain, Kappa, (double)N, N_total, 2.5e25, 4.65e-26, 400.0};
    int32_T extreme[6] = {0, 0, 0, 0, 0, 0};
    orbitsweep_Domain d;
    orbitsweep_domain(&ion, &in, extreme, &d);
    return d;
  }
};

} // namespace

TEST(OrbitsweepFaceCounts, shares_follow_face_areas)
{
  struct Row {
    double Lx, Ly, Lz, N;
    double Nx, Ny, Nz;
    const char *why;
  } rows[] = {
      /* Cube: ceil(1000 pi / (pi + 4)) and round(2000 / (pi + 4)). */
      {5.0, 5.0, 5.0, 1000.0, 440.0, 280.0, 280.0, "cube"},
      /* Lx = 2, Ly = Lz = 1: W = 8/pi + 1; Nx = ceil(1000/W) = ceil(281.96),
       * Ny = Nz = round((4000/pi)/W) = round(359.01). */
      {2.0, 1.0, 1.0, 1000.0, 282.0, 359.0, 359.0, "long in x"},
      /* The x share rounds up from any positive fraction. */
      {1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, "one trajectory"},
      {1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, "none"},
  };
  for (const Row &r : rows) {
    double Nx, Ny, Nz, norm;
    orbitsweep_boxCounts(r.Lx, r.Ly, r.Lz, r.N, 2.5e25, 4.65e-26, &Nx, &Ny, &Nz, &norm);
    EXPECT_EQ(Nx, r.Nx) << r.why;
    EXPECT_EQ(Ny, r.Ny) << r.why;
    EXPECT_EQ(Nz, r.Nz) << r.why;
    /* Trajectories per unit area of one x face, times m_gas / rho_g, in Å^2. */
    EXPECT_DOUBLE_EQ(norm, Nx / 2.5e25 * 4.65e-26 / (r.Lz * r.Ly) / 1e-20) << r.why;
  }
}

// The search walks each probe out from its site in whole ångström steps from
// 10 Å and stops at the first distance d where Kappa q^2 / (d 1e-10)^4 <= 0.005.
TEST(OrbitsweepFieldSearch, probes_stop_where_the_point_charge_field_is_weak)
{
  struct Row {
    double Kappa;
    double reach; // Å beyond the site
    const char *why;
  } rows[] = {
      {0.0, 10.0, "no field test: the first step"},
      {1e300, 85.0, "never weak: the last step"},
      /* Threshold at d* = 30.5 Å: Kappa = 0.005 (d* 1e-10)^4 / q^2 with q = 2. */
      {0.005 * pow(30.5e-10, 4) / 4.0, 31.0, "first whole distance past 30.5"},
      {0.005 * pow(30.0e-10, 4) / 4.0 * (1.0 - 1e-9), 30.0, "just inside 30"},
  };
  for (const Row &r : rows) {
    Ion ion({{1.0, -2.0, 0.5}}, 1.5);
    ion.sites({0}, {2.0}); /* one site above charge 1: the search runs */
    orbitsweep_Domain d = ion.domain(1.0, r.Kappa);
    ASSERT_TRUE(d.searched) << r.why;
    EXPECT_DOUBLE_EQ(d.xMin, 1.0 - r.reach) << r.why;
    EXPECT_DOUBLE_EQ(d.xMax, 1.0 + r.reach) << r.why;
    EXPECT_DOUBLE_EQ(d.yMin, -2.0 - r.reach) << r.why;
    EXPECT_DOUBLE_EQ(d.zMax, 0.5 + r.reach) << r.why;
  }
}

TEST(OrbitsweepFieldSearch, probes_start_at_the_outermost_sites)
{
  /* Three sites; Kappa 0 stops every probe 10 Å out, so each box face lies 10 Å
   * beyond the extreme site on its axis (the atom box is smaller). */
  Ion ion({{-4.0, 0.0, 0.0}, {0.0, 3.0, -1.0}, {5.0, -2.0, 2.0}, {0.0, 0.0, 0.0}}, 1.0);
  ion.sites({0, 1, 2}, {0.3, 0.3, 0.4});
  orbitsweep_Domain d = ion.domain(1.0, 0.0);
  ASSERT_TRUE(d.searched);
  EXPECT_DOUBLE_EQ(d.xMin, -14.0);
  EXPECT_DOUBLE_EQ(d.xMax, 15.0);
  EXPECT_DOUBLE_EQ(d.yMin, -12.0);
  EXPECT_DOUBLE_EQ(d.yMax, 13.0);
  EXPECT_DOUBLE_EQ(d.zMin, -11.0);
  EXPECT_DOUBLE_EQ(d.zMax, 12.0);
  /* The farthest probe end, (15, -2, 2), lies 14.75 Å from the centroid (0.25,
   * 0.25, 0.25): that sphere is smaller than the 29 x 25 x 23 box, and the
   * integrators get the cube around it. */
  EXPECT_DOUBLE_EQ(d.sphereRadius, 14.75);
  ASSERT_TRUE(d.useSphere);
  EXPECT_DOUBLE_EQ(d.domainBounds[0], (0.25 - 14.75) * 1e-10);
  EXPECT_DOUBLE_EQ(d.domainBounds[5], (0.25 + 14.75) * 1e-10);
}

TEST(OrbitsweepNoSearch, single_unit_charge_widens_both_boxes_by_one)
{
  struct Row {
    double boxdomain;
    double lo, hi; // x bounds for an atom at x = 0 of radius 1, site at 0
    const char *why;
  } rows[] = {
      /* Atom box: (0 - 1) - 2 = -3; both widened by 1. */
      {1.0, -4.0, 4.0, "boxdomain 1: fixed 1 Å on both boxes"},
      /* Site box widened by 3 meets the unwidened atom box. */
      {3.0, -3.0, 3.0, "boxdomain 3: charge box +-3 inside the atom box"},
      {7.0, -7.0, 7.0, "boxdomain 7: charge box reaches beyond"},
  };
  for (const Row &r : rows) {
    Ion ion({{0.0, 0.0, 0.0}}, 1.0);
    ion.sites({0}, {1.0});
    orbitsweep_Domain d = ion.domain(r.boxdomain, 1e300);
    EXPECT_FALSE(d.searched) << r.why;
    EXPECT_DOUBLE_EQ(d.xMin, r.lo) << r.why;
    EXPECT_DOUBLE_EQ(d.xMax, r.hi) << r.why;
  }
  /* A charge just below or not a number does not search either. */
  for (double q : std::vector<double>{0.999, NAN, -2.0}) {
    Ion ion({{0.0, 0.0, 0.0}}, 1.0);
    ion.sites({0}, {q});
    EXPECT_FALSE(ion.domain(1.0, 1e300).searched) << q;
  }
}

TEST(OrbitsweepSphereOrBox, compact_ion_takes_the_sphere_long_one_the_box)
{
  /* One atom of radius 3: R = 3 + 2, box edge 2 (3 + 2 + 1) = 12; the sphere
   * (524 Å^3) is smaller than the box (1728 Å^3). */
  Ion compact({{0.0, 0.0, 0.0}}, 3.0);
  compact.sites({0}, {1.0});
  orbitsweep_Domain d = compact.domain(1.0, 1.0, 1000.0);
  EXPECT_TRUE(d.useSphere);
  EXPECT_DOUBLE_EQ(d.sphereRadius, 5.0);
  for (int a = 0; a < 3; a++) {
    EXPECT_DOUBLE_EQ(d.domainBounds[2 * a], -5.0e-10);
    EXPECT_DOUBLE_EQ(d.domainBounds[2 * a + 1], 5.0e-10);
  }
  /* N_total (8/3) m_gas / rho_g over the sphere's surface, in Å^2. */
  EXPECT_DOUBLE_EQ(d.normalisation,
                   1000.0 * 2.6666666666666665 / 2.5e25 * 4.65e-26 / (4.0 * M_PI * 25.0) / 1e-20);
  EXPECT_DOUBLE_EQ(d.dt0, 1e-10 / 400.0 / 400.0);

  /* Two atoms 40 Å apart: R = 20 + 1 + 2 reaches beyond a 46 x 8 x 8 box. */
  Ion along({{-20.0, 0.0, 0.0}, {20.0, 0.0, 0.0}}, 1.0);
  along.sites({0}, {1.0});
  d = along.domain(1.0, 1.0, 1000.0);
  EXPECT_FALSE(d.useSphere);
  EXPECT_DOUBLE_EQ(d.sphereRadius, 23.0);
  EXPECT_DOUBLE_EQ(d.Lx, 48.0);
  EXPECT_DOUBLE_EQ(d.Ly, 8.0);
  EXPECT_DOUBLE_EQ(d.domainBounds[0], -24.0e-10);
  EXPECT_GT(d.Nx, 0.0);
}

TEST(OrbitsweepSphereOrBox, search_reach_sets_the_sphere_radius)
{
  /* With the search, R is at least the farthest probe coordinate from the centre:
   * a probe 85 Å beyond a site 3 Å off the centroid. */
  Ion ion({{3.0, 0.0, 0.0}, {-3.0, 0.0, 0.0}}, 1.0);
  ion.sites({0, 1}, {0.5, 0.5});
  orbitsweep_Domain d = ion.domain(1.0, 1e300);
  EXPECT_DOUBLE_EQ(d.sphereRadius, 88.0);
}
