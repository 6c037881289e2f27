// Input sets for orbitsweep tests: the 31 inputs by name, two ready-made ions (a
// small charged molecule in nitrogen, a single Lennard-Jones atom), and their
// conversion to host arrays (module tests) or to engine records (engine tests).
#ifndef TESTS_ORBITSWEEP_CASE_H
#define TESTS_ORBITSWEEP_CASE_H

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "mex_module.h"
#include "mexhost.h"
#include "test_build.h"

namespace os {

using test_build::scaledCount;

enum Input {
  boxdomain = 0, deltatenhance, random_C, diffusive, multiplier, U_vel, z, e, m_w, Kb, T0,
  N_total, rho_g, Kappa, n_rotations, Force_const, a, m_gas, v_c, v_c2, v_c_return,
  DATA_atoms, Number_atoms, r_probe, v_c_t, epsili, sigmai, sigma2i, seedn, ClassicHS, qpol,
  kInputs
};

inline const char *inputName(int i)
{
  static const char *const names[kInputs] = {
      "boxdomain", "deltatenhance", "random_C", "diffusive",   "multiplier", "U_vel",
      "z",         "e",             "m_w",      "Kb",          "T0",         "N_total",
      "rho_g",     "Kappa",         "n_rotations", "Force_const", "a",       "m_gas",
      "v_c",       "v_c2",          "v_c_return", "DATA_atoms", "Number_atoms", "r_probe",
      "v_c_t",     "epsili",        "sigmai",   "sigma2i",     "seedn",      "ClassicHS",
      "qpol"};
  return names[i];
}

const double kB = 1.380649e-23;          // J/K
const double amu = 1.66053906660e-27;    // kg
const double qe = 1.602176634e-19;       // C
const double e2k = 2.307077552e-28;      // e^2 / (4 pi eps0), J m

struct Case {
  double s[kInputs] = {};
  int rows = 0, cols = 0;
  std::vector<double> atoms; // rows x cols, column-major
  std::vector<double> eps, sig6, sig12;

  double &operator[](int i) { return s[i]; }
  double operator[](int i) const { return s[i]; }
  double &atom(int r, int c) { return atoms[static_cast<size_t>(r + rows * c)]; }

  void resizeAtoms(int r, int c)
  {
    rows = r;
    cols = c;
    atoms.assign(static_cast<size_t>(r * c), 0.0);
    eps.assign(static_cast<size_t>(r), 0.0);
    sig6.assign(static_cast<size_t>(r), 0.0);
    sig12.assign(static_cast<size_t>(r), 0.0);
    s[Number_atoms] = r;
  }

  // Gas and thermodynamic inputs of nitrogen at temperature T (K): the induced
  // dipole factor from the polarisability volume 1.71e-30 m^3, Kappa the ratio of
  // the induced-dipole energy to kT per unit of the squared field sum.
  void nitrogen(double T)
  {
    const double m = 28.0134 * amu;
    s[m_gas] = m;
    s[T0] = T;
    s[Kb] = kB;
    s[e] = qe;
    s[z] = 1.0;
    s[m_w] = 500.0 * amu;
    s[rho_g] = 101325.0 / (kB * T);
    s[Force_const] = 2.0 * 1.71e-30 * e2k / m;
    s[Kappa] = m * s[Force_const] / (4.0 * kB * T);
    s[v_c_t] = sqrt(2.0 * kB * T / m);
    s[v_c] = s[v_c_t];
    s[deltatenhance] = 50.0;
    s[boxdomain] = 1.0;
    s[r_probe] = 1.0;
    s[N_total] = 200.0;
    s[n_rotations] = 2.0;
    s[ClassicHS] = 1.0;
    s[seedn] = 7.0;
    s[qpol] = 0.0;
    s[U_vel] = 123.5;
  }

