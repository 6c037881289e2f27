/* The many-charge kernel: ions with more than ten charge sites, atoms at rest,
 * the field and the induced-dipole force summed over all sites as row-times-
 * matrix products, and a contact that is not a re-emission reflected specularly
 * at the thermal speed. Called by the loop bodies on every thread at once:
 * arithmetic only in the caller's scratch block, no host call, no allocation.
 * The products are written out in the summation order of the reference dgemm
 * (each element from 0.0, terms in index order), so no BLAS is entered from the
 * parallel region and the results do not depend on the library. The sums run in
 * support's packed block passes (site_passes.h), which give the same values; the
 * element-by-element loops below remain the definition, and take over for a
 * column of ones that is not exactly one and for any evaluation with a NaN. */
#include "site_passes.h"
#include "trajectory.h"

using namespace orbitdrift_detail;

namespace {

/* The pass the kernel takes: the widest the processor has, chosen while the
 * module loads; NULL for the element-by-element loops. Tests and benchmarks
 * change it through orbitdrift_setSiteLanes, only while no trajectory runs. */
support_FieldSums gSitePasses = support_fieldSumsOfWidth(0);

inline bool anyNaN3(const real_T v[3]) { return v[0] != v[0] || v[1] != v[1] || v[2] != v[2]; }

struct ManyChargeField {
  const orbitdrift_KernelInputs *in;
  real_T h;  /* Force_const / 2 */
  real_T *Dx, *Dy, *Dz, *iota, *c; /* per site: s - x, 1 / |s - x|^2, q / |s - x|^3 */
  /* The block passes, when every entry of the column of ones is exactly 1.0 (the
   * product of the position with it is then the position itself, which the
   * passes take); NULL for the element-by-element loops. */
  support_FieldSums passes;

  /* Offsets, weights and the field row F = c . (S - 1 x); returns the weight sum. */
  real_T plainSums(const real_T x[3], real_T F[3])
  {
    const int32_T m = in->nSites;
    const real_T *S = in->siteXYZ;
    const real_T *ones = in->onesSites;
    F[0] = 0.0;
    F[1] = 0.0;
    F[2] = 0.0;
    real_T W = 0.0;
    for (int32_T i = 0; i < m; i++) {
      real_T dx = S[i] - x[0] * ones[i];
      real_T dy = S[i + m] - x[1] * ones[i];
      real_T dz = S[i + 2 * m] - x[2] * ones[i];
      real_T io = 1.0 / ((dy * dy + dx * dx) + dz * dz);
      real_T ci = (muDoubleScalarSqrt(io) * io) * in->siteQ[i];
      Dx[i] = dx;
      Dy[i] = dy;
      Dz[i] = dz;
      iota[i] = io;
      c[i] = ci;
      F[0] += dx * ci;
      F[1] += dy * ci;
      F[2] += dz * ci;
      W = (i == 0) ? ci : W + ci;
    }
    return W;
  }

  /* G = U . Delta with U_i = ((c_i iota_i) (F . Delta_i)) 3, over the offsets and
   * weights plainSums left. */
  void plainGradient(const real_T F[3], real_T G[3])
  {
    const int32_T m = in->nSites;
    G[0] = 0.0;
    G[1] = 0.0;
    G[2] = 0.0;
    for (int32_T i = 0; i < m; i++) {
      real_T P = ((0.0 + F[0] * Dx[i]) + F[1] * Dy[i]) + F[2] * Dz[i];
      real_T U = ((c[i] * iota[i]) * P) * 3.0;
      G[0] += Dx[i] * U;
      G[1] += Dy[i] * U;
      G[2] += Dz[i] * U;
    }
  }

  /* F, W and, when G is not NULL, G through the block passes; false when the
   * passes are not taken or a result is NaN. The passes add the squares in
   * another order and leave out the 0.0 that starts each P; for values that are
   * not NaN neither changes a bit (addition commutes exactly, and a P of -0.0
   * instead of +0.0 adds a zero to a sum that starts at +0.0). Which NaN an
   * operation passes on does depend on the order of its operands, so an
   * evaluation with a NaN anywhere in its sums runs the loops above again, and
   * its NaN bits are theirs. */
  bool packedSums(const real_T x[3], real_T F[3], real_T *W, real_T G[3])
  {
    if (passes == nullptr) {
      return false;
    }
    const support_SitePass o = {Dx, Dy, Dz, iota, c, nullptr};
    real_T nearest;
    passes(in->siteXYZ, in->nSites, x, in->siteQ, nullptr, nullptr, &o, F, W, G, nullptr,
           &nearest);
    return !(anyNaN3(F) || *W != *W || (G != nullptr && anyNaN3(G)));
  }

  void field(const real_T x[3], real_T F[3])
  {
    real_T W;
    if (!packedSums(x, F, &W, nullptr)) {
      (void)plainSums(x, F);
    }
  }

