// The road of a host call through a module, driven by the standalone host:
// argument counts, outputs, first-call set-ups per load, errors from workers,
// the release of what an error unwinds, worker prints.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <omp.h>

#include "mexhost.h"

namespace {

// Loads the probe module on construction and unloads it on destruction, so the module's static
// state, such as its set-up counter and completed-iteration count, lasts as long as one Probe
// object and is shared by the calls made through it.
struct Probe {
  mexhost_Module *m = nullptr;
  Probe()
  {
    std::string err;
    m = mexhost_load(MEX_DIR "/probe_mex.mex", &err);
    EXPECT_NE(m, nullptr) << err;
  }
  ~Probe() { mexhost_unload(m); }
  mexhost_Result call(int nlhs, double mode, double n, std::vector<double> v = {}, int nin = 3)
  {
    std::vector<const mxArray *> in;
    std::vector<mxArray *> own = {mexhost_scalar(mode), mexhost_scalar(n),
                                  mexhost_matrix(static_cast<mwSize>(v.size()), 1, v.data())};
    // Indexing modulo 3 lets nin exceed the three arrays: with nin = 4 the mode array is passed a
    // second time. The arrays are therefore destroyed through own, once each, and not through in.
    for (int i = 0; i < nin; i++) {
      in.push_back(own[static_cast<size_t>(i % 3)]);
    }
    mexhost_Result r = mexhost_call(m, nlhs, in);
    for (mxArray *a : own) {
      mxDestroyArray(a);
    }
    return r;
  }
  double scalar(const mexhost_Result &r, size_t k) { return mexhost_values(r.outputs[k])[0]; }
  // Outputs belong to the caller and are not freed by call. The vector keeps its stale pointers
  // afterwards, so a result may be released only once and not read again.
  void release(mexhost_Result &r)
  {
    for (mxArray *a : r.outputs) {
      mxDestroyArray(a);
    }
  }
};

} // namespace

TEST(Road, wrong_counts_raise_host_identifiers)
{
  Probe p;
  struct Case {
    int nlhs, nin;
    const char *id;
    const char *text;
  } cases[] = {
      {1, 2, "EMLRT:runTime:WrongNumberOfInputs", "3 inputs required for entry-point 'probe'."},
      {1, 4, "EMLRT:runTime:WrongNumberOfInputs", "3 inputs required for entry-point 'probe'."},
      {5, 3, "EMLRT:runTime:TooManyOutputArguments", "Too many output arguments for entry-point 'probe'."},
  };
  for (const Case &c : cases) {
    mexhost_Result r = p.call(c.nlhs, 0, 0, {}, c.nin);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.message, c.text);
  }
  // The same loaded module is used again after three refused calls, so anything those calls left
  // locked or half set up would show here.
  mexhost_Result ok = p.call(1, 0, 0);
  EXPECT_TRUE(ok.ok) << "a call after failed ones works: locks and root made afresh";
  p.release(ok);
}

TEST(Road, nlhs_zero_still_returns_first_output)
{
  Probe p;
  mexhost_Result r = p.call(0, 0, 0, {1, 2});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.outputs.size(), 1u);
  ASSERT_NE(r.outputs[0], nullptr);
  p.release(r);
}

TEST(Road, first_call_setups_run_once_per_load)
{
  {
    // This scope ends before the second Probe is made, so the module is really unloaded in
    // between. The counter is a static of the module: three calls leave it at 1, and a new load
    // starts it from 0 again.
    Probe p;
    for (int i = 0; i < 3; i++) {
      mexhost_Result r = p.call(1, 0, 0);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(p.scalar(r, 0), 1.0);
      p.release(r);
    }
  }
  Probe again;
  mexhost_Result r = again.call(1, 0, 0);
  EXPECT_EQ(again.scalar(r, 0), 1.0) << "a fresh load runs the set-ups again";
  again.release(r);
}

