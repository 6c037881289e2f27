/* The cycles of spintrace: a new random orientation of the ion per cycle, the
 * random trajectories of every energy point run by the parallel trajectory loop,
 * the transport cross sections and the quadrature into the collision-integral
 * sums, and their mean over the cycles. Called by spintrace() on the host's
 * calling thread after the searches; all random draws happen here, on that
 * thread; the loop body makes no host call of its own and draws nothing. */
#include "arrays.h"
#include "convert.h"
#include "emx.h"
#include "engine.h"
#include "loopframe.h"
#include "mathutil.h"
#include "nonfinite.h"
#include "quaternion.h"
#include "stream.h"
#include "sums.h"

namespace {

const real_T kPi = 3.141592653589793;
const real_T kTwoPi = 6.283185307179586;

const int32_T kLargestTabulated = 170;

/* Mean over the cycles of every collision-integral sum on and above the
 * diagonal, by the blocked column sums; below the diagonal stays 0. */
void meanOverCycles(const emxArray_real_T *Omega, const spintrace_Counts &c,
                    emxArray_real_T *omegaMean)
{
  /* itn = 0 leaves 0/0. */
  for (int32_T l = 1; l <= c.rr; l++) {
    for (int32_T s = l; s <= c.rr; s++) {
      const real_T S =
          c.itn == 0 ? 0.0
                     : spintrace_columnSum(&Omega->data[c.itn * ((l - 1) + c.rr * (s - 1))], c.itn);
      omegaMean->data[(l - 1) + c.rr * (s - 1)] = S / static_cast<real_T>(c.itn);
    }
  }
}

} // namespace

