// Input sets for orbitdrift tests: the 30 inputs by name, a ready-made ion (a
// small cation with three partial charges, masses and two recorded frames, in
// nitrogen), its conversion to host arrays (module tests) or to engine records
// (engine tests), and the two ways of running it: the loaded module through the
// standalone host, or the engine in the test process.
#ifndef TESTS_ORBITDRIFT_CASE_H
#define TESTS_ORBITDRIFT_CASE_H

#include <math.h>
#include <omp.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "arrays.h"
#include "engine_root.h"
#include "engine.h"
#include "mex_module.h"
#include "mexhost.h"
#include "random.h"

namespace od {

enum Input {
  boxdomain = 0, deltatenhance, random_C, diffusive, multiplier, U_vel, z, e, m_w, Kb, T0,
  N_total, rho_g, Kappa, n_rotations, Force_const, a, m_gas, v_c, v_c2, v_c_return,
  DATA_atoms, Number_atoms, r_probe, v_c_t, seedn, ClassicHS, massarray, Move_pos, cfactor,
  kInputs
};

inline const char *inputName(int i)
{
  static const char *const names[kInputs] = {
      "boxdomain", "deltatenhance", "random_C", "diffusive",   "multiplier", "U_vel",
      "z",         "e",             "m_w",      "Kb",          "T0",         "N_total",
      "rho_g",     "Kappa",         "n_rotations", "Force_const", "a",       "m_gas",
      "v_c",       "v_c2",          "v_c_return", "DATA_atoms", "Number_atoms", "r_probe",
      "v_c_t",     "seedn",         "ClassicHS", "massarray",  "Move_pos",   "cfactor"};
  return names[i];
}

const double kB = 1.380649e-23;       // J/K
const double amu = 1.66053906660e-27; // kg
const double qe = 1.602176634e-19;    // C
const double e2k = 2.307077552e-28;   // e^2 / (4 pi eps0), J m

struct Case {
  double s[kInputs] = {};
  int rows = 0, cols = 0;
  std::vector<double> atoms; // rows x cols, column-major
  std::vector<double> mass;  // one per atom
  int frameRows = 0, frameCols = 3;
  std::vector<double> frames; // frameRows x frameCols, column-major

  double &operator[](int i) { return s[i]; }
  double operator[](int i) const { return s[i]; }
  double &atom(int r, int c) { return atoms[static_cast<size_t>(r + rows * c)]; }
  double &frame(int r, int c) { return frames[static_cast<size_t>(r + frameRows * c)]; }

  // n atoms on a line along x, 1.5 Å apart, radius 1.7 Å; `charged` of them (the
  // first ones) carry equal shares of +1; masses of carbon; `nFrames` frames, each
  // the atoms shifted by 0.01 Å per frame along y.
  void line(int n, int columns, int charged, int nFrames)
  {
    rows = n;
    cols = columns;
    atoms.assign(static_cast<size_t>(n * columns), 0.0);
    for (int i = 0; i < n; i++) {
      atom(i, 0) = 1.5 * i - 0.75 * (n - 1);
      atom(i, 1) = 0.1 * (i % 3);
      atom(i, 2) = -0.05 * (i % 2);
      atom(i, 3) = 1.7;
      if (columns >= 5) {
        atom(i, 4) = i < charged ? 1.0 / charged : NAN;
      }
      for (int j = 5; j < columns; j++) {
        atom(i, j) = 99.0; // columns the engine does not read
      }
    }
    mass.assign(static_cast<size_t>(n), 12.011);
    frameRows = n * nFrames;
    frameCols = 3;
    frames.assign(static_cast<size_t>(frameRows * 3), 0.0);
    for (int f = 0; f < nFrames; f++) {
      for (int i = 0; i < n; i++) {
        for (int j = 0; j < 3; j++) {
          frame(f * n + i, j) = atom(i, j) + (j == 1 ? 0.01 * f : 0.0);
        }
      }
    }
    s[Number_atoms] = n;
  }

  // Gas and thermodynamic inputs of nitrogen at temperature T (K).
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
    s[v_c2] = s[v_c_t];
    s[v_c_return] = s[v_c_t];
    s[deltatenhance] = 50.0;
    s[random_C] = 0.0;
    s[diffusive] = 1.0;
    s[multiplier] = 3.0;
    s[a] = 0.5;
    s[cfactor] = 1.0;
    s[boxdomain] = 1.0;
    s[r_probe] = 1.0;
    s[N_total] = 40.0;
    s[n_rotations] = 2.0;
    s[ClassicHS] = 1.0;
    s[seedn] = 7.0;
    s[U_vel] = 123.5;
  }
};