TEST(Road, handed_over_output_and_inputs_unchanged)
{
  Probe p;
  std::vector<double> v = {1.5, -2.0, 4.0};
  // The inputs are made by hand instead of through Probe::call, which destroys them before it
  // returns; vin has to outlive the call to be compared with v. The sum is 1.5 - 2.0 + 4.0 = 3.5
  // and the last doubled element 2 * 4.0 = 8.0.
  mxArray *mode = mexhost_scalar(0), *n = mexhost_scalar(0);
  mxArray *vin = mexhost_matrix(3, 1, v.data());
  mexhost_Result r = mexhost_call(p.m, 3, {mode, n, vin});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(p.scalar(r, 1), 3.5);
  std::vector<double> twice = mexhost_values(r.outputs[2]);
  ASSERT_EQ(twice.size(), 3u);
  EXPECT_EQ(twice[2], 8.0);
  EXPECT_EQ(mxGetDimensions(r.outputs[2])[1], 1);
  EXPECT_EQ(mexhost_values(vin), v) << "inputs are never written";
  p.release(r);
  mxDestroyArray(mode);
  mxDestroyArray(n);
  mxDestroyArray(vin);
}

TEST(Road, input_checks_name_the_input)
{
  Probe p;
  // Each row spoils one slot and leaves the other two valid, so the error can come only from that
  // slot. 150001 rows is one more than the limit the probe gives for v, and the 1 x 3 row shows
  // that orientation counts as well as length.
  struct Case {
    mxArray *bad;
    int slot;
    const char *id;
    const char *name;
  } cases[] = {
      {mexhost_char("x"), 0, "EMLRT:runTime:ClassMismatch", "'mode'"},
      {mexhost_complexScalar(1, 2), 1, "EMLRT:runTime:ComplexMismatch", "'n'"},
      {mexhost_sparse(3, 1), 2, "EMLRT:runTime:SparseInput", "'v'"},
      {mexhost_typed(mxSINGLE_CLASS, 3, 1), 2, "EMLRT:runTime:ClassMismatch", "'v'"},
      {mexhost_matrix(150001, 1), 2, "EMLRT:runTime:SizeMismatch", "'v'"},
      {mexhost_matrix(1, 3), 2, "EMLRT:runTime:SizeMismatch", "'v'"},
      {mexhost_matrix(2, 1), 0, "EMLRT:runTime:SizeMismatch", "'mode'"},
      {mexhost_cell(1, 1), 0, "EMLRT:runTime:ClassMismatch", "'mode'"},
  };
  for (Case &c : cases) {
    std::vector<mxArray *> in = {mexhost_scalar(0), mexhost_scalar(0), mexhost_matrix(0, 1)};
    // The valid array is destroyed before its slot is overwritten. From then on in owns the bad
    // array too, and the loop at the end frees all three.
    mxDestroyArray(in[static_cast<size_t>(c.slot)]);
    in[static_cast<size_t>(c.slot)] = c.bad;
    mexhost_Result r = mexhost_call(p.m, 1, {in[0], in[1], in[2]});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.id, c.id);
    EXPECT_NE(r.message.find(c.name), std::string::npos) << r.message;
    for (mxArray *a : in) {
      mxDestroyArray(a);
    }
  }
}

TEST(Road, first_bad_input_in_order_wins)
{
  Probe p;
  mxArray *a = mexhost_char("x"), *b = mexhost_complexScalar(1, 1), *c = mexhost_sparse(2, 1);
  mexhost_Result r = mexhost_call(p.m, 1, {a, b, c});
  EXPECT_EQ(r.id, "EMLRT:runTime:ClassMismatch");
  EXPECT_NE(r.message.find("'mode'"), std::string::npos) << r.message;
  // With the first input made valid, the error moves on to the second, although the third is still
  // bad. This shows that checking follows the argument order.
  mxArray *ok = mexhost_scalar(0);
  r = mexhost_call(p.m, 1, {ok, b, c});
  EXPECT_EQ(r.id, "EMLRT:runTime:ComplexMismatch");
  for (mxArray *m : {a, b, c, ok}) {
    mxDestroyArray(m);
  }
}

