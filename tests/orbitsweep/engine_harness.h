// Runs the orbitsweep engine in the test process itself, without the module road:
// a root context, the first-call stream set-up, the nest lock, and records that
// borrow a Case's vectors. Errors come back as the identifier they raised.
#ifndef TESTS_ORBITSWEEP_ENGINE_HARNESS_H
#define TESTS_ORBITSWEEP_ENGINE_HARNESS_H

#include <omp.h>

#include <string>

#include "arrays.h"
#include "engine_root.h"
#include "engine.h"
#include "orbitsweep_case.h"
#include "random.h"

namespace os {

// Each run wraps a Case's vectors in array records, calls the engine under a catch, and copies the
// results into a Run that owns its data. The root and lock come from the base class and serve
// every run of one Engine.
class Engine : public EngineRoot {
public:
  Engine() : EngineRoot("orbitsweep") {}

  struct Run {
    bool ok = true;
    std::string id;
    orbitsweep_Outputs out{};
    std::vector<double> out16;
    int rows16 = 0, cols16 = 0;
    orbitsweep_Diagnostics diag{};
    // run[6] reads out.out[5].
    double operator[](int k) const { return out.out[k - 1]; } // output k, 1-based
  };

  Run run(const Case &c, bool dynamicSchedule = orbitsweep_defaultDynamicSchedule)
  {
    int32_T dSize[2] = {c.rows, c.cols};
    // Lengths come from the vectors, not from c.rows, so a test that cuts sig12 to one entry
    // passes that mismatch on to the engine.
    int32_T eSize[1] = {static_cast<int32_T>(c.eps.size())};
    int32_T sSize[1] = {static_cast<int32_T>(c.sig6.size())};
    int32_T tSize[1] = {static_cast<int32_T>(c.sig12.size())};
    emxArray_real_T D = borrow(c.atoms.data(), c.atoms.size(), dSize, 2);
    emxArray_real_T E = borrow(c.eps.data(), c.eps.size(), eSize, 1);
    emxArray_real_T S = borrow(c.sig6.data(), c.sig6.size(), sSize, 1);
    emxArray_real_T T = borrow(c.sig12.data(), c.sig12.size(), tSize, 1);
    // Positional: the order is that of the Input enum, with the records D, E, S and T in place of
    // the array inputs.
    orbitsweep_Inputs in = {c[boxdomain], c[deltatenhance], c[random_C], c[diffusive],
                            c[multiplier], c[U_vel], c[z], c[e], c[m_w], c[Kb], c[T0],
                            c[N_total], c[rho_g], c[Kappa], c[n_rotations], c[Force_const],
                            c[a], c[m_gas], c[v_c], c[v_c2], c[v_c_return], &D,
                            c[Number_atoms], c[r_probe], c[v_c_t], &E, &S, &T, c[seedn],
                            c[ClassicHS], c[qpol]};
    Run r;
    emxArray_real_T *out16 = nullptr;
    support_emxInit_real_T(root_, &out16, 2, false);
    r.out.out16 = out16;
    orbitsweep_RunOptions opts = {&lock_, dynamicSchedule};
    try {
      orbitsweep_engine(root_, &in, &r.out, &opts, &r.diag);
      r.rows16 = out16->size[0];
      r.cols16 = out16->size[1];
      // Copied column-major before the array is freed; a raised error skips this, leaving 0 x 0
      // and an empty vector.
      r.out16.assign(out16->data, out16->data + r.rows16 * r.cols16);
    } catch (const emlrtRunTimeUnwind &) {
      r.ok = false;
      // Read the identifier before the pending error is cleared.
      r.id = emlrtPendingErrorId();
      emlrtClearPendingError();
    }
    // Reached with or without an error, so a refused input leaves no block behind.
    support_emxFree_real_T(&out16);
    // The Run outlives the freed array, so it must not keep the pointer.
    r.out.out16 = nullptr;
    return r;
  }

};

} // namespace os

#endif
