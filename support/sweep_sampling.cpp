/* Trajectory starts on the sphere and on the box faces, shared by the two
 * trajectory engines: pure functions of the generator state handed in, safe on
 * any thread; no host call, no allocation. */
#include "sweep_sampling.h"

#include "mathutil.h"
#include "numerics.h"

static const real_T kPi = 3.141592653589793;
static const real_T kTwoPi = 6.283185307179586;
static const real_T kHalfPi = 1.5707963267948966;

real_T sweep_reducedSpeed(uint32_T state[SUPPORT_MT_WORDS])
{
  for (;;) {
    real_T L = 5.0 * genrandu(state);
    real_T t = 0.545 * genrandu(state);
    /* The density's peak, 4 exp(-2) = 0.5413, lies just below 0.545. */
    if (muDoubleScalarExp(0.0 - L * L) * muDoubleScalarPower(L, 4.0) >= t) {
      return L;
    }
  }
}

void sweep_sampleSphere(uint32_T state[SUPPORT_MT_WORDS], int32_T i, real_T N_total,
                             const real_T centre[3], real_T R, sweep_Start *s,
                             real_T *tries)
{
  real_T ct, st, cp, sp, ca, sa, cb, sb;
  real_T c = 0.0;
  for (;;) {
    real_T theta = kPi * genrandu(state);
    real_T phi = kTwoPi * genrandu(state);
    real_T alpha = kHalfPi * genrandu(state);
    real_T beta = kTwoPi * genrandu(state);
    ct = muDoubleScalarCos(theta);
    st = muDoubleScalarSin(theta);
    cp = muDoubleScalarCos(phi);
    sp = muDoubleScalarSin(phi);
    ca = muDoubleScalarCos(alpha);
    sa = muDoubleScalarSin(alpha);
    cb = muDoubleScalarCos(beta);
    sb = muDoubleScalarSin(beta);
    /* w . n for the outward normal n and the candidate direction w. */
    real_T d = (((cb * sa) * st) * cp + ca * ct) + ((sb * sa) * st) * sp;
    c = c + 1.0;
    if (c == SWEEP_SPHERE_TRIES) {
      break; /* the last candidate is taken as it is, even pointing outward */
    }
    if (d <= 0.0) {
      real_T u5 = genrandu(state);
      /* -1/pi^2: the cosine law of the inward flux over the hemisphere. */
      if (((((d * -0.10132118364233778) * ca) * sa) * st) >= 0.045 * u5) {
        break;
      }
    }
  }
  if (tries != NULL) {
    *tries = c;
  }
  s->L = sweep_reducedSpeed(state);
  real_T p[3];
  if (N_total / 2.0 >= (real_T)i + 1.0) {
    p[0] = ct;
    p[1] = cp * st;
    p[2] = sp * st;
    s->dir[0] = (ca + ct) - ct;
  } else {
    /* Second half mirrored in x, so the two halves cover both hemispheres. */
    p[0] = -ct;
    p[1] = cp * st;
    p[2] = sp * st;
    s->dir[0] = ((-ct) - ca) - (-ct);
  }
  /* Formed as (w + p) - p: the integrator receives these rounded values. */
  s->dir[1] = (cb * sa + cp * st) - cp * st;
  s->dir[2] = (sb * sa + sp * st) - sp * st;
  for (int32_T k = 0; k < 3; k++) {
    s->entry[k] = centre[k] + p[k] * R;
  }
}

void sweep_sampleFace(uint32_T state[SUPPORT_MT_WORDS], int32_T axis, const real_T lo[3],
                           const real_T hi[3], const real_T len[3], sweep_Start *s)
{
  if (axis == 0) {
    s->L = sweep_reducedSpeed(state);
    real_T c = nthroot(1.0 - 2.0 * genrandu(state));
    real_T sn = muDoubleScalarSqrt(1.0 - c * c);
    real_T psi = kTwoPi * genrandu(state);
    s->dir[0] = c;
    s->dir[1] = muDoubleScalarCos(psi) * sn;
    s->dir[2] = muDoubleScalarSin(psi) * sn;
    s->entry[0] = c >= 0.0 ? lo[0] : hi[0];
    real_T uy = genrandu(state);
    real_T uz = genrandu(state);
    s->entry[1] = uy * len[1] + lo[1];
    s->entry[2] = uz * len[2] + lo[2];
    return;
  }
  real_T sn = nthroot(genrandu(state));
  real_T c = muDoubleScalarSqrt(1.0 - sn * sn) * muDoubleScalarSign(2.0 * genrandu(state) - 1.0);
  real_T w = 2.0 * genrandu(state) - 1.0;
  real_T t = muDoubleScalarSqrt(1.0 - w * w) * muDoubleScalarSign(2.0 * genrandu(state) - 1.0);
  s->L = sweep_reducedSpeed(state);
  s->dir[0] = t * sn;
  if (axis == 1) {
    s->dir[1] = c;
    s->dir[2] = w * sn;
    s->entry[1] = c >= 0.0 ? lo[1] : hi[1];
    real_T ux = genrandu(state);
    real_T uz = genrandu(state);
    s->entry[0] = ux * len[0] + lo[0];
    s->entry[2] = uz * len[2] + lo[2];
  } else {
    s->dir[1] = w * sn;
    s->dir[2] = c;
    s->entry[2] = c >= 0.0 ? lo[2] : hi[2];
    real_T ux = genrandu(state);
    real_T uy = genrandu(state);
    s->entry[0] = ux * len[0] + lo[0];
    s->entry[1] = uy * len[1] + lo[1];
  }
}
