// The classical deflection angle in a central potential, independent of the
// trajectory integrator: used by the integrator's tests and by the module tests
// that check a transport cross section against a quadrature over b.
#ifndef TESTS_SPINTRACE_KERNELS_DEFLECTION_H
#define TESTS_SPINTRACE_KERNELS_DEFLECTION_H

#include <math.h>

namespace deflection_test {

/* Classical deflection in a central potential V(r) at energy E and impact
 * parameter b: theta = pi - 2 b int_{rm}^inf dr / (r^2 sqrt(1 - b^2/r^2 - V/E)),
 * rm the distance of closest approach, the one root of 1 - b^2/r^2 - V/E in
 * (rlo, rhi). With u = rm / r = 1 - t^2 the integrand is regular; Simpson's rule
 * on t with n intervals. */
template <class Pot>
double deflection(Pot V, double E, double b, double rlo, double rhi, int n = 20000)
{
  auto G = [&](double r) { return 1.0 - (b * b) / (r * r) - V(r) / E; };
  for (int k = 0; k < 200; k++) {
    const double mid = 0.5 * (rlo + rhi);
    (G(mid) > 0.0 ? rhi : rlo) = mid;
  }
  const double rm = rhi;
  auto f = [&](double t) {
    if (t == 0.0) {
      /* limit 2 t / sqrt(G(rm / (1 - t^2))) as t -> 0: G ~ G'(rm) rm t^2 */
      const double h = rm * 1e-7;
      const double dG = (G(rm + h) - G(rm)) / h;
      return 2.0 / sqrt(dG * rm);
    }
    const double u = 1.0 - t * t;
    if (u <= 0.0) {
      return 0.0;
    }
    return 2.0 * t / sqrt(G(rm / u));
  };
  double sum = f(0.0) + f(1.0);
  for (int k = 1; k < n; k++) {
    sum += (k % 2 ? 4.0 : 2.0) * f(static_cast<double>(k) / n);
  }
  const double integral = sum / (3.0 * n);
  return M_PI - 2.0 * (b / rm) * integral;
}

/* The same where the potential may hold the particle at several distances (a
 * well with a centrifugal barrier): the closest approach is the outermost root,
 * found by stepping in from rhi by factors of 0.999 before the bisection. */
template <class Pot>
double outerDeflection(Pot V, double E, double b, double rhi, int n = 20000)
{
  auto G = [&](double r) { return 1.0 - (b * b) / (r * r) - V(r) / E; };
  double r = rhi;
  while (G(r * 0.999) > 0.0) {
    r *= 0.999;
  }
  return deflection(V, E, b, r * 0.999, r, n);
}

} // namespace deflection_test

#endif
