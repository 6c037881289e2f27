// The one double-to-int32 conversion: defined for every double.
#include <gtest/gtest.h>
#include <math.h>

#include "convert.h"

TEST(Convert, truncates_and_saturates_every_double)
{
  // Casting NaN or an out-of-range value to int32 directly is undefined in C++, so those rows pin
  // down results the language does not give. 2147483647.9 lies above the integer limit, yet
  // truncates to exactly that limit.
  struct Case {
    double x;
    int32_T expected;
    const char *why;
  } cases[] = {
      {2.9, 2, "truncation toward zero"},
      {-2.9, -2, "toward zero for negatives too"},
      {NAN, 0, "NaN has no integer: 0"},
      {INFINITY, 2147483647, "saturates high"},
      {-INFINITY, -2147483647 - 1, "saturates low"},
      {1e300, 2147483647, "beyond int32"},
      {-1e300, -2147483647 - 1, "beyond int32, negative"},
      {2147483647.9, 2147483647, "just below the limit"},
      {-0.0, 0, "negative zero"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(support_truncToInt32(c.x), c.expected) << c.why;
  }
}
