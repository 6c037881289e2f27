/* The collision-integral engine of spintrace: start distance, largest impact
 * parameter per energy, progress line, cycles of random orientations with the
 * parallel trajectory loop, quadrature into the collision integrals and their
 * mean over cycles. Called by spintrace_api on the host's calling thread only;
 * the trajectory loop is the only parallel part and draws no random numbers. */
#ifndef SPINTRACE_SPINTRACE_H
#define SPINTRACE_SPINTRACE_H

#include "emlrt.h"
#include "emxtypes.h"

/* Fills omegaMean (rr x rr; element (l, s) for s >= l the mean over the cycles,
 * below the diagonal 0). Rows are 1 x N records borrowed from the host; gst and w
 * are plain blocks with their lengths. Inputs the engine would index by are
 * checked first: a bad one raises an error naming it before anything runs. */
void spintrace_entry(emlrtCTX ctx, real_T itn, real_T inp, real_T imp, real_T ihold, real_T cmin,
                     real_T xk, real_T t, const real_T *gst_data, int32_T gst_size, real_T mu,
                     const emxArray_real_T *fx, const emxArray_real_T *fy,
                     const emxArray_real_T *fz, const real_T *w_data, int32_T w_size, real_T sw1,
                     real_T ifail, real_T ifailc, const emxArray_real_T *azimuth,
                     const emxArray_real_T *elevation, real_T dipol, real_T inatom,
                     const emxArray_real_T *pcharge, const emxArray_real_T *eox4_ro6,
                     const emxArray_real_T *eox4_ro12, const emxArray_real_T *eox4_dro6,
                     const emxArray_real_T *eox4_dro12, const emxArray_real_T *rad,
                     real_T maxTimeStep, real_T minTimeStep, real_T timeStepCorrector,
                     real_T fWrite, real_T i2, real_T Numthreads, real_T qpol_calc,
                     const emxArray_real_T *const_k, real_T const1, real_T const12, real_T rr,
                     emxArray_real_T *omegaMean);

/* Empties the 20 stream slots of the file ids 3 to 22 (first call after loading).
 * Nothing in the module opens a stream, so every slot stays empty. */
void openFileTable_init(void);

/* Writes the progress line "Finding b_max - Done\n" where the file-id input
 * sends it: exactly 1 or 2 the host console; otherwise the rounded id 1 or 2 the
 * runtime's standard output or error stream (flushed), an opened slot of 3 .. 22
 * (none is ever opened); the input stream, NaN and every other id print nothing. */
void spintrace_printProgress(real_T fWrite);

/* Marshalling: checks and converts the 37 inputs, runs the engine and hands
 * omegaMean to the host in *output. */
void spintrace_api(const mxArray *const prhs[37], const mxArray **output);

#endif
