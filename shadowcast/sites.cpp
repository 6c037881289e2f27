/* The site records of shadowcast_mex, in one table so that every checked
 * operation of the module can be read off in one place. Constant data only: read
 * by every thread, written by none. Paths point at the file that holds the code. */
#include "sites.h"

#include <string>

#include "raise.h"

#ifndef SHADOWCAST_SRC_DIR
#define SHADOWCAST_SRC_DIR "shadowcast"
#endif

#define DRIVER_PATH SHADOWCAST_SRC_DIR "/driver.cpp"
#define AREA_PATH SHADOWCAST_SRC_DIR "/area.cpp"
#define STREAMS_PATH SHADOWCAST_SRC_DIR "/streams.cpp"
#define QUAT_PATH SHADOWCAST_SRC_DIR "/quaternion.cpp"
#define API_PATH SHADOWCAST_SRC_DIR "/shadowcast_api.cpp"

/* fields: first, last, line, column, array, function, path, kind */
const emlrtBCInfo emlrtBCI = {-1, -1, 31, 30, "rad", "shadowcast", DRIVER_PATH, 0};

/* fields: line, column, function, path, kind (1 integer, 4 non-negative) */
const emlrtDCInfo emlrtDCI = {10, 12, "shadowcast", DRIVER_PATH, 4};
const emlrtDCInfo b_emlrtDCI = {10, 12, "shadowcast", DRIVER_PATH, 1};
const emlrtDCInfo c_emlrtDCI = {17, 17, "shadowcast", DRIVER_PATH, 4};
const emlrtDCInfo d_emlrtDCI = {17, 17, "shadowcast", DRIVER_PATH, 1};
const emlrtDCInfo e_emlrtDCI = {44, 5, "shadowcast", DRIVER_PATH, 4};
const emlrtDCInfo f_emlrtDCI = {44, 5, "shadowcast", DRIVER_PATH, 1};
const emlrtDCInfo g_emlrtDCI = {100, 34, "rand", STREAMS_PATH, 4};
const emlrtDCInfo h_emlrtDCI = {13, 30, "eml_rand_mt19937ar_stateful", STREAMS_PATH, 4};

/* fields: line, column, function, path */
const emlrtRTEInfo emlrtRTEI = {1, 1, "_coder_shadowcast_api", API_PATH};
const emlrtRTEInfo b_emlrtRTEI = {18, 7, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo c_emlrtRTEI = {23, 11, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo d_emlrtRTEI = {49, 11, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo e_emlrtRTEI = {50, 15, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo f_emlrtRTEI = {275, 27, "check_non_axis_size", DRIVER_PATH};
const emlrtRTEInfo g_emlrtRTEI = {130, 27, "unaryMinOrMax", AREA_PATH};
const emlrtRTEInfo h_emlrtRTEI = {88, 9, "check_forloop_overflow_error", AREA_PATH};
const emlrtRTEInfo i_emlrtRTEI = {13, 9, "sqrt", QUAT_PATH};
const emlrtRTEInfo j_emlrtRTEI = {158, 17, "genrandu", STREAMS_PATH};
const emlrtRTEInfo k_emlrtRTEI = {1, 1, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo l_emlrtRTEI = {5, 1, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo m_emlrtRTEI = {12, 1, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo n_emlrtRTEI = {10, 1, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo o_emlrtRTEI = {17, 1, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo p_emlrtRTEI = {26, 5, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo q_emlrtRTEI = {46, 5, "shadowcast", DRIVER_PATH};
const emlrtRTEInfo r_emlrtRTEI = {44, 5, "shadowcast", DRIVER_PATH};

/* fields: dimensions (-1 sub-assignment), line, column, function, path */
const emlrtECInfo emlrtECI = {-1, 20, 5, "shadowcast", DRIVER_PATH};

/* fields: line, function, path */
const emlrtRSInfo emlrtRSI = {7, "shadowcast", DRIVER_PATH};
const emlrtRSInfo b_emlrtRSI = {19, "shadowcast", DRIVER_PATH};
const emlrtRSInfo c_emlrtRSI = {21, "shadowcast", DRIVER_PATH};
const emlrtRSInfo d_emlrtRSI = {46, "shadowcast", DRIVER_PATH};
const emlrtRSInfo e_emlrtRSI = {47, "shadowcast", DRIVER_PATH};
const emlrtRSInfo f_emlrtRSI = {68, "shadowcast", DRIVER_PATH};

/* fields: line, column, function, path */
const emlrtMCInfo emlrtMCI = {34, 9, "rng", STREAMS_PATH};

void shadowcast_raise(const emlrtStack *sp, const emlrtRTEInfo *site, const char *id,
                      const char *text)
{
  if (site != nullptr) {
    support_raisef(sp, id, "%s (in %s, line %d, column %d).", text, site->fName,
                   (int)site->lineNo, (int)site->colNo);
  }
  support_raisef(sp, id, "%s.", text);
}
