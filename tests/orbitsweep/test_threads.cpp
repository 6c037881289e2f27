// Reproducibility: every output of orbitsweep_mex is bit-identical for 1, 2, 4 and
// all threads, for a repeated call after other calls, and for the balancing and
// the static schedule. Each test runs in a process of its own (one test per
// process under ctest), so the thread count set here is the only one the module
// has seen since it was loaded.
#include <gtest/gtest.h>
#include <omp.h>

#include "engine_harness.h"
#include "orbitsweep_case.h"

using os::Case;
using os::Module;

namespace {

// The three charge layouts and both domains: box faces with the field search
// (partial charges), the sphere (one atom), every atom charged, and the
// three-site gas.
std::vector<std::pair<const char *, Case>> layouts()
{
  std::vector<std::pair<const char *, Case>> v;
  Case box = os::smallIon();
  box[os::N_total] = 60;
  box[os::n_rotations] = 3;
  box[os::ClassicHS] = 0;
  v.emplace_back("partial charges, axis mode", box);
  Case sphere = os::singleAtom(1.0, 30.0, 3.0, 4.002602, 9.0);
  sphere[os::N_total] = 400;
  sphere[os::n_rotations] = 2;
  v.emplace_back("single atom, random mode", sphere);
  Case charged = os::smallIon();
  for (int i = 0; i < 5; i++) {
    charged.atom(i, 4) = 0.2;
  }
  charged[os::N_total] = 50;
  v.emplace_back("every atom charged", charged);
  Case octo = charged;
  octo[os::qpol] = 1;
  octo[os::N_total] = 30;
  octo[os::n_rotations] = 1;
  v.emplace_back("three-site gas", octo);
  return v;
}

} // namespace

TEST(OrbitsweepThreads, outputs_identical_for_any_thread_count)
{
  const int procs = omp_get_num_procs();
  std::vector<int> counts = {1, 2, 4, procs};
  omp_set_num_threads(1); /* the module's first call sets up one thread only */
  Module mod;
  for (auto &layout : layouts()) {
    std::vector<Module::Outcome> out;
    for (int t : counts) {
      omp_set_num_threads(t);
      out.push_back(mod.call(layout.second));
      ASSERT_TRUE(out.back().ok) << layout.first << ": " << out.back().message;
    }
    for (size_t k = 1; k < out.size(); k++) {
      EXPECT_TRUE(os::sameBits(out[0], out[k]))
          << layout.first << ": " << counts[k] << " threads differ from 1";
    }
    EXPECT_GT(out[0][6], 0.0) << layout.first;
  }
}

TEST(OrbitsweepThreads, repeated_call_after_other_calls_is_identical)
{
  Module mod;
  std::vector<std::pair<const char *, Case>> all = layouts();
  std::vector<Module::Outcome> first;
  for (auto &layout : all) {
    first.push_back(mod.call(layout.second));
  }
  /* Other seeds and other orientations in between move every stream on. */
  for (auto &layout : all) {
    Case other = layout.second;
    other[os::seedn] = 91.0;
    other[os::n_rotations] = 2;
    ASSERT_TRUE(mod.call(other).ok);
  }
  for (size_t k = 0; k < all.size(); k++) {
    Module::Outcome again = mod.call(all[k].second);
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_TRUE(os::sameBits(first[k], again)) << all[k].first;
  }
}

TEST(OrbitsweepThreads, balancing_and_static_schedules_agree)
{
  os::Engine eng;
  for (auto &layout : layouts()) {
    os::Engine::Run a = eng.run(layout.second, true);
    os::Engine::Run b = eng.run(layout.second, false);
    ASSERT_TRUE(a.ok && b.ok) << layout.first;
    for (int k = 0; k < 15; k++) {
      EXPECT_EQ(os::bits(a.out.out[k]), os::bits(b.out.out[k])) << layout.first << " " << k + 1;
    }
    ASSERT_EQ(a.out16.size(), b.out16.size());
    for (size_t i = 0; i < a.out16.size(); i++) {
      EXPECT_EQ(os::bits(a.out16[i]), os::bits(b.out16[i])) << layout.first;
    }
    EXPECT_EQ(a.diag.trajectoriesRun, b.diag.trajectoriesRun);
  }
}
