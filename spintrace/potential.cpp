/* Energy and gradient of the ion-gas interaction: Lennard-Jones sums, the induced
 * dipole in the field of the partial charges, and the rigid three-site gas molecule
 * in three Boltzmann-weighted axis orientations. Runs on every thread of the
 * trajectory loop at every step: plain arithmetic only, no allocation, no host
 * state. Every sum over atoms starts at 0 and adds the atoms in index order. */
#include "potential.h"

#include <immintrin.h>

#include "convert.h"
#include "mathutil.h"
#include "processor.h"

namespace {

/* End-site offsets of the three orientations: row j is h e_j. */
const real_T kOrient[3][3] = {{SPINTRACE_GAS_HALF_LENGTH, 0.0, 0.0},
                              {0.0, SPINTRACE_GAS_HALF_LENGTH, 0.0},
                              {0.0, 0.0, SPINTRACE_GAS_HALF_LENGTH}};

const real_T kEminSeed = 1e8; /* J: start of the orientation-energy minimum */

inline int32_T atomCount(real_T inatom) { return support_truncToInt32(inatom); }

/* Offset, squared distance and distance of a point from atom k. */
struct Offset {
  real_T x, y, z, rho, r;
};

inline Offset offsetOf(real_T px, real_T py, real_T pz, const real_T *fx, const real_T *fy,
                       const real_T *fz, int32_T k)
{
  Offset o;
  o.x = px - fx[k];
  o.y = py - fy[k];
  o.z = pz - fz[k];
  o.rho = (o.x * o.x + o.y * o.y) + o.z * o.z;
  o.r = muDoubleScalarSqrt(o.rho);
  return o;
}

/* Boltzmann weights of the three orientation energies at the fixed thermal energy,
 * relative to the smallest energy (seeded with 1e8 J; a NaN energy never becomes
 * the minimum, but its own weight and so the sum W turn NaN). */
inline void orientationWeights(const real_T e[3], real_T wOverW[3])
{
  real_T emin = kEminSeed;
  for (int32_T j = 0; j < 3; j++) {
    if (e[j] < emin) {
      emin = e[j];
    }
  }
  real_T w[3];
  for (int32_T j = 0; j < 3; j++) {
    w[j] = muDoubleScalarExp(-(e[j] - emin) / SPINTRACE_ORIENT_KT);
  }
  const real_T W = (w[0] + w[1]) + w[2];
  for (int32_T j = 0; j < 3; j++) {
    wOverW[j] = w[j] / W;
  }
}

real_T ljpotSingle(real_T x, real_T y, real_T z, const real_T *fx, const real_T *fy,
                   const real_T *fz, real_T dipol, int32_T n, const real_T *pcharge,
                   const real_T *ro6, const real_T *ro12)
{
  real_T L = 0.0;
  real_T ex = 0.0, ey = 0.0, ez = 0.0;
  for (int32_T k = 0; k < n; k++) {
    const Offset o = offsetOf(x, y, z, fx, fy, fz, k);
    const real_T r3 = o.r * o.rho;
    const real_T r6 = r3 * r3;
    const real_T r12 = r6 * r6;
    L += ro12[k] / r12 - ro6[k] / r6;
    const real_T q = pcharge[k];
    if (q != 0.0) { /* NaN != 0: a NaN charge is included */
      const real_T t = q / r3;
      ex += t * o.x;
      ey += t * o.y;
      ez += t * o.z;
    }
  }
  return L - ((ex * ex + ey * ey) + ez * ez) * dipol;
}

real_T ljpotThreeSite(real_T x, real_T y, real_T z, const real_T *fx, const real_T *fy,
                      const real_T *fz, real_T dipol, int32_T n, const real_T *pcharge,
                      const real_T *ro6, const real_T *ro12, const real_T *const_k)
{
  /* Centre: field (every atom, no test on the charge) and the centre charge energy. */
  real_T ex = 0.0, ey = 0.0, ez = 0.0, Q = 0.0;
  for (int32_T k = 0; k < n; k++) {
    const Offset o = offsetOf(x, y, z, fx, fy, fz, k);
    const real_T t = pcharge[k] / (o.r * o.rho);
    ex += t * o.x;
    ey += t * o.y;
    ez += t * o.z;
    Q += (const_k[k] * 2.0) / o.r;
  }
  const real_T U = ((ex * ex + ey * ey) + ez * ez) * -dipol;

  real_T e[3];
  for (int32_T j = 0; j < 3; j++) {
    const real_T pxp = x + kOrient[j][0], pyp = y + kOrient[j][1], pzp = z + kOrient[j][2];
    const real_T pxm = x - kOrient[j][0], pym = y - kOrient[j][1], pzm = z - kOrient[j][2];
    real_T Lp = 0.0, Lm = 0.0, D = 0.0;
    for (int32_T k = 0; k < n; k++) {
      const Offset op = offsetOf(pxp, pyp, pzp, fx, fy, fz, k);
      const Offset om = offsetOf(pxm, pym, pzm, fx, fy, fz, k);
      const real_T r3p = op.r * op.rho, r3m = om.r * om.rho;
      const real_T r6p = r3p * r3p, r6m = r3m * r3m;
      Lp += ro12[k] / (r6p * r6p) - ro6[k] / r6p;
      Lm += ro12[k] / (r6m * r6m) - ro6[k] / r6m;
      D += (1.0 / om.r + 1.0 / op.r) * const_k[k];
    }
    e[j] = ((Lm + Lp) + (Q - D)) + U;
  }
  real_T wOverW[3];
  orientationWeights(e, wOverW);
  return (wOverW[0] * e[0] + wOverW[1] * e[1]) + wOverW[2] * e[2];
}

/* The gradient, the one per step of every trajectory, runs packed: one copy of
 * its body per vector width, the widest the processor has chosen at load time.
 * All copies give the same bits (the same operations on each atom, the same
 * order of every sum); the AVX builds leave out FMA and contraction stays off. */
namespace lanes2 {
#define POTENTIAL_LANES 2
#include "potential.inc"
#undef POTENTIAL_LANES
} // namespace lanes2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace lanes4 {
#define POTENTIAL_LANES 4
#include "potential.inc"
#undef POTENTIAL_LANES
} // namespace lanes4
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace lanes8 {
#define POTENTIAL_LANES 8
#include "potential.inc"
#undef POTENTIAL_LANES
} // namespace lanes8
#pragma GCC pop_options

