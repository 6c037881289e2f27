/* The static site records of shadowcast_mex: one read-only record per checked
 * operation, handed to the host with the check so that an error names its site,
 * and the raising of the module's own explicit errors. Shared by all threads;
 * nothing here is ever written. */
#ifndef SHADOWCAST_SITES_H
#define SHADOWCAST_SITES_H

#include "emlrt.h"
#include "emlrt_checks.h"

/* Index bounds. */
extern const emlrtBCInfo emlrtBCI;   /* rad, lower x edge of the box */

/* Values: kind 4 non-negative, kind 1 integer. */
extern const emlrtDCInfo emlrtDCI;   /* nRot, length of PA (non-negative) */
extern const emlrtDCInfo b_emlrtDCI; /* nRot, length of PA (integer) */
extern const emlrtDCInfo c_emlrtDCI; /* inatom, length of a projected row (non-negative) */
extern const emlrtDCInfo d_emlrtDCI; /* inatom (integer) */
extern const emlrtDCInfo e_emlrtDCI; /* randPoints, length of inOut (non-negative) */
extern const emlrtDCInfo f_emlrtDCI; /* randPoints (integer) */
extern const emlrtDCInfo g_emlrtDCI; /* uniforms drawn by the host generator */
extern const emlrtDCInfo h_emlrtDCI; /* uniforms drawn by a thread's stream */

/* Explicit errors, loop ranges, array creation and growth. */
extern const emlrtRTEInfo emlrtRTEI;   /* marshalling layer: input records */
extern const emlrtRTEInfo b_emlrtRTEI; /* serial loop over orientations */
extern const emlrtRTEInfo c_emlrtRTEI; /* parallel loop over orientations */
extern const emlrtRTEInfo d_emlrtRTEI; /* loop over the points of an orientation */
extern const emlrtRTEInfo e_emlrtRTEI; /* loop over the atoms, for one point */
extern const emlrtRTEInfo f_emlrtRTEI; /* coordinate rows side by side */
extern const emlrtRTEInfo g_emlrtRTEI; /* extremes of an empty projected row */
extern const emlrtRTEInfo h_emlrtRTEI; /* int32 scan loop ending at intmax */
extern const emlrtRTEInfo i_emlrtRTEI; /* square root of a negative squared norm */
extern const emlrtRTEInfo j_emlrtRTEI; /* invalid twister state */
extern const emlrtRTEInfo k_emlrtRTEI; /* counts beyond the int32 range */
extern const emlrtRTEInfo l_emlrtRTEI; /* x, y, z scaled coordinates */
extern const emlrtRTEInfo m_emlrtRTEI; /* totRad */
extern const emlrtRTEInfo n_emlrtRTEI; /* PA */
extern const emlrtRTEInfo o_emlrtRTEI; /* the drawn orientations */
extern const emlrtRTEInfo p_emlrtRTEI; /* fxx, fyy */
extern const emlrtRTEInfo q_emlrtRTEI; /* randxLoc, randyLoc */
extern const emlrtRTEInfo r_emlrtRTEI; /* inOut */

/* Size checks. */
extern const emlrtECInfo emlrtECI; /* rotated block against its row of orientations */

/* Call sites recorded on the stack record. */
extern const emlrtRSInfo emlrtRSI;   /* rng */
extern const emlrtRSInfo b_emlrtRSI; /* randrot */
extern const emlrtRSInfo c_emlrtRSI; /* quaternionBase_rotatepoint */
extern const emlrtRSInfo d_emlrtRSI; /* rand, x points */
extern const emlrtRSInfo e_emlrtRSI; /* rand, y points */
extern const emlrtRSInfo f_emlrtRSI; /* mean */

/* The call into the host interpreter. */
extern const emlrtMCInfo emlrtMCI; /* "rng" */

/* Raises the module's explicit error `id` with `text`, followed by the site of
 * `site` (function, line, column). Does not return. */
[[noreturn]] void shadowcast_raise(const emlrtStack *sp, const emlrtRTEInfo *site, const char *id,
                                   const char *text);

#endif