  void setLJ(int atomIndex, double epsJ, double sigmaAngstrom)
  {
    double sm = sigmaAngstrom * 1e-10;
    eps[static_cast<size_t>(atomIndex)] = epsJ;
    sig6[static_cast<size_t>(atomIndex)] = pow(sm, 6.0);
    sig12[static_cast<size_t>(atomIndex)] = pow(sm, 12.0);
  }
};

// A five-atom cation with partial charges summing to +1, elongated along x, in
// nitrogen at 300 K: three charged sites, so the field-strength search runs.
inline Case smallIon(int columns = 5)
{
  Case c;
  c.nitrogen(300.0);
  c.resizeAtoms(5, columns);
  const double xyz[5][3] = {{-3.1, 0.2, 0.0}, {-1.4, -0.6, 0.3}, {0.0, 0.1, -0.2},
                            {1.5, 0.7, 0.1},  {3.0, -0.3, 0.4}};
  const double q[5] = {0.3, NAN, 0.4, NAN, 0.3};
  for (int i = 0; i < 5; i++) {
    for (int j = 0; j < 3; j++) {
      c.atom(i, j) = xyz[i][j];
    }
    c.atom(i, 3) = 1.7;
    if (columns >= 5) {
      c.atom(i, 4) = q[i];
    }
    for (int j = 5; j < columns; j++) {
      c.atom(i, j) = 99.0; // columns the engine does not read
    }
    c.setLJ(i, 1.0e-21, 3.4);
  }
  return c;
}

// One Lennard-Jones atom (well depth epsK in kelvin, sigma in ångström) in a gas
// of the given mass at reduced temperature Tstar, without induced-dipole force.
// The injection sphere has radius R (ångström); the cross section it returns is
// that of the atom truncated at impact parameter R.
inline Case singleAtom(double Tstar, double epsK, double sigmaA, double gasMassAmu, double R)
{
  Case c;
  const double T = Tstar * epsK;
  const double m = gasMassAmu * amu;
  c.s[m_gas] = m;
  c.s[T0] = T;
  c.s[Kb] = kB;
  c.s[e] = qe;
  c.s[z] = 1.0;
  c.s[m_w] = 1000.0 * amu;
  c.s[rho_g] = 101325.0 / (kB * T);
  c.s[Force_const] = 0.0;
  c.s[Kappa] = 1.0;
  c.s[v_c_t] = sqrt(2.0 * kB * T / m);
  c.s[v_c] = c.s[v_c_t];
  c.s[deltatenhance] = 300.0;
  c.s[boxdomain] = 1.0;
  c.s[r_probe] = 0.0;
  c.s[n_rotations] = 1.0;
  c.s[ClassicHS] = 1.0;
  c.s[seedn] = 3.0;
  c.resizeAtoms(1, 4);
  c.atom(0, 3) = R - 2.0; // the sphere reaches 2 Å beyond the enlarged radius
  c.setLJ(0, epsK * kB, sigmaA);
  return c;
}

// Host arrays of a case; released by the destructor.
struct HostInputs : HostArgs {
  explicit HostInputs(const Case &c, int count = kInputs)
      : HostArgs(kInputs, count, [&c](int i) {
          if (i == DATA_atoms) {
            return mexhost_matrix(c.rows, c.cols, c.atoms.data());
          }
          if (i == epsili || i == sigmai || i == sigma2i) {
            const std::vector<double> &v =
                i == epsili ? c.eps : (i == sigmai ? c.sig6 : c.sig12);
            return mexhost_matrix(static_cast<mwSize>(v.size()), 1, v.data());
          }
          return mexhost_scalar(c.s[i]);
        })
  {
  }
};

// The loaded module, with the call and the reading of outputs.
struct Module : MexModule {
  Module() : MexModule(MEX_DIR "/orbitsweep_mex.mex", "orbitsweep_mex") {}
  Outcome call(const Case &c, int nlhs = 16, int nin = kInputs)
  {
    HostInputs h(c, nin);
    return call(h, nlhs);
  }
  Outcome call(HostInputs &h, int nlhs = 16) { return callWith(h.in, nlhs); }
};

inline uint64_t bits(double x)
{
  uint64_t b;
  memcpy(&b, &x, sizeof(b));
  return b;
}

// True when two outcomes hold the same outputs bit for bit.
inline bool sameBits(const Module::Outcome &a, const Module::Outcome &b)
{
  if (a.values.size() != b.values.size()) {
    return false;
  }
  for (size_t k = 0; k < a.values.size(); k++) {
    if (a.values[k].size() != b.values[k].size() || a.dims[k] != b.dims[k]) {
      return false;
    }
    for (size_t i = 0; i < a.values[k].size(); i++) {
      if (bits(a.values[k][i]) != bits(b.values[k][i])) {
        return false;
      }
    }
  }
  return true;
}

// Number of times `what` occurs in `text`.
inline int occurrences(const std::string &text, const std::string &what)
{
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) {
    n++;
  }
  return n;
}

} // namespace os

#endif
