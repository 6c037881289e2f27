// The ion-gas energy and gradient: physical limits of the single-site model, the
// gradient against finite differences of the energy for both models, the model
// switch, the nearest-atom distance and the empty ion.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "potential.h"

namespace {

const double kEps = 1e-21;    /* J, Lennard-Jones well depth */
const double kSigma = 3e-10;  /* m */
const double kCharge = 1e-31; /* scale of the three-site charge factors */

/* An ion as the entry hands it over: rows of atom data. The gradient rows are
 * 6 and 12 times the energy rows, so dljpot is the gradient of ljpot. */
struct Ion {
  std::vector<double> fx, fy, fz, q, ro6, ro12, dro6, dro12, ck;
  double dipol = 1e-58;
  double const1 = kCharge, const12 = 2.0 * kCharge;

  void add(double x, double y, double z, double charge, double eps = kEps, double sigma = kSigma)
  {
    fx.push_back(x);
    fy.push_back(y);
    fz.push_back(z);
    q.push_back(charge);
    const double s6 = pow(sigma, 6.0);
    ro6.push_back(4.0 * eps * s6);
    ro12.push_back(4.0 * eps * s6 * s6);
    dro6.push_back(6.0 * ro6.back());
    dro12.push_back(12.0 * ro12.back());
    /* The centre site carries +2 and each end site -1 of the charge factor; with
     * const_k = c q, const1 = c and const12 = 2c the forces match the energy. */
    ck.push_back(kCharge * charge);
  }
  double n() const { return static_cast<double>(fx.size()); }

  double V(const double p[3], double model) const
  {
    return ljpot(p[0], p[1], p[2], fx.data(), fy.data(), fz.data(), dipol, n(), q.data(),
                 ro6.data(), ro12.data(), model, ck.data());
  }
  void G(const double p[3], double model, double g[3], double *dmin) const
  {
    dljpot(p[0], p[1], p[2], fx.data(), fy.data(), fz.data(), dipol, n(), q.data(), ro6.data(),
           ro12.data(), dro6.data(), dro12.data(), model, ck.data(), const1, const12, g, dmin);
  }
};

Ion smallIon()
{
  Ion ion;
  ion.add(0.0, 0.0, 0.0, 0.4);
  ion.add(1.5e-10, 0.0, 0.0, -0.2);
  ion.add(0.0, 1.2e-10, 0.8e-10, 0.0);
  ion.add(-1.0e-10, -0.5e-10, 1.0e-10, 0.1);
  return ion;
}

/* Central differences of the energy, step 1e-14 m (truncation ~ (h/r)^2). */
void numericGradient(const Ion &ion, const double p[3], double model, double g[3])
{
  const double h = 1e-14;
  for (int c = 0; c < 3; c++) {
    double a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
    a[c] += h;
    b[c] -= h;
    g[c] = (ion.V(a, model) - ion.V(b, model)) / (a[c] - b[c]);
  }
}

void expectGradientMatches(const Ion &ion, const double p[3], double model, const char *what)
{
  double g[3], fd[3], dmin;
  ion.G(p, model, g, &dmin);
  numericGradient(ion, p, model, fd);
  const double scale = sqrt(fd[0] * fd[0] + fd[1] * fd[1] + fd[2] * fd[2]);
  ASSERT_GT(scale, 0.0) << what;
  for (int c = 0; c < 3; c++) {
    EXPECT_NEAR(g[c], fd[c], 1e-6 * scale) << what << " component " << c << " at (" << p[0]
                                          << ", " << p[1] << ", " << p[2] << ")";
  }
}

} // namespace

TEST(IonGasPotential, single_site_pair_has_its_lennard_jones_limits)
{
  Ion ion;
  ion.add(0.0, 0.0, 0.0, 0.0);
  const double rmin = pow(2.0, 1.0 / 6.0) * kSigma;
  struct Case {
    double r, V, tol;
    const char *why;
  } cases[] = {{rmin, -kEps, 1e-12 * kEps, "well bottom at 2^(1/6) sigma"},
               {kSigma, 0.0, 1e-12 * kEps, "zero crossing at sigma"},
               {2.0 * kSigma, 4.0 * kEps * (pow(0.5, 12) - pow(0.5, 6)), 1e-12 * kEps, "tail"}};
  for (const Case &c : cases) {
    /* the same distance along a slanted direction */
    const double p[3] = {c.r * 0.6, c.r * 0.0, c.r * 0.8};
    EXPECT_NEAR(ion.V(p, 0.0), c.V, c.tol) << c.why;
  }
  double g[3], dmin;
  const double p[3] = {0.0, rmin, 0.0};
  ion.G(p, 0.0, g, &dmin);
  EXPECT_NEAR(g[1], 0.0, 1e-9 * kEps / kSigma) << "no force at the well bottom";
  EXPECT_DOUBLE_EQ(dmin, rmin);
  const double inner[3] = {0.0, 0.9 * kSigma, 0.0};
  ion.G(inner, 0.0, g, &dmin);
  EXPECT_LT(g[1], 0.0) << "energy falls outward inside the well: repulsion";
}

