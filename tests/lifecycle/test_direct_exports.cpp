// The exports beside mexFunction, called by the host on its own (outside any
// call of mexFunction), in every module: the lifecycle functions, the array
// routines and the entry function. When one of them fails (an allocation made
// to fail, a refused input) no exception of the module leaves it: the error is
// reported through the host, or dropped where the export cannot report it (the
// at-exit function), nothing it made stays behind, and the module's next call
// reports its own error rather than the stale one.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "emlrt.h"
#include "emxtypes.h"
#include "mexhost.h"

namespace {

const char *const kModules[] = {"orbitsweep_mex", "orbitdrift_mex", "spintrace_mex",
                                "shadowcast_mex"};

struct Loaded {
  std::string name, entry;
  mexhost_Module *m = nullptr;
  void *h = nullptr;
  explicit Loaded(const std::string &module)
      : name(module), entry(module.substr(0, module.size() - 4)) /* without "_mex" */
  {
    std::string path = std::string(MEX_DIR) + "/" + module + ".mex";
    std::string err;
    m = mexhost_load(path.c_str(), &err);
    EXPECT_NE(m, nullptr) << err;
    h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  }
  ~Loaded()
  {
    if (h != nullptr) {
      dlclose(h);
    }
    mexhost_unload(m);
  }
  template <class F>
  F *fn(const std::string &symbol)
  {
    F *f = reinterpret_cast<F *>(dlsym(h, symbol.c_str()));
    EXPECT_NE(f, nullptr) << name << " does not export " << symbol;
    return f;
  }
  // The next call of mexFunction, with no inputs: its own error.
  void expectOwnErrorNext(const std::string &at)
  {
    mexhost_Result r = mexhost_call(m, 1, {});
    EXPECT_EQ(r.id, "EMLRT:runTime:WrongNumberOfInputs") << name << ", " << at;
  }
};

// `call` run as the host runs a direct call, with allocation k failing; an
// exception other than the host's report is a fault.
mexhost_Result directWithFailure(long k, const std::function<void()> &call, const std::string &at)
{
  mexhost_Result r;
  mexhost_failAllocation(k);
  try {
    r = mexhost_direct(call);
  } catch (...) {
    ADD_FAILURE() << at << ": an exception of the module left the export";
  }
  mexhost_failAllocation(0);
  return r;
}

// Allocations of a direct call that works.
long allocationsOf(const std::function<void()> &call)
{
  const long kLarge = 1L << 40;
  mexhost_failAllocation(kLarge);
  mexhost_Result r = mexhost_direct(call);
  const long n = kLarge - mexhost_allocationCountdown();
  mexhost_failAllocation(0);
  EXPECT_TRUE(r.ok) << r.id << " " << r.message;
  return n;
}

bool built(const std::string &module)
{
  return access((std::string(MEX_DIR) + "/" + module + ".mex").c_str(), F_OK) == 0;
}

} // namespace

TEST(DirectExports, lifecycle_functions_report_or_drop_their_failure_and_leave_no_stale_error)
{
  for (const char *module : kModules) {
    if (!built(module)) {
      continue;
    }
    Loaded mod(module);
    auto initialize = mod.fn<void()>(mod.entry + "_initialize");
    auto terminate = mod.fn<void()>(mod.entry + "_terminate");
    auto atexit = mod.fn<void()>(mod.entry + "_atexit");
    ASSERT_TRUE(initialize != nullptr && terminate != nullptr && atexit != nullptr);
    /* The first initialize after the load runs the first-call set-ups too. */
    const long allocations = allocationsOf([&] { initialize(); });
    terminate();
    ASSERT_GT(allocations, 0) << module;
    for (long k = 1; k <= allocations + 1; k++) {
      const std::string at = "initialize, allocation " + std::to_string(k);
      mexhost_Result r = directWithFailure(k, [&] { initialize(); }, at);
      if (r.ok) {
        terminate();
      } else {
        EXPECT_EQ(r.id, "MATLAB:nomem") << module << ", " << at << ": " << r.message;
      }
      mod.expectOwnErrorNext(at);
    }
    for (long k = 1; k <= 2; k++) {
      const std::string at = "at-exit, allocation " + std::to_string(k);
      mexhost_Result r = directWithFailure(k, [&] { atexit(); }, at);
      EXPECT_TRUE(r.ok) << module << ", " << at << ": the host cannot take an error here";
      mod.expectOwnErrorNext(at);
    }
  }
}

TEST(DirectExports, a_failed_initialize_leaves_no_root_context)
{
  for (const char *module : {"orbitsweep_mex", "orbitdrift_mex"}) {
    if (!built(module)) {
      continue;
    }
    Loaded mod(module);
    auto initialize = mod.fn<void()>(mod.entry + "_initialize");
    auto root = mod.fn<emlrtCTX()>("emlrtGetRootTLSGlobal");
    ASSERT_TRUE(initialize != nullptr && root != nullptr);
    mexhost_Result r = directWithFailure(2, [&] { initialize(); }, "allocation 2");
    EXPECT_EQ(r.id, "MATLAB:nomem") << module;
    EXPECT_EQ(root(), nullptr) << module << ": the root context made before the failure is gone";
  }
}

