// Inputs the engine would index by, searches that could not end, array sizes and
// the destination of the progress line: each bad case is refused with an
// identifier naming what the caller can change, before any work is done.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>

#include "interrupt.h"
#include "spintrace_case.h"

using namespace spintrace_test;

namespace {

const char kProgress[] = "Finding b_max - Done\n";

Case quick()
{
  Case c;
  c.imp = 10;
  c.setRule(3);
  return c;
}

struct Refusal {
  const char *why;
  std::function<void(Case &)> change;
  const char *id;
};

void expectRefused(Module &mod, const Refusal &k)
{
  Case c = quick();
  c.fWrite = 1; /* the progress line would show that the searches ran */
  k.change(c);
  mexhost_clearPrinted();
  mexhost_Result r = mod.call(c);
  EXPECT_FALSE(r.ok) << k.why;
  EXPECT_EQ(r.id, k.id) << k.why << ": " << r.message;
  EXPECT_EQ(mexhost_printed(), "") << k.why << ": refused before computing";
}

} // namespace

TEST(SpintraceMends, refuses_counts_and_indices_the_engine_would_trust)
{
  Module mod;
  const Refusal cases[] = {
      {"negative cycles", [](Case &c) { c.itn = -1; }, "spintrace:badCount:itn"},
      {"infinite cycles", [](Case &c) { c.itn = INFINITY; }, "spintrace:badCount:itn"},
      {"NaN energy points", [](Case &c) { c.inp = NAN; }, "spintrace:badCount:inp"},
      {"negative trajectories", [](Case &c) { c.imp = -0.5; }, "spintrace:badCount:imp"},
      {"NaN orders", [](Case &c) { c.rr = NAN; }, "spintrace:badCount:rr"},
      {"negative atoms", [](Case &c) { c.inatom = -1; }, "spintrace:badCount:inatom"},
      {"more points than gst", [](Case &c) { c.inp = 4; c.w.push_back(0.1); },
       "spintrace:countExceedsLength:inp"},
      {"more points than w", [](Case &c) { c.w.pop_back(); }, "spintrace:countExceedsLength:inp"},
      {"ihold 0", [](Case &c) { c.ihold = 0; }, "spintrace:indexOutOfRange:ihold"},
      {"ihold past rad", [](Case &c) { c.ihold = 2; }, "spintrace:indexOutOfRange:ihold"},
      {"ihold NaN", [](Case &c) { c.ihold = NAN; }, "spintrace:indexOutOfRange:ihold"},
      {"more atoms than coordinates", [](Case &c) { c.inatom = 2; },
       "spintrace:countExceedsLength:inatom"},
      {"a short charge row", [](Case &c) { c.pcharge = {}; }, "spintrace:countExceedsLength:inatom"},
      {"a short gradient row", [](Case &c) { c.dro12 = {}; }, "spintrace:countExceedsLength:inatom"},
      {"three-site model without const_k", [](Case &c) { c.qpol_calc = 1; c.const_k = {}; },
       "spintrace:countExceedsLength:inatom"},
      {"energy of the three-site model for qpol_calc 2",
       [](Case &c) { c.qpol_calc = 2; c.const_k = {}; }, "spintrace:countExceedsLength:inatom"},
      {"fy longer than fx", [](Case &c) { c.fy = {0, 1}; }, "spintrace:lengthMismatch:fy"},
      {"fz shorter than fx", [](Case &c) { c.fz = {}; }, "spintrace:lengthMismatch:fz"},
      {"no atom at all",
       [](Case &c) {
         c.fx = c.fy = c.fz = {};
         c.inatom = 0;
       },
       "spintrace:emptyInput:fx"},
      {"cmin 0", [](Case &c) { c.cmin = 0; }, "spintrace:outOfRange:cmin"},
      {"cmin 2", [](Case &c) { c.cmin = 2; }, "spintrace:outOfRange:cmin"},
      {"cmin NaN", [](Case &c) { c.cmin = NAN; }, "spintrace:outOfRange:cmin"},
      {"sw1 infinite", [](Case &c) { c.sw1 = INFINITY; }, "spintrace:outOfRange:sw1"},
      /* Would compute, and look plausible: every trajectory at rest and lost alike;
       * every step at the upper bound; no start-distance search at all. */
      {"xk 0", [](Case &c) { c.xk = 0; }, "spintrace:badInput:xk"},
      {"timeStepCorrector 0", [](Case &c) { c.timeStepCorrector = 0; },
       "spintrace:badInput:timeStepCorrector"},
      {"timeStepCorrector -0", [](Case &c) { c.timeStepCorrector = -0.0; },
       "spintrace:badInput:timeStepCorrector"},
      {"sw1 NaN", [](Case &c) { c.sw1 = NAN; }, "spintrace:badInput:sw1"},
      {"rr squared past int32", [](Case &c) { c.rr = 46341; }, "spintrace:arrayTooLarge:rr"},
      {"itn x rr x rr past int32",
       [](Case &c) {
         c.itn = 1e6;
         c.rr = 50;
       },
       "spintrace:arrayTooLarge:itn"},
      {"4 x imp deviates past int32", [](Case &c) { c.imp = 6e8; }, "spintrace:arrayTooLarge:imp"},
  };
  for (const Refusal &k : cases) {
    expectRefused(mod, k);
  }
}