TEST(IonGasPotential, induced_dipole_of_a_point_charge)
{
  /* No Lennard-Jones term: V = -dipol q^2 / r^4, gradient 4 dipol q^2 / r^5. */
  Ion ion;
  ion.add(1e-10, -2e-10, 0.5e-10, 0.7, 0.0);
  const double d[3] = {3e-10, 1e-10, -2e-10};
  const double r = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double p[3] = {1e-10 + d[0], -2e-10 + d[1], 0.5e-10 + d[2]};
  const double q2 = 0.7 * 0.7;
  EXPECT_NEAR(ion.V(p, 0.0), -ion.dipol * q2 / pow(r, 4), 1e-13 * ion.dipol * q2 / pow(r, 4));
  double g[3], dmin;
  ion.G(p, 0.0, g, &dmin);
  const double gr = 4.0 * ion.dipol * q2 / pow(r, 5);
  for (int c = 0; c < 3; c++) {
    EXPECT_NEAR(g[c], gr * d[c] / r, 1e-12 * gr) << "component " << c;
  }
}

TEST(IonGasPotential, single_site_gradient_matches_finite_differences)
{
  const Ion ion = smallIon();
  const double points[][3] = {{5e-10, 2e-10, -1e-10}, {-3e-10, 4e-10, 2.5e-10},
                              {1e-10, -2e-10, 5e-10}, {2.2e-10, 0.3e-10, 0.1e-10}};
  for (const auto &p : points) {
    expectGradientMatches(ion, p, 0.0, "single-site");
  }
}

TEST(IonGasPotential, three_site_gradient_matches_finite_differences_where_weights_are_flat)
{
  /* The gradient is the weighted mean of the orientation gradients without the
   * derivative of the weights. That derivative vanishes where the three
   * orientation energies are equal: here by the symmetry of three equal atoms on
   * the axes, seen from points on the diagonal. */
  Ion ion;
  const double a = 1.3e-10;
  ion.add(a, 0.0, 0.0, 0.3);
  ion.add(0.0, a, 0.0, 0.3);
  ion.add(0.0, 0.0, a, 0.3);
  const double ts[] = {2.5e-10, 3.2e-10, -2.8e-10};
  for (double t : ts) {
    const double p[3] = {t, t, t};
    expectGradientMatches(ion, p, 1.0, "three-site, symmetric");
  }
}

TEST(IonGasPotential, three_site_gradient_matches_finite_differences_where_one_orientation_rules)
{
  /* A deep well (eps = 3800 kT at the orientation scale): orientation energies
   * differ by many kT, one weight is 1 and the others vanish, so the energy is
   * that orientation's and its gradient must be the finite difference. */
  Ion ion;
  ion.add(0.0, 0.0, 0.0, 0.4, 1e-17);
  ion.add(1.5e-10, 0.0, 0.0, -0.2, 1e-17);
  const double points[][3] = {{0.0, 3.6e-10, 0.2e-10}, {4.4e-10, 0.1e-10, 0.0},
                              {-0.2e-10, 0.3e-10, -3.7e-10}};
  for (const auto &p : points) {
    expectGradientMatches(ion, p, 1.0, "three-site, one orientation");
  }
}

