/* Pieces of the collision-integral engine shared by its files: the counts of one
 * call, the model of a trajectory, the input checks, the two searches and the
 * cycles with their mean. Called only by spintrace() on the host's calling
 * thread; nothing here is exported from the module. */
#ifndef SPINTRACE_ENGINE_H
#define SPINTRACE_ENGINE_H

#include "breakpoll.h"
#include "emlrt.h"
#include "emxtypes.h"
#include "gsang.h"
#include "potential.h"
#include "raise.h"


/* Raises "EMLRT:runTime:UserBreak" when the host has asked to stop. Calling
 * thread only: every step of the serial searches and every cycle and energy
 * point polls it; the trajectory loop polls through the loop frame. */
inline void spintrace_pollBreak(emlrtCTX ctx)
{
  support_pollBreak(static_cast<const emlrtStack *>(ctx));
}

/* The counts of one call, truncated toward zero once they are checked. */
struct spintrace_Counts {
  int32_T itn, inp, imp, rr, ihold, inatom;
};

/* Everything a trajectory needs besides its start. */
struct spintrace_Model {
  real_T vtherm, mu;
  const real_T *fx, *fy, *fz;
  real_T dipol, inatom;
  const real_T *pcharge, *eox4_ro6, *eox4_ro12, *eox4_dro6, *eox4_dro12;
  real_T maxTimeStep, minTimeStep, timeStepCorrector, qpol_calc;
  const real_T *const_k;
  real_T const1, const12;

  real_T angle(emlrtCTX ctx, real_T v, real_T vx, real_T vy, real_T vz, real_T x, real_T y,
               real_T z) const
  {
    return gsangGasRot(ctx, vtherm, v, vx, vy, vz, x, y, z, mu, fx, fy, fz, dipol, inatom, pcharge,
                       eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12, maxTimeStep, minTimeStep,
                       timeStepCorrector, qpol_calc, const_k, const1, const12);
  }

  real_T energy(real_T x) const
  {
    return ljpot(x, 0.0, 0.0, fx, fy, fz, dipol, inatom, pcharge, eox4_ro6, eox4_ro12, qpol_calc,
                 const_k);
  }
};

/* Refuses, with an identifier naming the input, every input the engine would
 * index by without checking and every value that would make a search endless or
 * the result meaningless; returns the truncated counts. */
spintrace_Counts spintrace_checkInputs(
    emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold, real_T cmin, real_T xk,
    int32_T gstLen, int32_T wLen, const emxArray_real_T *fx, const emxArray_real_T *fy,
    const emxArray_real_T *fz, real_T sw1, real_T inatom, const emxArray_real_T *pcharge,
    const emxArray_real_T *eox4_ro6, const emxArray_real_T *eox4_ro12,
    const emxArray_real_T *eox4_dro6, const emxArray_real_T *eox4_dro12, const emxArray_real_T *rad,
    real_T timeStepCorrector, real_T qpol_calc, const emxArray_real_T *const_k, real_T rr);

/* The two searches on the unturned ion: returns the start distance of every
 * trajectory (m) and fills b2max[0 .. inp - 1] with the squared largest impact
 * parameter per energy point. fx holds the N atom x coordinates; rad is the
 * radius rad(ihold) in angstrom that sets the first guess. */
real_T spintrace_searches(emlrtCTX ctx, const spintrace_Model &m, const spintrace_Counts &c,
                          const real_T *fx, int32_T N, real_T E0, real_T sw1, real_T cmin,
                          real_T xk, real_T t, const real_T *gst, real_T mu, real_T rad,
                          real_T *b2max);

/* The cycles of random orientations with the parallel trajectory loop, the
 * quadrature into the collision-integral sums and their mean over the cycles
 * into omegaMean (rr x rr). Reseeds the module stream from i2 first. */
void spintrace_cycles(emlrtCTX ctx, const spintrace_Model &m, const spintrace_Counts &c,
                      const emxArray_real_T *fx, const emxArray_real_T *fy,
                      const emxArray_real_T *fz, real_T imp, real_T xk, real_T t, const real_T *gst,
                      const real_T *w, real_T mu, real_T i2, real_T Numthreads, const real_T *b2max,
                      real_T rstart, emxArray_real_T *omegaMean);

#endif