TEST(SpintraceMends, searches_that_cannot_end_say_what_to_change)
{
  Module mod;
  const Refusal cases[] = {
      {"no atom in the potential", [](Case &c) { c.inatom = 0; },
       "spintrace:startDistanceNotFound:sw1"},
      {"an atom without interaction", [](Case &c) { c.setLJ(0, 0); },
       "spintrace:startDistanceNotFound:sw1"},
      {"an unused atom at minus infinity",
       [](Case &c) {
         c.fx = {0, -INFINITY};
         c.fy = c.fz = {0, 0};
         c.setLJ(0, 0);
       },
       "spintrace:startDistanceNotFound:sw1"},
      /* 5e-11 m steps no longer move a search that far out. */
      {"a silent ion ten thousand kilometres out",
       [](Case &c) {
         c.fx = {1e7};
         c.fy = {1e-9};
         c.setLJ(0, 0);
       },
       "spintrace:startDistanceNotFound:sw1"},
      /* The particle leaps a micrometre on its first step and never sees the
       * atom: no impact parameter deflects it by cmin. */
      {"first step far longer than the ion",
       [](Case &c) {
         c.cmin = 0.1;
         c.maxTimeStep = c.minTimeStep = 1e-9;
       },
       "spintrace:bMaxNotFound:maxTimeStep"},
      /* An atom a metre out that the potential does not use: the start-distance
       * search begins beside it and would walk a metre inward in 5e-11 m steps. */
      {"an unused atom a metre out",
       [](Case &c) {
         c.fx = {0, 1.0};
         c.fy = c.fz = {0, 0};
         c.setLJ(c.ro6[0], c.ro12[0]);
       },
       "spintrace:startDistanceNotFound:fx"},
      /* The first guess b = 2 rad beyond the ion lies where steps of 1e-10 m no
       * longer change b. */
      {"a radius of 1e300 angstrom", [](Case &c) { c.rad = {1e300}; },
       "spintrace:bMaxNotFound:rad"},
      {"an infinite radius", [](Case &c) { c.rad = {INFINITY}; }, "spintrace:bMaxNotFound:rad"},
      /* Every search path lies in the plane z = 0, five angstrom from the atom:
       * none is deflected by cmin. */
      {"an ion beside the plane of the search",
       [](Case &c) {
         c.cmin = 0.5;
         c.fz = {5e-10};
       },
       "spintrace:bMaxNotFound:cmin"},
  };
  for (const Refusal &k : cases) {
    Case c = quick();
    c.fWrite = 1;
    k.change(c);
    mexhost_clearPrinted();
    mexhost_Result r = mod.call(c);
    EXPECT_FALSE(r.ok) << k.why;
    EXPECT_EQ(r.id, k.id) << k.why << ": " << r.message;
    EXPECT_EQ(mexhost_printed().find(kProgress), std::string::npos) << k.why;
  }
  /* The same first-step case with ordinary steps finds its impact parameter. */
  Case ok = quick();
  ok.cmin = 0.1;
  EXPECT_EQ(mod.run(ok).size(), 4u);
}

TEST(SpintraceMends, runaway_first_guess_ends_at_once_naming_rad)
{
  /* rad = 2^31 angstrom puts the first guess 0.43 m out: the inward search would
   * take 4e10 steps of 1e-11 m. It stops after its count of steps instead. */
  Module mod;
  Case c = quick();
  c.inp = 1;
  c.rad = {2147483648.0};
  /* Bounded in processor time of the process, not wall time: on a loaded machine
   * the call may wait for a core, but the work it does stays small. */
  const double cpu0 = processSeconds();
  mexhost_Result r = mod.call(c);
  const double cpuSeconds = processSeconds() - cpu0;
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "spintrace:bMaxNotFound:rad") << r.message;
  EXPECT_LT(cpuSeconds, kBreakReactionSeconds);
  /* The same call with an ordinary radius computes. */
  c.rad = {1.5};
  EXPECT_EQ(mod.run(c).size(), 4u);
}

TEST(SpintraceMends, search_with_every_trajectory_lost_ends)
{
  /* Steps of 1e-18 s cannot carry the particle past the atom in 30000 steps:
   * every trajectory is lost and counts as a deflection of pi/2 at any b. */
  Module mod;
  Case c = quick();
  c.inp = 1;
  c.maxTimeStep = c.minTimeStep = 1e-18;
  mexhost_clearPrinted();
  mexhost_Result r = mod.call(c);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "spintrace:trajectoriesLost:maxTimeStep") << r.message;
  EXPECT_NE(mexhost_printed().find("trajectory lost: b = "), std::string::npos);
}

TEST(SpintraceMends, progress_line_goes_where_the_file_id_says)
{
  Module mod;
  enum Where { kNowhere, kConsole, kStdout, kStderr };
  struct Dest {
    double fWrite;
    Where where;
  } cases[] = {{1, kConsole},        {2, kConsole},         {1.4, kStdout},
               {0.6, kStdout},       {2.4, kStderr},        {1.5, kStderr},
               {0, kNowhere},        {0.4, kNowhere},       {-0.4, kNowhere},
               {3, kNowhere},        {22, kNowhere},        {23, kNowhere},
               {200, kNowhere},      {-1, kNowhere},        {NAN, kNowhere},
               {INFINITY, kNowhere}, {-INFINITY, kNowhere}, {1e300, kNowhere},
               {4294967297.0, kNowhere}};
  for (const Dest &d : cases) {
    Case c = quick();
    c.inp = 1;
    c.imp = 1;
    c.fWrite = d.fWrite;
    mexhost_clearPrinted();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    mexhost_Result r = mod.call(c);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok) << r.message;
    mxDestroyArray(r.outputs[0]);
    EXPECT_EQ(mexhost_printed(), d.where == kConsole ? kProgress : "") << "fWrite " << d.fWrite;
    EXPECT_EQ(out, d.where == kStdout ? kProgress : "") << "fWrite " << d.fWrite;
    EXPECT_EQ(err, d.where == kStderr ? kProgress : "") << "fWrite " << d.fWrite;
  }
}