namespace {

/* The molecule written out site by site, for comparison: in orientation j the end
 * sites at p +- h e_j carry the Lennard-Jones terms and charge -1, the centre
 * charge +2 and the induced dipole. */
double orientationEnergy(const Ion &ion, const double p[3], int j)
{
  const double h = 5.488e-11;
  auto dist = [&](const double s[3], size_t k) {
    const double d[3] = {s[0] - ion.fx[k], s[1] - ion.fy[k], s[2] - ion.fz[k]};
    return sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  double plus[3] = {p[0], p[1], p[2]}, minus[3] = {p[0], p[1], p[2]};
  plus[j] += h;
  minus[j] -= h;
  double e = 0.0, E[3] = {0, 0, 0};
  for (size_t k = 0; k < ion.fx.size(); k++) {
    for (const double *s : {plus, minus}) {
      const double r = dist(s, k);
      e += ion.ro12[k] / pow(r, 12) - ion.ro6[k] / pow(r, 6) - ion.ck[k] / r;
    }
    const double r = dist(p, k);
    e += 2.0 * ion.ck[k] / r;
    E[0] += ion.q[k] * (p[0] - ion.fx[k]) / pow(r, 3);
    E[1] += ion.q[k] * (p[1] - ion.fy[k]) / pow(r, 3);
    E[2] += ion.q[k] * (p[2] - ion.fz[k]) / pow(r, 3);
  }
  return e - ion.dipol * (E[0] * E[0] + E[1] * E[1] + E[2] * E[2]);
}

} // namespace

TEST(IonGasPotential, three_site_model_is_the_boltzmann_mean_over_orientations)
{
  /* Where the orientation energies differ by about kT the weights matter: the
   * energy is the weighted mean of the orientation energies, the gradient the
   * weighted mean of the orientation gradients (finite differences of each). */
  const Ion ion = smallIon();
  const double points[][3] = {{6.0e-10, 1.0e-10, -0.5e-10}, {-1.0e-10, 5.2e-10, 2.0e-10},
                              {0.5e-10, -1.5e-10, 4.6e-10}, {4.2e-10, -3.0e-10, 0.5e-10}};
  for (const auto &p : points) {
    double e[3], g[3][3];
    for (int j = 0; j < 3; j++) {
      e[j] = orientationEnergy(ion, p, j);
      for (int c = 0; c < 3; c++) {
        const double step = 1e-14;
        double a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
        a[c] += step;
        b[c] -= step;
        g[j][c] = (orientationEnergy(ion, a, j) - orientationEnergy(ion, b, j)) / (a[c] - b[c]);
      }
    }
    const double emin = std::min(e[0], std::min(e[1], e[2]));
    double w[3], W = 0.0;
    for (int j = 0; j < 3; j++) {
      w[j] = exp(-(e[j] - emin) / 2.622e-21);
      W += w[j];
    }
    const double wmax = std::max(w[0], std::max(w[1], w[2])) / W;
    const double wmin = std::min(w[0], std::min(w[1], w[2])) / W;
    ASSERT_LT(wmax, 0.9) << "no orientation may dominate at this point";
    ASSERT_GT(wmax - wmin, 0.02) << "the weights must differ at (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    double V = 0.0, G[3] = {0, 0, 0};
    for (int j = 0; j < 3; j++) {
      V += w[j] / W * e[j];
      for (int c = 0; c < 3; c++) {
        G[c] += w[j] / W * g[j][c];
      }
    }
    EXPECT_NEAR(ion.V(p, 1.0), V, 1e-10 * fabs(V));
    double got[3], dmin;
    ion.G(p, 1.0, got, &dmin);
    const double scale = sqrt(G[0] * G[0] + G[1] * G[1] + G[2] * G[2]);
    for (int c = 0; c < 3; c++) {
      EXPECT_NEAR(got[c], G[c], 1e-6 * scale) << "component " << c;
    }
  }
}

TEST(IonGasPotential, three_site_far_from_a_neutral_atom_is_two_lennard_jones_sites)
{
  /* Far out the two end sites each see about the site energy at the centre
   * distance (corrections ~ (h/r)^2), the centre none. */
  Ion ion;
  ion.add(0.0, 0.0, 0.0, 0.0);
  const double r = 50e-10;
  const double p[3] = {r * 0.48, r * 0.6, r * 0.64};
  const double lj = 4.0 * kEps * (pow(kSigma / r, 12) - pow(kSigma / r, 6));
  EXPECT_NEAR(ion.V(p, 1.0), 2.0 * lj, 1e-2 * fabs(2.0 * lj));
  EXPECT_NEAR(ion.V(p, 0.0), lj, 1e-12 * fabs(lj));
}

TEST(IonGasPotential, model_switch_selects_energy_and_gradient_separately)
{
  /* Only exactly 0 selects the point particle for the energy, only exactly 1 the
   * molecule for the gradient. */
  const Ion ion = smallIon();
  const double p[3] = {4e-10, -1e-10, 2e-10};
  const double Vs = ion.V(p, 0.0), Vt = ion.V(p, 1.0);
  double gs[3], gt[3], dm;
  ion.G(p, 0.0, gs, &dm);
  ion.G(p, 1.0, gt, &dm);
  ASSERT_NE(Vs, Vt);
  ASSERT_NE(gs[0], gt[0]);
  struct Case {
    double model;
    bool threeSiteEnergy, threeSiteGradient;
  } cases[] = {{0.0, false, false}, {1.0, true, true}, {2.0, true, false},
               {NAN, true, false},  {-1.0, true, false}, {0.5, true, false}};
  for (const Case &c : cases) {
    double g[3];
    ion.G(p, c.model, g, &dm);
    EXPECT_EQ(ion.V(p, c.model), c.threeSiteEnergy ? Vt : Vs) << "model " << c.model;
    const double *ref = c.threeSiteGradient ? gt : gs;
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(g[k], ref[k]) << "model " << c.model;
    }
  }
}