typedef void (*SingleGradient)(real_T, real_T, real_T, const real_T *, const real_T *,
                               const real_T *, real_T, int32_T, const real_T *, const real_T *,
                               const real_T *, real_T[3], real_T *);
typedef void (*ThreeSiteGradient)(real_T, real_T, real_T, const real_T *, const real_T *,
                                  const real_T *, real_T, int32_T, const real_T *,
                                  const real_T *, const real_T *, const real_T *, const real_T *,
                                  const real_T *, real_T, real_T, real_T[3], real_T *);
struct Gradients {
  int32_T lanes;
  SingleGradient single;
  ThreeSiteGradient threeSite;
};

const Gradients kGradients[] = {{2, lanes2::dljpotSingle, lanes2::dljpotThreeSite},
                                {4, lanes4::dljpotSingle, lanes4::dljpotThreeSite},
                                {8, lanes8::dljpotSingle, lanes8::dljpotThreeSite}};

const Gradients *widestGradients()
{
  const Gradients *g = &kGradients[0];
  for (const Gradients &c : kGradients) {
    if (support_processorHas(c.lanes)) {
      g = &c;
    }
  }
  return g;
}

const Gradients *gGradients = widestGradients();

} // namespace

real_T ljpot(real_T x, real_T y, real_T z, const real_T *fx, const real_T *fy,
             const real_T *fz, real_T dipol, real_T inatom, const real_T *pcharge,
             const real_T *eox4_ro6, const real_T *eox4_ro12, real_T qpol_calc,
             const real_T *const_k)
{
  const int32_T n = atomCount(inatom);
  if (qpol_calc == 0.0) {
    return ljpotSingle(x, y, z, fx, fy, fz, dipol, n, pcharge, eox4_ro6, eox4_ro12);
  }
  /* Every other value, NaN included, selects the molecule for the energy. */
  return ljpotThreeSite(x, y, z, fx, fy, fz, dipol, n, pcharge, eox4_ro6, eox4_ro12, const_k);
}

void dljpot(real_T x, real_T y, real_T z, const real_T *fx, const real_T *fy,
            const real_T *fz, real_T dipol, real_T inatom, const real_T *pcharge,
            const real_T *eox4_ro6, const real_T *eox4_ro12, const real_T *eox4_dro6,
            const real_T *eox4_dro12, real_T qpol_calc, const real_T *const_k,
            real_T const1, real_T const12, real_T grad[3], real_T *dmin)
{
  const int32_T n = atomCount(inatom);
  if (qpol_calc == 1.0) {
    gGradients->threeSite(x, y, z, fx, fy, fz, dipol, n, pcharge, eox4_ro6, eox4_ro12, eox4_dro6,
                    eox4_dro12, const_k, const1, const12, grad, dmin);
    return;
  }
  /* Only exactly 1 selects the molecule for the gradient: 2 or NaN give the
   * single-site gradient although ljpot then gives the molecule's energy. */
  gGradients->single(x, y, z, fx, fy, fz, dipol, n, pcharge, eox4_dro6, eox4_dro12, grad, dmin);
}

int32_T spintrace_potentialLanes(void) { return gGradients->lanes; }

bool spintrace_setPotentialLanes(int32_T lanes)
{
  for (const Gradients &c : kGradients) {
    if (c.lanes == lanes && support_processorHas(lanes)) {
      gGradients = &c;
      return true;
    }
  }
  return false;
}
