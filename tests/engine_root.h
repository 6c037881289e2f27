// What a test needs to run an engine in its own process, without the module
// road: a root context named after the module, the first-call stream set-up,
// the module's nest lock, and records that borrow a test's vectors.
#ifndef TESTS_ENGINE_ROOT_H
#define TESTS_ENGINE_ROOT_H

#include <omp.h>
#include <stddef.h>

#include "emlrt.h"
#include "random.h"

class EngineRoot {
public:
  explicit EngineRoot(const char *name)
  {
    info_.fFunctionName = name;
    emlrtCreateRootTLS(&root_, &info_, locker, omp_get_num_procs());
    emlrtEnterRtStackR2012b(root_);
    getThreadID_init(root_);
    c_eml_rand_mt19937ar_stateful_i(root_);
    omp_init_nest_lock(&lock_);
  }
  ~EngineRoot()
  {
    omp_destroy_nest_lock(&lock_);
    emlrtLeaveRtStackR2012b(root_);
    emlrtDestroyRootTLS(&root_);
  }
  EngineRoot(const EngineRoot &) = delete;
  EngineRoot &operator=(const EngineRoot &) = delete;

protected:
  /* A record over n doubles at v with the given sizes, not freed with it. */
  static emxArray_real_T borrow(const double *v, size_t n, int32_T *size, int32_T nd)
  {
    emxArray_real_T x;
    x.data = const_cast<double *>(v);
    x.size = size;
    x.allocatedSize = static_cast<int32_T>(n);
    x.numDimensions = nd;
    x.canFreeData = false;
    return x;
  }
  emlrtCTX root_ = nullptr;
  omp_nest_lock_t lock_;

private:
  static void locker(emlrtLockeeFunction fn, emlrtConstCTX a, void *b) { fn(a, b); }
  emlrtContextInfo info_ = {true, false, 131466U, nullptr, nullptr, nullptr, false,
                            {1U, 2U, 3U, 4U}, nullptr};
};

#endif
