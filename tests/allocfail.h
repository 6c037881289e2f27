// Out-of-memory sweep: a module call is repeated with each of its allocations
// made to fail in turn (the run-time layer's and the host's, through the
// standalone host's hook). Every such call must end with the host's
// out-of-memory error, or succeed with the right result where the allocation
// that failed could be done without, never with another error or an exception
// out of mexFunction; the call after it must work and give the right result,
// and no host array may be left behind.
#ifndef TESTS_ALLOCFAIL_H
#define TESTS_ALLOCFAIL_H

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "mexhost.h"

struct AllocationSweep {
  long allocations = 0;           // in one successful call
  long tried = 0;                 // failure points tried
  long outOfMemory = 0;           // calls that ended with the out-of-memory error
  std::vector<std::string> wrong; // what went wrong, one line per fault
};

// The values of every output of a call, in order; the outputs are released.
struct CallValues {
  bool ok = false;
  std::string id, message;
  std::vector<double> values;
};

inline CallValues takeValues(mexhost_Result &r)
{
  CallValues v;
  v.ok = r.ok;
  v.id = r.id;
  v.message = r.message;
  for (mxArray *a : r.outputs) {
    if (a != nullptr) {
      std::vector<double> x = mexhost_values(a);
      v.values.insert(v.values.end(), x.begin(), x.end());
      mxDestroyArray(a);
    }
  }
  r.outputs.clear();
  return v;
}

inline bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
  return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// `call` makes the call (inputs built beforehand, so that only the call's own
// allocations are counted). `right` tells whether the values of a successful
// call are right; by default they must equal those of the first call bit for
// bit. At most `limit` failure points are tried, spread evenly.
inline AllocationSweep sweepAllocationFailures(
    const std::function<mexhost_Result()> &call,
    std::function<bool(const std::vector<double> &)> right = nullptr, long limit = 120)
{
  AllocationSweep s;
  const long kLarge = 1L << 40;
  mexhost_failAllocation(kLarge);
  mexhost_Result r0 = call();
  s.allocations = kLarge - mexhost_allocationCountdown();
  mexhost_failAllocation(0);
  CallValues first = takeValues(r0);
  if (!right) {
    const std::vector<double> reference = first.values;
    right = [reference](const std::vector<double> &v) { return sameBits(v, reference); };
  }
  if (!first.ok || !right(first.values)) {
    s.wrong.push_back("the reference call failed: " + first.id + " " + first.message);
    return s;
  }
  const long live = mexhost_liveArrays();
  const long step = s.allocations > limit ? (s.allocations + limit - 1) / limit : 1;
  for (long k = 1; k <= s.allocations; k += step) {
    s.tried++;
    const std::string at = "allocation " + std::to_string(k) + " of " + std::to_string(s.allocations);
    mexhost_failAllocation(k);
    CallValues v;
    try {
      mexhost_Result r = call();
      v = takeValues(r);
    } catch (...) {
      s.wrong.push_back(at + ": an exception left mexFunction");
    }
    mexhost_failAllocation(0);
    if (!v.ok) {
      if (v.id == "MATLAB:nomem") {
        s.outOfMemory++;
      } else if (!v.id.empty()) {
        s.wrong.push_back(at + ": ended with " + v.id + " " + v.message);
      }
    } else if (!right(v.values)) {
      s.wrong.push_back(at + ": succeeded with a wrong result");
    }
    mexhost_Result n = call();
    CallValues next = takeValues(n);
    if (!next.ok || !right(next.values)) {
      s.wrong.push_back(at + " failed; the next call " +
                        (next.ok ? std::string("gave a wrong result") : "failed: " + next.id));
    }
    if (mexhost_liveArrays() != live) {
      s.wrong.push_back(at + ": host arrays left behind");
    }
  }
  return s;
}

#endif
