// A break request while spintrace_mex runs, in its serial searches or in its
// cycles of parallel trajectories: the call ends with the host's break
// identifier within a second of processor time (three under the sanitizer),
// the request is consumed, nothing is left behind, and the next call gives the
// same bits as before.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "interrupt.h"
#include "spintrace_case.h"

using namespace spintrace_test;

namespace {

Case small()
{
  Case c;
  c.imp = 20;
  c.setRule(3);
  return c;
}

/* 2000 atoms in a ball of 2.5 nm: every search step (a trajectory past the
 * whole ion) takes milliseconds, the searches over 40 energies many seconds. */
Case longSearch()
{
  Case c = small();
  c.setRule(40);
  c.fx.clear();
  c.fy.clear();
  c.fz.clear();
  for (int k = 0; k < 2000; k++) {
    const double u = (k + 0.5) / 2000.0, a = 2.399963 * k;
    const double r = 2.5e-9 * cbrt(u), z = 1.0 - 2.0 * u, s = sqrt(1.0 - z * z);
    c.fx.push_back(r * s * cos(a));
    c.fy.push_back(r * s * sin(a));
    c.fz.push_back(r * z);
  }
  c.inatom = 2000;
  c.pcharge.assign(2000, 0.0);
  c.const_k.assign(2000, 0.0);
  c.setLJ(c.ro6[0], c.ro12[0]);
  return c;
}

/* One atom, a million cycles of few trajectories: the cycles run for minutes. */
Case longCycles()
{
  Case c = small();
  c.itn = 1e6;
  c.imp = 50;
  c.Numthreads = 4;
  return c;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
  return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST(SpintraceBreak, request_during_searches_or_cycles_stops_the_call_and_next_call_is_exact)
{
  Module mod;
  const std::vector<double> before = mod.run(small());
  ASSERT_FALSE(before.empty());
  const long arraysBefore = mexhost_liveArrays();
  struct Long {
    const char *where;
    Case c;
  } cases[] = {{"searches", longSearch()}, {"cycles", longCycles()}};
  for (const Long &l : cases) {
    std::vector<mxArray *> in = l.c.build();
    InterruptedCall r =
        callInterrupted(mod.m, 1, std::vector<const mxArray *>(in.begin(), in.end()), 0.3);
    release(in);
    EXPECT_TRUE(stoppedByBreak(r)) << l.where;
  }
  EXPECT_EQ(mexhost_liveArrays(), arraysBefore);
  EXPECT_TRUE(sameBits(mod.run(small()), before));
}
