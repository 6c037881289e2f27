// A module loaded through the standalone host, with a call whose outputs are
// copied out and released: what the module tests of both trajectory engines
// drive. Each test's own Module adds the call from its case.
#ifndef TESTS_MEX_MODULE_H
#define TESTS_MEX_MODULE_H

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "mexhost.h"

// The host arrays of a call's inputs: make(i) gives input i of n; the call sees
// `count` inputs, input i being the (i mod n)-th. Released by the destructor.
struct HostArgs {
  std::vector<mxArray *> own;
  std::vector<const mxArray *> in;
  template <class Make>
  HostArgs(int n, int count, Make make)
  {
    for (int i = 0; i < n; i++) {
      own.push_back(make(i));
    }
    for (int i = 0; i < count; i++) {
      in.push_back(own[static_cast<size_t>(i % n)]);
    }
  }
  // Replaces input i by a host array the caller made (taken over).
  void replace(int i, mxArray *a)
  {
    mxDestroyArray(own[static_cast<size_t>(i)]);
    own[static_cast<size_t>(i)] = a;
    in[static_cast<size_t>(i)] = a;
  }
  ~HostArgs()
  {
    for (mxArray *a : own) {
      mxDestroyArray(a);
    }
  }
  HostArgs(const HostArgs &) = delete;
  HostArgs &operator=(const HostArgs &) = delete;
};

struct MexModule {
  mexhost_Module *m = nullptr;
  MexModule(const char *path, const char *name)
  {
    std::string err;
    m = mexhost_load(path, &err);
    if (m == nullptr) {
      fprintf(stderr, "cannot load %s: %s\n", name, err.c_str());
    }
  }
  ~MexModule() { mexhost_unload(m); }
  MexModule(const MexModule &) = delete;
  MexModule &operator=(const MexModule &) = delete;

  struct Outcome {
    bool ok = true;
    std::string id, message, printed;
    std::vector<std::vector<double>> values;
    std::vector<std::pair<mwSize, mwSize>> dims;
    double operator[](size_t k) const { return values[k - 1].at(0); } // output k, 1-based
  };
  Outcome callWith(const std::vector<const mxArray *> &in, int nlhs)
  {
    mexhost_clearPrinted();
    mexhost_Result r = mexhost_call(m, nlhs, in);
    Outcome o;
    o.ok = r.ok;
    o.id = r.id;
    o.message = r.message;
    o.printed = mexhost_printed();
    for (mxArray *a : r.outputs) {
      if (a == nullptr) {
        o.values.emplace_back();
        o.dims.emplace_back(0, 0);
        continue;
      }
      o.values.push_back(mexhost_values(a));
      const mwSize *d = mxGetDimensions(a);
      o.dims.emplace_back(d[0], d[1]);
      mxDestroyArray(a);
    }
    return o;
  }
};

#endif
