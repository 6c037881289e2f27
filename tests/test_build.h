// What kind of build the tests run in. The sanitizer build runs every step several
// times slower, so Monte Carlo validations run smaller counts there and derive
// their (wider) tolerances from the count.
#ifndef TESTS_TEST_BUILD_H
#define TESTS_TEST_BUILD_H

#if defined(__SANITIZE_ADDRESS__)
#define TEST_BUILD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_BUILD_SANITIZED 1
#endif
#endif
#ifndef TEST_BUILD_SANITIZED
#define TEST_BUILD_SANITIZED 0
#endif

namespace test_build {

// The optimised build's count, or the smaller one under the sanitizer.
inline double scaledCount(double optimised, double sanitized)
{
  return TEST_BUILD_SANITIZED ? sanitized : optimised;
}

} // namespace test_build

#endif