void spintrace_cycles(emlrtCTX ctx, const spintrace_Model &m, const spintrace_Counts &c,
                      const emxArray_real_T *fx, const emxArray_real_T *fy,
                      const emxArray_real_T *fz, real_T imp, real_T xk, real_T t,
                      const real_T *gst_data, const real_T *w_data, real_T mu, real_T i2,
                      real_T Numthreads, const real_T *b2max, real_T rstart,
                      emxArray_real_T *omegaMean)
{
  const int32_T N = support_emxNumel(fx);
  /* Zeroed integrals, the coordinate matrix, the reseed: everything random
   * from here on follows from i2 alone. */
  emxArray_real_T *Omega = NULL;
  spintrace_emxInit_real_T(&Omega, 3);
  Omega->size[0] = c.itn;
  Omega->size[1] = c.rr;
  Omega->size[2] = c.rr;
  spintrace_emxEnsureCapacity_real_T(Omega, 0);
  const int32_T omegaCount = c.itn * c.rr * c.rr;
  for (int32_T k = 0; k < omegaCount; k++) {
    Omega->data[k] = 0.0;
  }
  omegaMean->size[0] = c.rr;
  omegaMean->size[1] = c.rr;
  spintrace_emxEnsureCapacity_real_T(omegaMean, 0);
  for (int32_T k = 0; k < c.rr * c.rr; k++) {
    omegaMean->data[k] = 0.0;
  }
  emxArray_real_T *Q = NULL;
  spintrace_emxInit_real_T(&Q, 2);
  Q->size[0] = c.inp;
  Q->size[1] = c.rr;
  spintrace_emxEnsureCapacity_real_T(Q, 0);

  emxArray_real_T *X = NULL;
  emxArray_real_T *Y = NULL;
  spintrace_emxInit_real_T(&X, 2);
  spintrace_emxInit_real_T(&Y, 2);
  X->size[0] = 3;
  X->size[1] = N;
  spintrace_emxEnsureCapacity_real_T(X, 0);
  for (int32_T k = 0; k < N; k++) {
    X->data[3 * k] = fx->data[k];
    X->data[3 * k + 1] = fy->data[k];
    X->data[3 * k + 2] = fz->data[k];
  }
  emxArray_real_T *rows = NULL; /* the rotated rows x, y, z one after another */
  spintrace_emxInit_real_T(&rows, 1);
  rows->size[0] = 3 * N;
  spintrace_emxEnsureCapacity_real_T(rows, 0);

  emxArray_real_T *B = NULL, *A = NULL, *sinPhi = NULL, *P = NULL, *Pr = NULL, *Vr = NULL;
  emxArray_real_T *qa = NULL, *qb = NULL, *qc = NULL, *qd = NULL, *ang = NULL;
  spintrace_emxInit_real_T(&B, 1);
  spintrace_emxInit_real_T(&A, 1);
  spintrace_emxInit_real_T(&sinPhi, 1);
  spintrace_emxInit_real_T(&P, 2);
  spintrace_emxInit_real_T(&Pr, 2);
  spintrace_emxInit_real_T(&Vr, 2);
  spintrace_emxInit_real_T(&qa, 1);
  spintrace_emxInit_real_T(&qb, 1);
  spintrace_emxInit_real_T(&qc, 1);
  spintrace_emxInit_real_T(&qd, 1);
  spintrace_emxInit_real_T(&ang, 1);
  sinPhi->size[0] = c.imp;
  spintrace_emxEnsureCapacity_real_T(sinPhi, 0);
  P->size[0] = c.imp;
  P->size[1] = 3;
  spintrace_emxEnsureCapacity_real_T(P, 0);
  ang->size[0] = c.imp;
  spintrace_emxEnsureCapacity_real_T(ang, 0);

  spintrace_reseed(i2);

  support_ForkSpec loop = support_forkSpec(support_truncToInt32(Numthreads));
  loop.ifClause = loop.requested > 0;
  /* Trajectories differ widely in length; handing them out one by one keeps the
   * threads busy, and each writes only its own angle, so the result is the same. */
  loop.dynamicSchedule = true;

  /* The cycles. */
  for (int32_T cyc = 0; cyc < c.itn; cyc++) {
    /* The trajectory loop stops on a break request by itself; a cycle with few
     * or no trajectories is stopped here. */
    spintrace_pollBreak(ctx);
    for (int32_T k = 0; k < c.inp * c.rr; k++) {
      Q->data[k] = 0.0;
    }
    /* A new random orientation of the ion, on top of the previous ones. */
    real_T th[3];
    for (real_T &a : th) {
      a = (genrandu() * 2.0) * kPi;
    }
    const real_T c1 = muDoubleScalarCos(th[0]), s1 = muDoubleScalarSin(th[0]);
    const real_T c2 = muDoubleScalarCos(th[1]), s2 = muDoubleScalarSin(th[1]);
    const real_T c3 = muDoubleScalarCos(th[2]), s3 = muDoubleScalarSin(th[2]);
    real_T R[9]; /* column-major */
    R[0] = c2 * c1;
    R[1] = c2 * s1;
    R[2] = -s2;
    R[3] = (s2 * s3) * c1 - c3 * s1;
    R[4] = (s2 * s3) * s1 + c3 * c1;
    R[5] = c2 * s3;
    R[6] = (c3 * s2) * c1 + s1 * s3;
    R[7] = (c3 * s2) * s1 - c1 * s3;
    R[8] = c3 * c2;
    mtimes(R, X, Y);
    emxArray_real_T *turned = Y;
    Y = X;
    X = turned;
    real_T *rx = rows->data;
    real_T *ry = rows->data + N;
    real_T *rz = rows->data + 2 * N;
    for (int32_T k = 0; k < N; k++) {
      rx[k] = X->data[3 * k];
      ry[k] = X->data[3 * k + 1];
      rz[k] = X->data[3 * k + 2];
    }
    spintrace_Model turnedModel = m;
    turnedModel.fx = rx;
    turnedModel.fy = ry;
    turnedModel.fz = rz;

    for (int32_T ig = 1; ig <= c.inp; ig++) {
      spintrace_pollBreak(ctx);
      const real_T g = gst_data[ig - 1];
      const real_T v = muDoubleScalarSqrt((((xk * 2.0) * t) * g) / mu);
      b_rand(imp, B);
      b_rand(imp, A);
      /* A quarter turn of azimuths. */
      for (int32_T k = 0; k < c.imp; k++) {
        A->data[k] = (kPi * A->data[k]) / 2.0;
      }
      randrot(ctx, imp, qa, qb, qc, qd);
      /* Uniform in b^2 up to b2max. */
      for (int32_T k = 0; k < c.imp; k++) {
        B->data[k] = muDoubleScalarSqrt(B->data[k] * b2max[ig - 1]);
      }
      for (int32_T k = 0; k < c.imp; k++) {
        sinPhi->data[k] = muDoubleScalarSin(A->data[k]);
        A->data[k] = muDoubleScalarCos(A->data[k]);
      }
      for (int32_T k = 0; k < c.imp; k++) {
        P->data[k] = A->data[k] * B->data[k];
        P->data[k + c.imp] = rstart;
        P->data[k + 2 * c.imp] = sinPhi->data[k] * B->data[k];
      }
      quaternionBase_rotatepoint(ctx, qa, qb, qc, qd, P, Pr);
      const real_T f[3] = {0.0, -v, 0.0};
      b_quaternionBase_rotatepoint(ctx, qa, qb, qc, qd, f, Vr);

      const real_T *start = Pr->data;
      const real_T *vel = Vr->data;
      real_T *angles = ang->data;
      const int32_T n = c.imp;
      support_forkLoop(ctx, 0, n, loop, [&turnedModel, start, vel, angles, n, v](emlrtCTX tctx) {
        return [&turnedModel, start, vel, angles, n, v, tctx](int32_T k) {
          angles[k] = turnedModel.angle(tctx, v, vel[k], vel[k + n], vel[k + 2 * n], start[k],
                                        start[k + n], start[k + 2 * n]);
        };
      });

      /* Transport cross sections of orders 1 .. rr; the divisor is 1 for odd l and
       * l / (l + 1) for even l. imp divides as given, not truncated. */
      const real_T b2 = b2max[ig - 1];
      for (int32_T k = 0; k < c.imp; k++) {
        const real_T cosAng = muDoubleScalarCos(angles[k]);
        for (int32_T l = 1; l <= c.rr; l++) {
          const real_T dl = static_cast<real_T>(l);
          real_T *q = &Q->data[(ig - 1) + c.inp * (l - 1)];
          *q = *q +
               (((((kTwoPi / (1.0 - (((muDoubleScalarPower(-1.0, dl) + 1.0) / 2.0) / (dl + 1.0)))) *
                   (1.0 - muDoubleScalarPower(cosAng, dl))) *
                  b2) /
                 imp) /
                2.0);
        }
      }
      /* Quadrature over the energies into the collision-integral sums. */
      for (int32_T l = 1; l <= c.rr; l++) {
        const real_T ql = Q->data[(ig - 1) + c.inp * (l - 1)];
        for (int32_T s = l; s <= c.rr; s++) {
          const real_T F = s + 1 <= kLargestTabulated ? spintrace_factorial(s + 1) : mex_rtInf;
          real_T *o = &Omega->data[cyc + c.itn * ((l - 1) + c.rr * (s - 1))];
          *o =
              *o + ((muDoubleScalarPower(g, static_cast<real_T>(s + 1)) * ql) * w_data[ig - 1]) / F;
        }
      }
    }
  }

  meanOverCycles(Omega, c, omegaMean);

  spintrace_emxFree_real_T(&ang);
  spintrace_emxFree_real_T(&qd);
  spintrace_emxFree_real_T(&qc);
  spintrace_emxFree_real_T(&qb);
  spintrace_emxFree_real_T(&qa);
  spintrace_emxFree_real_T(&Vr);
  spintrace_emxFree_real_T(&Pr);
  spintrace_emxFree_real_T(&P);
  spintrace_emxFree_real_T(&sinPhi);
  spintrace_emxFree_real_T(&A);
  spintrace_emxFree_real_T(&B);
  spintrace_emxFree_real_T(&rows);
  spintrace_emxFree_real_T(&Y);
  spintrace_emxFree_real_T(&X);
  spintrace_emxFree_real_T(&Q);
  spintrace_emxFree_real_T(&Omega);
}
