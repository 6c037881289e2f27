// The factorial table of the quadrature: the rounded running products. (The
// blocked column sums of the mean over cycles are module support's, tested with
// it.)
#include <gtest/gtest.h>
#include <math.h>

#include "sums.h"

TEST(SpintraceFactorialTable, holds_the_rounded_running_products)
{
  struct Case {
    int n;
    double expected;
  } cases[] = {{1, 1.0},
               {2, 2.0},
               {5, 120.0},
               {20, 2432902008176640000.0},
               {170, 7.257415615307994e+306}};
  for (const Case &c : cases) {
    EXPECT_EQ(spintrace_factorial(c.n), c.expected) << "t(" << c.n << ")";
  }
  double t = 1.0;
  for (int n = 2; n <= 170; n++) {
    t = t * n;
    ASSERT_EQ(spintrace_factorial(n), t) << n;
  }
}