TEST(IonGasPotential, nearest_atom_distance_skips_nan_and_starts_at_five_metres)
{
  struct Case {
    std::vector<double> x;
    double expected;
    const char *why;
  } cases[] = {{{}, 5.0, "no atoms"},
               {{6.0, 7.5}, 5.0, "every atom 5 m or more away"},
               {{NAN, 3e-10, 2e-10}, 2e-10, "NaN distance skipped, nearest wins"},
               {{1e-10, 1e-10}, 1e-10, "equal distances"}};
  for (const Case &c : cases) {
    Ion ion;
    for (double x : c.x) {
      ion.add(x, 0.0, 0.0, 0.0);
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    for (double model : {0.0, 1.0}) {
      double g[3], dmin;
      ion.G(origin, model, g, &dmin);
      EXPECT_EQ(dmin, c.expected) << c.why << ", model " << model;
    }
  }
}

TEST(IonGasPotential, empty_ion_gives_zero_for_both_models)
{
  /* No atoms (or a count that truncates to none): the three equal orientation
   * energies 0 have weights 1/3 and give 0. */
  const Ion ion = smallIon();
  const double p[3] = {1e-10, 2e-10, 3e-10};
  for (double inatom : {0.0, 0.7, -2.0, (double)NAN}) {
    for (double model : {0.0, 1.0}) {
      const double V = ljpot(p[0], p[1], p[2], ion.fx.data(), ion.fy.data(), ion.fz.data(),
                             ion.dipol, inatom, ion.q.data(), ion.ro6.data(), ion.ro12.data(),
                             model, ion.ck.data());
      double g[3] = {1, 1, 1}, dmin = 0;
      dljpot(p[0], p[1], p[2], ion.fx.data(), ion.fy.data(), ion.fz.data(), ion.dipol, inatom,
             ion.q.data(), ion.ro6.data(), ion.ro12.data(), ion.dro6.data(), ion.dro12.data(),
             model, ion.ck.data(), ion.const1, ion.const12, g, &dmin);
      EXPECT_EQ(V, 0.0) << "inatom " << inatom << " model " << model;
      EXPECT_EQ(g[0], 0.0);
      EXPECT_EQ(g[1], 0.0);
      EXPECT_EQ(g[2], 0.0);
      EXPECT_EQ(dmin, 5.0);
    }
  }
}

TEST(IonGasPotential, inatom_limits_the_atoms_used)
{
  /* Only the first trunc(inatom) atoms count; the rest may hold anything. */
  Ion two = smallIon();
  Ion more = two;
  two.fx.resize(2);
  more.add(2e-10, 2e-10, 2e-10, NAN);
  const double p[3] = {4e-10, 1e-10, -1e-10};
  for (double model : {0.0, 1.0}) {
    const double V2 = ljpot(p[0], p[1], p[2], two.fx.data(), two.fy.data(), two.fz.data(),
                            two.dipol, 2.0, two.q.data(), two.ro6.data(), two.ro12.data(), model,
                            two.ck.data());
    const double Vm = ljpot(p[0], p[1], p[2], more.fx.data(), more.fy.data(), more.fz.data(),
                            more.dipol, 2.9, more.q.data(), more.ro6.data(), more.ro12.data(),
                            model, more.ck.data());
    EXPECT_EQ(V2, Vm) << "model " << model;
    EXPECT_TRUE(isnan(more.V(p, model))) << "all atoms: the NaN charge shows";
  }
}
