/* The factorial table of the quadrature and the blocked column sums of the mean
 * over cycles. The blocking is part of the result (it decides the rounding), so
 * the order below must not change. Pure. */
#include "sums.h"

#include <array>

namespace {

constexpr std::array<real_T, 170> makeFactorials()
{
  std::array<real_T, 170> t{};
  t[0] = 1.0;
  for (int n = 2; n <= 170; n++) {
    t[static_cast<size_t>(n - 1)] = t[static_cast<size_t>(n - 2)] * static_cast<real_T>(n);
  }
  return t;
}

/* The rounded running products, not the correctly rounded factorials. */
constexpr std::array<real_T, 170> factorialTable = makeFactorials();

} // namespace

real_T spintrace_factorial(int32_T n) { return factorialTable[static_cast<size_t>(n - 1)]; }

real_T spintrace_columnSum(const real_T *x, int32_T n) { return support_blockedColumnSum(x, n); }
