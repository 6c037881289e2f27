// Classical collision integrals of a central potential by quadrature, as an
// independent reference for the trajectory engines: the deflection angle from the
// orbit integral, the momentum-transfer cross section over impact parameters, and
// its thermal average. Pure functions, test code only.
#ifndef TESTS_REFERENCE_CLASSICAL_COLLISION_H
#define TESTS_REFERENCE_CLASSICAL_COLLISION_H

#include <math.h>

namespace reference {

// V(r) = c12 / r^12 - c6 / r^6 - c4 / r^4 (joules, r in metres): the (12, 6, 4)
// family; c6 = 0 gives the (12, 4) potential of a repulsive core in the field of a
// point charge, c4 = 0 the Lennard-Jones potential.
struct Potential {
  double c12, c6, c4;
  double operator()(double r) const
  {
    const double r2 = r * r, r4 = r2 * r2, r6 = r4 * r2;
    return c12 / (r6 * r6) - c6 / r6 - c4 / r4;
  }
};

// Gauss-Legendre nodes and weights on [0, 1], 16 points.
inline void legendre16(double t[16], double w[16])
{
  for (int i = 0; i < 16; i++) {
    double x = cos(M_PI * (i + 0.75) / 16.5), dp = 0.0;
    for (int it = 0; it < 100; it++) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= 16; k++) {
        double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = 16.0 * (x * p1 - p0) / (x * x - 1.0);
      double dx = p1 / dp;
      x -= dx;
      if (fabs(dx) < 1e-16) {
        break;
      }
    }
    t[i] = 0.5 * (1.0 - x);
    w[i] = 1.0 / ((1.0 - x * x) * dp * dp) * 2.0 * 0.5;
  }
}

// Deflection angle chi = pi - 2 b int_{r0}^inf dr / (r^2 sqrt(G(r))),
// G = 1 - b^2/r^2 - V/E, r0 the outermost zero of G (the distance of closest
// approach; inside an orbiting barrier the outer turning point). With
// u = r0 / r = 1 - t^2 the integrand is regular at the turning point; composite
// Gauss-Legendre on t, the panels crowded near t = 0 where it peaks close to
// orbiting. rCore: a distance inside the repulsive wall.
inline double deflection(const Potential &V, double E, double b, double rCore)
{
  auto G = [&](double r) { return 1.0 - (b * b) / (r * r) - V(r) / E; };
  double hi = fmax(2.0 * b, 4.0 * rCore);
  while (G(hi) <= 0.0) {
    hi *= 2.0;
  }
  double lo = hi;
  do { /* walk inward to the first sign change */
    hi = lo;
    lo = hi * 0.995;
  } while (G(lo) > 0.0 && lo > 1e-3 * rCore);
  for (int k = 0; k < 60; k++) {
    const double mid = 0.5 * (lo + hi);
    (G(mid) > 0.0 ? hi : lo) = mid;
  }
  const double r0 = hi;
  static double t16[16], w16[16];
  static bool ready = false;
  if (!ready) {
    legendre16(t16, w16);
    ready = true;
  }
  const double edges[] = {0.0, 0.01, 0.05, 0.15, 0.35, 0.65, 1.0};
  double sum = 0.0;
  for (int p = 0; p < 6; p++) {
    const double a = edges[p], h = edges[p + 1] - edges[p];
    for (int i = 0; i < 16; i++) {
      const double t = a + h * t16[i];
      const double u = 1.0 - t * t;
      const double g = G(r0 / u);
      if (g > 0.0) {
        sum += h * w16[i] * 2.0 * t / sqrt(g);
      }
    }
  }
  return M_PI - 2.0 * (b / r0) * sum;
}

// Momentum-transfer cross section 2 pi int_0^bmax (1 - cos chi) b db (m^2), by
// the composite Simpson rule in b on n intervals.
inline double momentumCrossSection(const Potential &V, double E, double bmax, double rCore,
                                   int n = 1200)
{
  const double h = bmax / n;
  double sum = 0.0;
  for (int i = 1; i <= n; i++) {
    const double b = i * h;
    const double f = (1.0 - cos(deflection(V, E, b, rCore))) * b;
    sum += (i == n ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0)) * f;
  }
  return 2.0 * M_PI * sum * h / 3.0;
}

// Omega(1,1)(T) = 1/2 int_0^inf x^2 e^-x Q(x kT) dx (m^2), Simpson's rule in
// y = sqrt(x) on [0, 6] (x up to 36).
inline double omega11(const Potential &V, double kT, double bmax, double rCore, int nE = 160,
                      int nB = 1200)
{
  const double ymax = 6.0, h = ymax / nE;
  double sum = 0.0;
  for (int i = 1; i <= nE; i++) {
    const double y = i * h, x = y * y;
    /* dx = 2 y dy */
    const double f = x * x * exp(-x) * momentumCrossSection(V, x * kT, bmax, rCore, nB) * 2.0 * y;
    sum += (i == nE ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0)) * f;
  }
  return 0.5 * sum * h / 3.0;
}

} // namespace reference

#endif