// Five atoms, three of them charged (+1 in total), two frames, in nitrogen at 300 K.
inline Case smallIon(int columns = 5)
{
  Case c;
  c.nitrogen(300.0);
  c.line(5, columns, 3, 2);
  return c;
}

// Host arrays of a case; released by the destructor.
struct HostInputs : HostArgs {
  explicit HostInputs(const Case &c, int count = kInputs)
      : HostArgs(kInputs, count, [&c](int i) {
          if (i == DATA_atoms) {
            return mexhost_matrix(c.rows, c.cols, c.atoms.data());
          }
          if (i == massarray) {
            return mexhost_matrix(static_cast<mwSize>(c.mass.size()), 1, c.mass.data());
          }
          if (i == Move_pos) {
            return mexhost_matrix(c.frameRows, c.frameCols, c.frames.data());
          }
          return mexhost_scalar(c.s[i]);
        })
  {
  }
};

// The loaded module, with the call and the reading of outputs.
struct Module : MexModule {
  Module() : MexModule(MEX_DIR "/orbitdrift_mex.mex", "orbitdrift_mex") {}
  Outcome call(const Case &c, int nlhs = 16, int nin = kInputs)
  {
    HostInputs h(c, nin);
    return call(h, nlhs);
  }
  Outcome call(HostInputs &h, int nlhs = 16) { return callWith(h.in, nlhs); }
};

// Runs the engine in the test process, without the module road: a root context,
// the first-call stream set-up, the nest lock, and records that borrow a Case's
// vectors. Move_pos is a copy the engine may change; errors come back as the
// identifier they raised.
class Engine : public EngineRoot {
public:
  Engine() : EngineRoot("orbitdrift") {}

  struct Run {
    bool ok = true;
    std::string id, message, printed;
    orbitdrift_Outputs out{};
    std::vector<double> results; // output 1
    int resultRows = 0, resultCols = 0;
    std::vector<double> frames;  // Move_pos after the call
    orbitdrift_Diagnostics diag{};
    double operator[](int k) const { return out.out[k - 1]; } // output k, 1-based
  };

  Run run(const Case &c)
  {
    int32_T dSize[2] = {c.rows, c.cols};
    int32_T mSize[2] = {static_cast<int32_T>(c.mass.size()), 1};
    int32_T pSize[2] = {c.frameRows, c.frameCols};
    Run r;
    r.frames = c.frames;
    emxArray_real_T D = borrow(c.atoms.data(), c.atoms.size(), dSize, 2);
    emxArray_real_T Mass = borrow(c.mass.data(), c.mass.size(), mSize, 2);
    emxArray_real_T P = borrow(r.frames.data(), r.frames.size(), pSize, 2);
    orbitdrift_Inputs in = {c[boxdomain], c[deltatenhance], c[random_C], c[diffusive],
                            c[multiplier], c[U_vel], c[z], c[e], c[m_w], c[Kb], c[T0],
                            c[N_total], c[rho_g], c[Kappa], c[n_rotations], c[Force_const],
                            c[a], c[m_gas], c[v_c], c[v_c2], c[v_c_return], &D,
                            c[Number_atoms], c[r_probe], c[v_c_t], c[seedn], c[ClassicHS],
                            &Mass, &P, c[cfactor]};
    emxArray_real_T *res = nullptr;
    support_emxInit_real_T(root_, &res, 2, false);
    r.out.orientationResults = res;
    mexhost_clearPrinted();
    try {
      orbitdrift_engine(root_, &in, &r.out, &lock_, &r.diag);
      r.resultRows = res->size[0];
      r.resultCols = res->size[1];
      r.results.assign(res->data, res->data + r.resultRows * r.resultCols);
    } catch (const emlrtRunTimeUnwind &) {
      r.ok = false;
      r.id = emlrtPendingErrorId();
      r.message = emlrtPendingErrorMessage();
      emlrtClearPendingError();
    }
    r.printed = mexhost_printed();
    support_emxFree_real_T(&res);
    r.out.orientationResults = nullptr;
    return r;
  }

};

inline uint64_t bits(double x)
{
  uint64_t b;
  memcpy(&b, &x, sizeof(b));
  return b;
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

} // namespace od

#endif