namespace {

// Create, grow and free one record through a module's exported array routines
// (each module has its own argument lists).
void recordRoundTrip(Loaded &mod, emxArray_real_T **p)
{
  if (mod.name == "spintrace_mex") {
    mod.fn<void(emxArray_real_T **, int32_T)>("emxInit_real_T")(p, 1);
    if (*p != nullptr) {
      (*p)->size[0] = 40;
      mod.fn<void(emxArray_real_T *, int32_T)>("emxEnsureCapacity_real_T")(*p, 0);
    }
    mod.fn<void(emxArray_real_T **)>("emxFree_real_T")(p);
  } else if (mod.name == "shadowcast_mex") {
    static const emlrtRTEInfo site = {1, 1, "probe", ""};
    mod.fn<void(const emlrtStack *, emxArray_real_T **, int32_T, const emlrtRTEInfo *)>(
        "emxInit_real_T")(nullptr, p, 1, &site);
    if (*p != nullptr) {
      (*p)->size[0] = 40;
      mod.fn<void(const emlrtStack *, emxArray_real_T *, int32_T, const emlrtRTEInfo *)>(
          "emxEnsureCapacity_real_T")(nullptr, *p, 0, &site);
    }
    mod.fn<void(const emlrtStack *, emxArray_real_T **)>("emxFree_real_T")(nullptr, p);
  } else {
    mod.fn<void(const emlrtStack *, emxArray_real_T **, int32_T, boolean_T)>("emxInit_real_T")(
        nullptr, p, 1, true);
    if (*p != nullptr) {
      (*p)->size[0] = 40;
      if (mod.name == "orbitdrift_mex") {
        mod.fn<void(const emlrtStack *, emxArray_real_T *, int32_T)>("emxEnsureCapacity_real_T")(
            nullptr, *p, 0);
      } else {
        mod.fn<void(emxArray_real_T *, int32_T)>("emxEnsureCapacity_real_T")(*p, 0);
      }
    }
    if (mod.name == "orbitdrift_mex") {
      mod.fn<void(const emlrtStack *, emxArray_real_T **)>("emxFree_real_T")(nullptr, p);
    } else {
      mod.fn<void(emxArray_real_T **)>("emxFree_real_T")(p);
    }
  }
}

} // namespace

TEST(DirectExports, array_routines_report_their_failure_through_the_host_and_release_the_record)
{
  for (const char *module : kModules) {
    if (!built(module)) {
      continue;
    }
    Loaded mod(module);
    /* Record, size vector, element block. */
    for (long k = 1; k <= 3; k++) {
      const std::string at = "allocation " + std::to_string(k);
      emxArray_real_T *p = nullptr;
      mexhost_Result r = directWithFailure(k, [&] { recordRoundTrip(mod, &p); }, at);
      EXPECT_FALSE(r.ok) << module << ", " << at;
      EXPECT_EQ(r.id, "MATLAB:nomem") << module << ", " << at;
      EXPECT_EQ(p, nullptr) << module << ", " << at << ": the record is released";
      mod.expectOwnErrorNext(at);
    }
  }
}

TEST(DirectExports, entry_function_reports_a_refused_input_through_the_host)
{
  /* orbitsweep called on its own on the root context of an initialized module,
   * with an ion of no atoms: the input check refuses it, the error is the
   * host's to report, and the module's locks and next call are unharmed. */
  if (!built("orbitsweep_mex")) {
    GTEST_SKIP() << "orbitsweep_mex is not part of this build";
  }
  Loaded mod("orbitsweep_mex");
  auto initialize = mod.fn<void()>("orbitsweep_initialize");
  auto terminate = mod.fn<void()>("orbitsweep_terminate");
  auto root = mod.fn<emlrtCTX()>("emlrtGetRootTLSGlobal");
  typedef void Entry(const emlrtStack *, real_T, real_T, real_T, real_T, real_T, real_T *, real_T,
                     real_T, real_T, real_T, real_T, real_T, real_T, real_T, real_T, real_T,
                     real_T, real_T, real_T, real_T, real_T, const emxArray_real_T *, real_T,
                     real_T, real_T, const emxArray_real_T *, const emxArray_real_T *,
                     const emxArray_real_T *, real_T, real_T, real_T, real_T *, real_T *,
                     real_T *, real_T *, real_T *, real_T *, real_T *, real_T *, real_T *,
                     real_T *, real_T *, emxArray_real_T *);
  auto orbitsweep = mod.fn<Entry>("orbitsweep");
  ASSERT_TRUE(initialize != nullptr && terminate != nullptr && root != nullptr &&
              orbitsweep != nullptr);
  initialize();
  emlrtStack st = {nullptr, root(), nullptr};
  int32_T noAtoms[2] = {0, 7};
  int32_T none[1] = {0};
  int32_T out16Size[2] = {0, 0};
  emxArray_real_T atoms = {nullptr, noAtoms, 0, 2, false};
  emxArray_real_T empty = {nullptr, none, 0, 1, false};
  emxArray_real_T out16 = {nullptr, out16Size, 0, 2, false};
  real_T U_vel = 0.0, o[11] = {};
  mexhost_Result r;
  try {
    r = mexhost_direct([&] {
      orbitsweep(&st, 1, 50, 0, 1, 3, &U_vel, 1, 1.6e-19, 8e-25, 1.38e-23, 300, 6, 2.4e25,
                 1, 1, 1e-40, 0.5, 4.6e-26, 400, 400, 400, &atoms, 0, 1, 400, &empty, &empty,
                 &empty, 7, 1, 0, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8],
                 &o[9], &o[10], &out16);
    });
  } catch (...) {
    ADD_FAILURE() << "an exception of the module left orbitsweep";
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id.compare(0, 20, "orbitsweep:badInput:"), 0) << r.id << " " << r.message;
  terminate();
  mod.expectOwnErrorNext("after the entry function");
}
