// The packed gradient against the plain atom-by-atom loop, bit for bit, for every
// vector width this processor runs: ion sizes that leave every possible short
// last block and cross the cache chunks, zero and NaN charges, a point on an
// atom, signed zeros in the coordinates, both models and the model switch.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "potential.h"

namespace {

/* ---- the gradient written atom by atom, each sum in index order ---------- */

const double kH = 5.4879999999999996e-11;

struct Sums {
  double gx = 0, gy = 0, gz = 0, L = 0, ex = 0, ey = 0, ez = 0;
};

struct Rows {
  std::vector<double> fx, fy, fz, q, ro6, ro12, dro6, dro12, ck;
  double dipol = 1e-58, const1 = 1e-31, const12 = 2e-31;
  int n() const { return static_cast<int>(fx.size()); }
};

void plainGradient(const Rows &a, double x, double y, double z, bool threeSite, double g[3],
                   double *dmin)
{
  double dm = 5.0, Q = 0.0;
  double ex = 0, ey = 0, ez = 0, exx = 0, eyy = 0, ezz = 0, exy = 0, exz = 0, eyz = 0;
  double gx = 0, gy = 0, gz = 0;
  for (int k = 0; k < a.n(); k++) {
    const double ox = x - a.fx[k], oy = y - a.fy[k], oz = z - a.fz[k];
    const double rho = (ox * ox + oy * oy) + oz * oz, r = sqrt(rho);
    if (dm > r) {
      dm = r;
    }
    const double r3 = r * rho, r5 = r3 * rho;
    if (!threeSite) {
      const double r8 = r5 * r3, r14 = (r5 * r8) * r;
      const double lambda = a.dro6[k] / r8 - a.dro12[k] / r14;
      gx += lambda * ox;
      gy += lambda * oy;
      gz += lambda * oz;
    }
    const double q = a.q[k];
    if (threeSite || q != 0.0) {
      const double t = q / r3, u = (q * -3.0) / r5;
      ex += t * ox;
      ey += t * oy;
      ez += t * oz;
      exx += u * (ox * ox) + t;
      eyy += u * (oy * oy) + t;
      ezz += u * (oz * oz) + t;
      exy += u * (oy * ox);
      exz += u * (oz * ox);
      eyz += u * (oz * oy);
    }
    if (threeSite) {
      Q += (a.ck[k] * 2.0) / r;
    }
  }
  const double bx = ((ey * 2.0) * exy + (ex * 2.0) * exx) + (ez * 2.0) * exz;
  const double by = ((ey * 2.0) * eyy + (ex * 2.0) * exy) + (ez * 2.0) * eyz;
  const double bz = ((ey * 2.0) * eyz + (ex * 2.0) * exz) + (ez * 2.0) * ezz;
  *dmin = dm;
  if (!threeSite) {
    g[0] = gx - bx * a.dipol;
    g[1] = gy - by * a.dipol;
    g[2] = gz - bz * a.dipol;
    return;
  }
  const double P[3] = {-(bx * a.dipol), -(by * a.dipol), -(bz * a.dipol)};
  const double Fc[3] = {-a.const12 * ex, -a.const12 * ey, -a.const12 * ez};
  const double U = ((ex * ex + ey * ey) + ez * ez) * -a.dipol;
  double e[3], gj[3][3];
  for (int j = 0; j < 3; j++) {
    const double h[3] = {j == 0 ? kH : 0.0, j == 1 ? kH : 0.0, j == 2 ? kH : 0.0};
    const double sp[3] = {x + h[0], y + h[1], z + h[2]}, sm[3] = {x - h[0], y - h[1], z - h[2]};
    Sums P_, M_;
    double D = 0.0, rp = 0, rm = 0;
    for (int k = 0; k < a.n(); k++) {
      for (int site = 0; site < 2; site++) {
        const double *s = site == 0 ? sp : sm;
        Sums &S = site == 0 ? P_ : M_;
        const double ox = s[0] - a.fx[k], oy = s[1] - a.fy[k], oz = s[2] - a.fz[k];
        const double rho = (ox * ox + oy * oy) + oz * oz, r = sqrt(rho);
        (site == 0 ? rp : rm) = r;
        const double r3 = r * rho, r6 = r3 * r3, r8 = r6 * rho, r12 = r6 * r6, r14 = r12 * rho;
        const double lambda = a.dro6[k] / r8 - a.dro12[k] / r14;
        S.gx += lambda * ox;
        S.gy += lambda * oy;
        S.gz += lambda * oz;
        S.L += a.ro12[k] / r12 - a.ro6[k] / r6;
        S.ex += (a.q[k] * ox) / r3;
        S.ey += (a.q[k] * oy) / r3;
        S.ez += (a.q[k] * oz) / r3;
      }
      D += (1.0 / rp + 1.0 / rm) * a.ck[k];
    }
    gj[j][0] = ((M_.gx + P_.gx) + P[0]) + ((a.const1 * P_.ex + Fc[0]) + a.const1 * M_.ex);
    gj[j][1] = ((M_.gy + P_.gy) + P[1]) + ((a.const1 * P_.ey + Fc[1]) + a.const1 * M_.ey);
    gj[j][2] = ((M_.gz + P_.gz) + P[2]) + ((a.const1 * P_.ez + Fc[2]) + a.const1 * M_.ez);
    e[j] = ((M_.L + P_.L) + (Q - D)) + U;
  }
  double emin = 1e8, w[3];
  for (double ej : e) {
    if (ej < emin) {
      emin = ej;
    }
  }
  for (int j = 0; j < 3; j++) {
    w[j] = exp(-(e[j] - emin) / 2.622e-21);
  }
  const double W = (w[0] + w[1]) + w[2];
  for (int c = 0; c < 3; c++) {
    g[c] = ((w[0] / W) * gj[0][c] + (w[1] / W) * gj[1][c]) + (w[2] / W) * gj[2][c];
  }
}

/* ---- cases ---------------------------------------------------------------- */

struct Xorshift {
  uint64_t s = 88172645463325252ULL;
  double next()
  {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

/* n atoms in a ball of radius ~ n^(1/3) 1.5 A; every fifth charge exactly 0, the
 * Lennard-Jones coefficients varying a little from atom to atom. */
Rows ion(int n, Xorshift &rng)
{
  Rows a;
  const double radius = 1.5e-10 * cbrt(static_cast<double>(n > 0 ? n : 1));
  for (int k = 0; k < n; k++) {
    a.fx.push_back((2 * rng.next() - 1) * radius);
    a.fy.push_back((2 * rng.next() - 1) * radius);
    a.fz.push_back((2 * rng.next() - 1) * radius);
    a.q.push_back(k % 5 == 3 ? 0.0 : (rng.next() - 0.5) * 4e-9);
    const double c6 = 4e-21 * pow(3e-10, 6) * (0.5 + rng.next());
    const double c12 = 4e-21 * pow(3e-10, 12) * (0.5 + rng.next());
    a.ro6.push_back(c6);
    a.ro12.push_back(c12);
    a.dro6.push_back(6 * c6);
    a.dro12.push_back(12 * c12);
    a.ck.push_back(1e-31 * a.q.back() * 1e9);
  }
  return a;
}

/* Equal bits; of a NaN only that it is one: which operand's NaN an operation
 * passes on (and so its sign) follows the operand order the compiler picks, and
 * the loop here is compiled apart from the kernel. The widths are compared with
 * each other bit for bit, NaNs included. */
bool sameBits(double a, double b)
{
  return (isnan(a) && isnan(b)) || memcmp(&a, &b, sizeof a) == 0;
}

void expectSameAsPlain(const Rows &a, const double p[3], double model, const char *what,
                       std::vector<double> &out)
{
  double g[3] = {0, 0, 0}, dmin = 0;
  dljpot(p[0], p[1], p[2], a.fx.data(), a.fy.data(), a.fz.data(), a.dipol, a.n(), a.q.data(),
         a.ro6.data(), a.ro12.data(), a.dro6.data(), a.dro12.data(), model, a.ck.data(),
         a.const1, a.const12, g, &dmin);
  double ref[3], refDmin;
  plainGradient(a, p[0], p[1], p[2], model == 1.0, ref, &refDmin);
  for (int c = 0; c < 3; c++) {
    EXPECT_TRUE(sameBits(g[c], ref[c]))
        << what << ": n " << a.n() << ", model " << model << ", width "
        << spintrace_potentialLanes() << ", component " << c << ": " << g[c] << " vs " << ref[c];
  }
  EXPECT_TRUE(sameBits(dmin, refDmin)) << what << ": n " << a.n() << ", dmin " << dmin << " vs "
                                       << refDmin;
  out.insert(out.end(), {g[0], g[1], g[2], dmin});
}

std::vector<double> runCases()
{
  std::vector<double> out;
  Xorshift rng;
  const int sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 17, 23, 70, 255, 256, 257, 600};
  const double models[] = {0.0, 1.0, 2.0, NAN};
  for (int n : sizes) {
    Rows a = ion(n, rng);
    for (int i = 0; i < 4; i++) {
      const double s = 4e-10 + 1.5e-10 * cbrt(static_cast<double>(n + 1));
      const double p[3] = {(2 * rng.next() - 1) * s, (2 * rng.next() - 1) * s,
                           (2 * rng.next() - 1) * s};
      for (double m : models) {
        expectSameAsPlain(a, p, m, "random point", out);
      }
    }
    if (n == 0) {
      continue;
    }
    /* On an atom: its distance 0 and infinite or NaN terms; signed zeros of
     * the point and of the atoms (x + 0.0 turns -0.0 into +0.0); a NaN
     * charge; an atom 5 m away. */
    const double onAtom[3] = {a.fx[n / 2], a.fy[n / 2], a.fz[n / 2]};
    expectSameAsPlain(a, onAtom, 0.0, "point on an atom", out);
    expectSameAsPlain(a, onAtom, 1.0, "point on an atom", out);
    Rows z = a;
    z.fx[0] = 0.0;
    z.fy[0] = -0.0;
    z.fz[n - 1] = -0.0;
    const double zero[3] = {-0.0, 0.0, -0.0};
    for (double m : models) {
      expectSameAsPlain(z, zero, m, "signed zeros", out);
    }
    Rows nanCharge = a;
    nanCharge.q[n - 1] = NAN;
    nanCharge.fx[0] = 6.0;
    const double p[3] = {3e-10, -2e-10, 1e-10};
    expectSameAsPlain(nanCharge, p, 0.0, "NaN charge, far atom", out);
    expectSameAsPlain(nanCharge, p, 1.0, "NaN charge, far atom", out);
  }
  return out;
}

} // namespace

TEST(IonGasPotentialLanes, every_vector_width_gives_the_bits_of_the_plain_loop)
{
  const int32_T chosen = spintrace_potentialLanes();
  int32_T ran = 0;
  std::vector<double> first;
  for (int32_T lanes : {2, 4, 8}) {
    if (!spintrace_setPotentialLanes(lanes)) {
      continue; /* this processor lacks the instructions */
    }
    ran++;
    const std::vector<double> out = runCases();
    if (first.empty()) {
      first = out;
    } else {
      ASSERT_EQ(out.size(), first.size());
      EXPECT_EQ(memcmp(out.data(), first.data(), out.size() * sizeof(double)), 0)
          << "width " << lanes << " against width 2";
    }
  }
  ASSERT_TRUE(spintrace_setPotentialLanes(chosen));
  EXPECT_GE(ran, 1);
  EXPECT_FALSE(spintrace_setPotentialLanes(3)) << "no such width";
}

TEST(IonGasPotentialLanes, the_widest_width_of_the_processor_is_chosen)
{
  /* SSE2 is part of every x86-64 processor; a wider width is chosen when the
   * processor has it. */
  const int32_T chosen = spintrace_potentialLanes();
  int32_T widest = 2;
  for (int32_T lanes : {4, 8}) {
    if (spintrace_setPotentialLanes(lanes)) {
      widest = lanes;
    }
  }
  ASSERT_TRUE(spintrace_setPotentialLanes(chosen));
  EXPECT_EQ(chosen, widest);
}
