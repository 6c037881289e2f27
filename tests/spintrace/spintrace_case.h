// The 37 inputs of a spintrace_mex call as plain values, with physical defaults:
// one Lennard-Jones atom at the origin (epsilon/k = 100 K, sigma = 3 angstrom), a
// helium-like reduced mass, the induced dipole off, a Gauss-Laguerre rule for the
// energies. Tests change fields, or swap a built host array for a malformed one.
#ifndef TESTS_SPINTRACE_CASE_H
#define TESTS_SPINTRACE_CASE_H

#include <gtest/gtest.h>
#include <lapacke.h>
#include <math.h>

#include <string>
#include <vector>

#include "mexhost.h"

namespace spintrace_test {

constexpr double kBoltzmann = 1.380649e-23;
constexpr double kEpsilonOverK = 100.0;
constexpr double kSigma = 3e-10;
constexpr double kMu = 4 * 1.66053907e-27;

/* Input names in host order. */
inline const char *inputName(int k)
{
  static const char *const names[37] = {
      "itn",       "inp",        "imp",         "ihold",       "cmin",     "xk",
      "t",         "gst",        "mu",          "fx",          "fy",       "fz",
      "w",         "sw1",        "ifail",       "ifailc",      "azimuth",  "elevation",
      "dipol",     "inatom",     "pcharge",     "eox4_ro6",    "eox4_ro12", "eox4_dro6",
      "eox4_dro12", "rad",       "maxTimeStep", "minTimeStep", "timeStepCorrector",
      "fWrite",    "i2",         "Numthreads",  "qpol_calc",   "const_k",  "const1",
      "const12",   "rr"};
  return names[k];
}

/* Nodes and weights of the n-point Gauss-Laguerre rule (weight exp(-x) on
 * [0, inf)), from the eigen-decomposition of its Jacobi matrix. */
inline void gaussLaguerre(int n, std::vector<double> &x, std::vector<double> &w)
{
  std::vector<double> d(static_cast<size_t>(n)), e(static_cast<size_t>(n > 1 ? n - 1 : 1));
  std::vector<double> z(static_cast<size_t>(n * n));
  for (int i = 0; i < n; i++) {
    d[static_cast<size_t>(i)] = 2.0 * i + 1.0;
  }
  for (int i = 0; i + 1 < n; i++) {
    e[static_cast<size_t>(i)] = i + 1.0;
  }
  LAPACKE_dstev(LAPACK_COL_MAJOR, 'V', n, d.data(), e.data(), z.data(), n);
  x = d;
  w.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    double v = z[static_cast<size_t>(i * n)];
    w[static_cast<size_t>(i)] = v * v;
  }
}

struct Case {
  double itn = 1, inp = 4, imp = 40, ihold = 1, cmin = 1e-5, xk = kBoltzmann,
         t = 1.0 * kEpsilonOverK;
  std::vector<double> gst, w;
  double mu = kMu;
  std::vector<double> fx{0.0}, fy{0.0}, fz{0.0};
  double sw1 = 1e-5, ifail = 0, ifailc = 0;
  std::vector<double> azimuth{0.0}, elevation{0.0};
  double dipol = 0, inatom = 1;
  std::vector<double> pcharge{0.0}, ro6, ro12, dro6, dro12, rad{1.5};
  double maxTimeStep = 1e-13, minTimeStep = 1e-18, timeStepCorrector = 100, fWrite = 3,
         i2 = 7, Numthreads = 4, qpol_calc = 0;
  std::vector<double> const_k{0.0};
  double const1 = 0, const12 = 0, rr = 2;

  Case()
  {
    double eps = kEpsilonOverK * kBoltzmann;
    setLJ(4 * eps * pow(kSigma, 6), 4 * eps * pow(kSigma, 12));
    setRule(4);
  }
  /* One Lennard-Jones atom's coefficients, the gradient ones consistent. */
  void setLJ(double c6, double c12)
  {
    ro6.assign(fx.size(), c6);
    ro12.assign(fx.size(), c12);
    dro6.assign(fx.size(), 6 * c6);
    dro12.assign(fx.size(), 12 * c12);
  }
  void setRule(int n)
  {
    gaussLaguerre(n, gst, w);
    inp = n;
  }
  void setReducedTemperature(double tstar) { t = tstar * kEpsilonOverK; }

  /* The host arrays in host order; the caller releases them with release(). */
  std::vector<mxArray *> build() const
  {
    auto s = [](double v) { return mexhost_scalar(v); };
    auto row = [](const std::vector<double> &v) {
      return mexhost_matrix(1, static_cast<mwSize>(v.size()), v.data());
    };
    auto col = [](const std::vector<double> &v) {
      return mexhost_matrix(static_cast<mwSize>(v.size()), 1, v.data());
    };
    return {s(itn),       s(inp),        s(imp),         s(ihold),       s(cmin),
            s(xk),        s(t),          col(gst),       s(mu),          row(fx),
            row(fy),      row(fz),       col(w),         s(sw1),         s(ifail),
            s(ifailc),    row(azimuth),  row(elevation), s(dipol),       s(inatom),
            row(pcharge), row(ro6),      row(ro12),      row(dro6),      row(dro12),
            row(rad),     s(maxTimeStep), s(minTimeStep), s(timeStepCorrector),
            s(fWrite),    s(i2),         s(Numthreads),  s(qpol_calc),   row(const_k),
            s(const1),    s(const12),    s(rr)};
  }
};

inline void release(std::vector<mxArray *> &arrays)
{
  for (mxArray *a : arrays) {
    mxDestroyArray(a);
  }
  arrays.clear();
}

/* The module, loaded once per test. */
struct Module {
  mexhost_Module *m = nullptr;
  Module()
  {
    std::string err;
    m = mexhost_load(MEX_DIR "/spintrace_mex.mex", &err);
    if (m == nullptr) {
      ADD_FAILURE() << "cannot load spintrace_mex: " << err;
    }
  }
  ~Module() { mexhost_unload(m); }

  mexhost_Result call(const std::vector<mxArray *> &in, int nlhs = 1)
  {
    std::vector<const mxArray *> args(in.begin(), in.end());
    return mexhost_call(m, nlhs, args);
  }
  mexhost_Result call(const Case &c, int nlhs = 1)
  {
    std::vector<mxArray *> in = c.build();
    mexhost_Result r = call(in, nlhs);
    release(in);
    return r;
  }
  /* The output of a call that must succeed, as values (column-major). */
  std::vector<double> run(const Case &c)
  {
    mexhost_Result r = call(c);
    EXPECT_TRUE(r.ok) << r.id << ": " << r.message;
    std::vector<double> v;
    if (r.ok && !r.outputs.empty() && r.outputs[0] != nullptr) {
      v = mexhost_values(r.outputs[0]);
    }
    for (mxArray *a : r.outputs) {
      mxDestroyArray(a);
    }
    return v;
  }
};

} // namespace spintrace_test

#endif
