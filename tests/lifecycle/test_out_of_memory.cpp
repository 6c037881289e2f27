// Out of memory anywhere in a call: each allocation of a small call of every
// module (array records and blocks, the run-time layer's contexts and regions,
// the host's arrays, on the calling thread and in loop bodies) is made to fail
// in turn. The call ends with the host's out-of-memory error, no exception
// leaves mexFunction, nothing is left behind, and the next call gives the
// reference result; a first call cut short runs its set-ups again.
#include <gtest/gtest.h>
#include <math.h>

#include <cmath>
#include <omp.h>

#include <string>
#include <vector>

#include "allocfail.h"
#include "mexhost.h"
#include "orbitdrift/orbitdrift_case.h"
#include "orbitsweep/orbitsweep_case.h"
#include "spintrace/spintrace_case.h"

namespace {

std::string faults(const AllocationSweep &s)
{
  std::string t;
  for (size_t i = 0; i < s.wrong.size() && i < 10; i++) {
    t += s.wrong[i] + "\n";
  }
  return t;
}

void release(std::vector<mxArray *> &v)
{
  for (mxArray *a : v) {
    mxDestroyArray(a);
  }
  v.clear();
}

// One atom of shadowcast (metres; radius 1.2 angstrom, gas radius 0.3): every
// orientation shows a disc of radius 1.5. Four orientations of 2000 points on two
// threads estimate its area to within 0.2 (five standard errors).
std::vector<mxArray *> shadowcastInputs()
{
  const double x = 3.0e-10, y = -2.0e-10, z = 5.0e-10, rad = 1.2;
  return {mexhost_matrix(1, 1, &x), mexhost_matrix(1, 1, &y), mexhost_matrix(1, 1, &z),
          mexhost_scalar(0.3),      mexhost_scalar(2000),     mexhost_scalar(4),
          mexhost_matrix(1, 1, &rad), mexhost_scalar(1),      mexhost_scalar(1),
          mexhost_scalar(2)};
}

bool isDiscArea(const std::vector<double> &v)
{
  const double exact = 3.14159265358979323846 * 1.5 * 1.5;
  return v.size() == 1 && fabs(v[0] - exact) < 0.2;
}

// Two threads: enough for loop bodies to fail on a worker as well as on the
// calling thread, and quick forks for the hundreds of calls of a sweep.
class OutOfMemory : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved_ = omp_get_max_threads();
    omp_set_num_threads(2);
  }
  void TearDown() override { omp_set_num_threads(saved_); }

private:
  int saved_ = 1;
};

} // namespace

TEST_F(OutOfMemory, every_failed_allocation_of_an_orbitsweep_call_is_reported_and_cleaned_up)
{
  os::Module mod;
  os::Case c = os::smallIon();
  c[os::N_total] = 6;
  c[os::n_rotations] = 1;
  os::HostInputs h(c);
  AllocationSweep s =
      sweepAllocationFailures([&] { return mexhost_call(mod.m, 16, h.in); });
  EXPECT_TRUE(s.wrong.empty()) << faults(s);
  EXPECT_GT(s.allocations, 20);
  EXPECT_GT(s.outOfMemory, s.tried / 2) << "most allocations cannot be done without";
}

TEST_F(OutOfMemory, every_failed_allocation_of_an_orbitdrift_call_is_reported_and_cleaned_up)
{
  /* Output 1 is handed to the host on every call, so the sweep reaches each step
   * of that hand-over. The loop streams go on from call to call: right is a
   * result of the reference's shape whose values are all finite. */
  od::Module mod;
  od::Case c = od::smallIon();
  c[od::N_total] = 6;
  c[od::n_rotations] = 1;
  od::HostInputs h(c);
  mexhost_Result r0 = mexhost_call(mod.m, 16, h.in);
  CallValues reference = takeValues(r0);
  ASSERT_TRUE(reference.ok) << reference.id << " " << reference.message;
  const size_t count = reference.values.size();
  AllocationSweep s = sweepAllocationFailures(
      [&] { return mexhost_call(mod.m, 16, h.in); },
      [count](const std::vector<double> &v) {
        if (v.size() != count) {
          return false;
        }
        for (double x : v) {
          if (!std::isfinite(x)) {
            return false;
          }
        }
        return true;
      });
  EXPECT_TRUE(s.wrong.empty()) << faults(s);
  EXPECT_GT(s.allocations, 20);
  EXPECT_GT(s.outOfMemory, s.tried / 2);
}

TEST_F(OutOfMemory, every_failed_allocation_of_a_spintrace_call_is_reported_and_cleaned_up)
{
  spintrace_test::Module mod;
  spintrace_test::Case c;
  c.imp = 4;
  c.setRule(2);
  c.Numthreads = 2;
  std::vector<mxArray *> in = c.build();
  std::vector<const mxArray *> args(in.begin(), in.end());
  AllocationSweep s = sweepAllocationFailures([&] { return mexhost_call(mod.m, 1, args); });
  release(in);
  EXPECT_TRUE(s.wrong.empty()) << faults(s);
  EXPECT_GT(s.allocations, 10);
  EXPECT_GT(s.outOfMemory, s.tried / 2);
}

TEST_F(OutOfMemory, every_failed_allocation_of_a_shadowcast_call_is_reported_and_cleaned_up)
{
  std::string err;
  mexhost_Module *m = mexhost_load(MEX_DIR "/shadowcast_mex.mex", &err);
  ASSERT_NE(m, nullptr) << err;
  std::vector<mxArray *> in = shadowcastInputs();
  std::vector<const mxArray *> args(in.begin(), in.end());
  /* The points come from streams that go on from call to call: right is an
   * estimate of the disc's area, not a repeated one. */
  AllocationSweep s = sweepAllocationFailures([&] { return mexhost_call(m, 1, args); }, isDiscArea);
  release(in);
  mexhost_unload(m);
  EXPECT_TRUE(s.wrong.empty()) << faults(s);
  EXPECT_GT(s.allocations, 10);
  EXPECT_GT(s.outOfMemory, s.tried / 2);
}

TEST_F(OutOfMemory, first_call_cut_short_runs_its_set_ups_again)
{
  /* The first call after a load seeds the per-thread streams and the calling
   * thread's loop stream; an allocation failure there must not leave them
   * unmade for the calls that follow (an all-zero stream draws only zeros, so
   * every point of that thread would miss the disc). A module loaded afresh for
   * each failure point. */
  std::vector<mxArray *> in = shadowcastInputs();
  std::vector<const mxArray *> args(in.begin(), in.end());
  for (long k = 1; k <= 16; k++) {
    std::string err;
    mexhost_Module *m = mexhost_load(MEX_DIR "/shadowcast_mex.mex", &err);
    ASSERT_NE(m, nullptr) << err;
    mexhost_failAllocation(k);
    mexhost_Result r = mexhost_call(m, 1, args);
    mexhost_failAllocation(0);
    CallValues first = takeValues(r);
    if (!first.ok) {
      EXPECT_EQ(first.id, "MATLAB:nomem") << "allocation " << k << ": " << first.message;
    }
    for (int call = 0; call < 2; call++) {
      mexhost_Result r2 = mexhost_call(m, 1, args);
      CallValues next = takeValues(r2);
      EXPECT_TRUE(next.ok && isDiscArea(next.values))
          << "allocation " << k << ", call " << call << ": " << next.id << " "
          << (next.values.empty() ? 0.0 : next.values[0]);
    }
    mexhost_unload(m);
  }
  release(in);
}