TEST(Road, empty_vector_input_accepted)
{
  Probe p;
  mexhost_Result r = p.call(2, 0, 0, {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(p.scalar(r, 1), 0.0);
  p.release(r);
}

TEST(Loops, worker_error_reaches_caller_others_finish)
{
  omp_set_num_threads(4);
  Probe p;
  /* 40 iterations on T threads (4, or fewer on a smaller machine): iteration 7
   * sits in thread 0's block 0 .. b - 1, so that thread completes 7 and skips
   * the rest of its block; the other threads do all of theirs (on 4 threads:
   * 7 + 30 = 37). */
  int T = omp_get_num_procs() < 4 ? omp_get_num_procs() : 4;
  // This is 40 / T rounded up, the size of the first thread's block: 10 for 4 threads, 14 for 3.
  // Iteration 7 ends that block, losing block0 - 7 iterations, so the expected counts are 37 and
  // 33.
  int block0 = 40 / T + (40 % T > 0 ? 1 : 0);
  mexhost_Result r = p.call(1, 1, 40);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "probe:loop:iterationFailed");
  EXPECT_EQ(r.message, "iteration 7 failed");
  // The completed count is a static of the module and survives the failed call, so a second call
  // on the same Probe can fetch it; the failed one returns no usable output.
  mexhost_Result c = p.call(1, 3, 0);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(p.scalar(c, 0), static_cast<double>(40 - (block0 - 7)));
  p.release(c);
}

TEST(Loops, shared_count_under_nest_lock)
{
  Probe p;
  // The pairs cover an empty loop, fewer iterations than threads, a long loop and a single thread.
  // Each worker adds its own subtotal once under the lock, so a lost or doubled update would make
  // the sum differ from n.
  struct Case {
    int threads;
    double n;
  } cases[] = {{4, 0}, {4, 3}, {8, 1000}, {1, 17}, {3, 2}};
  for (const Case &c : cases) {
    omp_set_num_threads(c.threads);
    mexhost_Result r = p.call(1, 2, c.n);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(p.scalar(r, 0), c.n) << "zero iterations and more threads than iterations too";
    p.release(r);
  }
}

TEST(Loops, errors_leave_no_blocks_behind)
{
  omp_set_num_threads(4);
  Probe p;
  // Baseline and final reading use the same mode and inputs, so both include the same arrays alive
  // at the moment of counting and can be compared directly. The three rounds between them would
  // make even one leaked block per error visible.
  mexhost_Result base = p.call(4, 0, 0, {1});
  ASSERT_TRUE(base.ok);
  double before = p.scalar(base, 3);
  p.release(base);
  for (int i = 0; i < 3; i++) {
    mexhost_Result e = p.call(1, 7, 0);
    EXPECT_EQ(e.id, "probe:serial:failed");
    mexhost_Result f = p.call(1, 1, 40);
    EXPECT_EQ(f.id, "probe:loop:iterationFailed");
  }
  mexhost_Result after = p.call(4, 0, 0, {1});
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(p.scalar(after, 3), before) << "registered arrays released on the error paths";
  p.release(after);
}

TEST(Loops, worker_prints_reach_the_host_in_full)
{
  omp_set_num_threads(4);
  Probe p;
  mexhost_clearPrinted();
  mexhost_Result r = p.call(1, 6, 12);
  ASSERT_TRUE(r.ok);
  std::string out = mexhost_printed();
  // The newline is part of the search text, so "it 1" is not satisfied by "it 11". Only
  // completeness is checked, since the order of lines from different threads is not fixed.
  for (int i = 0; i < 12; i++) {
    EXPECT_NE(out.find("it " + std::to_string(i) + "\n"), std::string::npos) << out;
  }
  p.release(r);
}

TEST(Exports, only_the_listed_symbols_are_visible)
{
  Probe p;
  // RTLD_NOLOAD returns a handle only if the object is already loaded, so p must be alive here.
  // The handle adds a reference, which the dlclose at the end gives back.
  void *h = dlopen(MEX_DIR "/probe_mex.mex", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(dlsym(h, "mexFunction"), nullptr);
  EXPECT_NE(dlsym(h, "probe_initialize"), nullptr);
  EXPECT_EQ(dlsym(h, "support_mexFunction"), nullptr);
  EXPECT_EQ(dlsym(h, "emlrtErrMsgIdAndTxt"), nullptr);
  auto version = reinterpret_cast<void (*)(uint32_t *, uint32_t *)>(dlsym(h, "mexfilerequiredapiversion"));
  ASSERT_NE(version, nullptr);
  uint32_t a = 0, b = 0;
  version(&a, &b);
  EXPECT_EQ(a, 131466U);
  EXPECT_EQ(b, 134217728U);
  dlclose(h);
}