  void accel(const real_T x[3], real_T a[3])
  {
    real_T F[3], W, G[3];
    if (!packedSums(x, F, &W, G)) {
      W = plainSums(x, F);
      plainGradient(F, G);
    }
    for (int k = 0; k < 3; k++) {
      a[k] = (G[k] - F[k] * W) * h;
    }
  }

  /* Near a strongly charged site the step shrinks by 2 / q^2, measured from the
   * start of the step. Entries that name no site are passed over. */
  real_T cut(real_T dtNew, const real_T r[3], const real_T rp[3])
  {
    (void)rp;
    const int32_T m = in->nSites;
    for (int32_T i = 0; i < in->nHighQ; i++) {
      int32_T k = listedSite(in, i);
      if (k < 0) {
        continue;
      }
      real_T D[3] = {in->siteXYZ[k] - r[0], in->siteXYZ[k + m] - r[1],
                     in->siteXYZ[k + 2 * m] - r[2]};
      if (sweep_nearSite(rho2Of(D))) {
        dtNew = (dtNew / (in->siteQ[k] * in->siteQ[k])) * 2.0;
      }
    }
    return dtNew;
  }

  void frames(real_T) {}

  /* Specular reflection off the resting atom at the thermal speed raised by the
   * field energy at the contact point. */
  void scatter(int32_T, const real_T u[3], const real_T n[3], const real_T Yf[3], real_T L,
               real_T wr[3], real_T *sr)
  {
    real_T F[3];
    field(Yf, F);
    const real_T Lv = L * in->v_c_t;
    *sr = muDoubleScalarSqrt(sq3(F) * ((in->Force_const * 2.0) / 4.0) + Lv * Lv);
    real_T g = (u[1] * n[1] + u[0] * n[0]) + u[2] * n[2];
    real_T w[3];
    for (int k = 0; k < 3; k++) {
      w[k] = u[k] - (g * n[k]) * 2.0;
    }
    real_T iw = 1.0 / muDoubleScalarSqrt(sq3(w));
    for (int k = 0; k < 3; k++) {
      wr[k] = w[k] * iw;
    }
  }

  bool capture(const real_T *, const real_T *, real_T, real_T) { return false; }
  void deflect(const real_T *, real_T, real_T, real_T *) {}
};

bool manyChargeInputsFit(const orbitdrift_KernelInputs *in,
                         const orbitdrift_KernelScratch *scratch)
{
  return commonInputsFit(in, scratch) && in->onesSites != nullptr &&
         scratch->sites != nullptr &&
         scratch->sitesLength >= orbitdrift_siteScratchLength(in->nSites);
}

ManyChargeField makeManyChargeField(const orbitdrift_KernelInputs *in,
                                    const orbitdrift_KernelScratch *scratch)
{
  ManyChargeField f;
  f.in = in;
  f.h = in->Force_const / 2.0;
  const size_t m = (size_t)in->nSites;
  f.Dx = scratch->sites;
  f.Dy = f.Dx + m;
  f.Dz = f.Dy + m;
  f.iota = f.Dz + m;
  f.c = f.iota + m;
  f.passes = support_onesAreOne(in->onesSites, in->nSites) ? gSitePasses : nullptr;
  return f;
}

} // namespace

extern "C" {

size_t orbitdrift_siteScratchLength(int32_T nSites)
{
  return (size_t)5 * (size_t)(nSites > 1 ? nSites : 1);
}

void mompolsimpGUIFree20parfor(const orbitdrift_KernelInputs *in, orbitdrift_Shot *shot,
                               uint32_T state[SUPPORT_MT_WORDS],
                               const orbitdrift_KernelScratch *scratch, real_T result[3],
                               orbitdrift_TrajectoryOutcome *outcome)
{
  if (!manyChargeInputsFit(in, scratch)) {
    refuse(result, outcome);
    return;
  }
  ManyChargeField f = makeManyChargeField(in, scratch);
  runTrajectory(f, in, shot, state, scratch->contact, result, outcome);
}

void orbitdrift_manyChargeAcceleration(const orbitdrift_KernelInputs *in, const real_T p[3],
                                       const orbitdrift_KernelScratch *scratch, real_T a[3],
                                       real_T field[3])
{
  if (in == nullptr || scratch == nullptr || scratch->sites == nullptr ||
      scratch->sitesLength < orbitdrift_siteScratchLength(in->nSites)) {
    for (int k = 0; k < 3; k++) {
      a[k] = NAN;
      field[k] = NAN;
    }
    return;
  }
  ManyChargeField f = makeManyChargeField(in, scratch);
  f.accel(p, a);
  f.field(p, field);
}

boolean_T orbitdrift_setSiteLanes(int32_T lanes)
{
  if (lanes == 1) {
    gSitePasses = nullptr;
    return true;
  }
  support_FieldSums passes = support_fieldSumsOfWidth(lanes);
  if (passes == nullptr) {
    return false;
  }
  gSitePasses = passes;
  return true;
}

} // extern "C"
