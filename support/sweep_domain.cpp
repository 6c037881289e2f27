/* Where the gas particles of one orientation enter: box bounds (with or without
 * the field-strength search), sphere, the choice between them, face counts and
 * normalisation, for both trajectory engines, and the set-up of an orientation's
 * regions. Called by the drivers on the calling thread; arithmetic in the
 * evaluation order the results depend on. */
#include "sweep_domain.h"

#include <stdio.h>
#include <string.h>

#include "arrays.h"
#include "convert.h"
#include "mathutil.h"
#include "numerics.h"
#include "raise.h"

static const real_T kPi = 3.141592653589793;

/* Smallest and largest of n values with stride 1, NaN entries skipped (NaN only
 * when every entry is NaN). `scale` multiplies every entry first. */
static void extremes(const real_T *x, int32_T n, real_T scale, real_T *lo, real_T *hi)
{
  real_T mn = NAN;
  real_T mx = NAN;
  for (int32_T i = 0; i < n; i++) {
    real_T v = x[i] * scale;
    mn = muDoubleScalarMin(mn, v);
    mx = muDoubleScalarMax(mx, v);
  }
  *lo = mn;
  *hi = mx;
}

real_T sweep_probeField(const real_T *siteXYZ, const real_T *siteQ, int32_T nSites,
                             const real_T p[3], real_T Kappa)
{
  real_T E[3] = {0.0, 0.0, 0.0};
  for (int32_T i = 0; i < nSites; i++) {
    real_T Dx = siteXYZ[i] - p[0];
    real_T Dy = siteXYZ[i + nSites] - p[1];
    real_T Dz = siteXYZ[i + 2 * nSites] - p[2];
    real_T r2 = (Dy * Dy + Dx * Dx) + Dz * Dz;
    real_T inv = 1.0 / r2;
    real_T w = (muDoubleScalarSqrt(inv) * inv) * siteQ[i];
    /* The row of weights times the m x 3 offsets, accumulated site by site. */
    E[0] += w * Dx;
    E[1] += w * Dy;
    E[2] += w * Dz;
  }
  return Kappa * ((E[1] * E[1] + E[0] * E[0]) + E[2] * E[2]);
}

void sweep_boxCounts(real_T Lx, real_T Ly, real_T Lz, real_T N_total, real_T rho_g,
                          real_T m_gas, real_T *Nx, real_T *Ny, real_T *Nz,
                          real_T *normalisation)
{
  real_T Ayz = Lz * Ly;
  real_T Axz = Lz * Lx;
  real_T Axy = Lx * Ly;
  /* Flux through a face pair weighted so that the x faces take A_yz / W and each
   * other pair 2A / (pi W): the counts need not add up to N_total. */
  real_T W = ((Axy * 2.0) + (Axz * 2.0)) / kPi + Ayz;
  *Nx = muDoubleScalarCeil((((Ayz * N_total) * 2.0) / 2.0) / W);
  *Ny = muDoubleScalarRound((((Axz * 2.0) * N_total) / kPi) / W);
  *Nz = muDoubleScalarRound((((Axy * 2.0) * N_total) / kPi) / W);
  *normalisation = (((*Nx / rho_g) * m_gas) / Ayz) / 1e-20;
}

/* First site (0-based) whose coordinate on `axis`, in ångström, equals `value`;
 * `keep` when none does (a column of NaN). */
static int32_T firstMatch(const real_T *siteXYZ, int32_T m, int32_T axis, real_T value,
                          int32_T keep)
{
  for (int32_T i = 0; i < m; i++) {
    if (siteXYZ[i + axis * m] * 1e10 == value) {
      return i;
    }
  }
  return keep;
}

/* Walks the six probes outward from their sites until the weighted squared field
 * drops to 0.005, or to 85 Å. P (6 x 3, column-major, ångström) is left at the
 * end points. */
static void fieldSearch(const sweep_DomainIon *ion, real_T Kappa, const real_T cbLo[3],
                        const real_T cbHi[3], int32_T extremeSites[6], real_T P[18])
{
  const int32_T m = ion->nSites;
  /* Found in the order smallest x, largest x, smallest y, largest y, smallest z,
   * largest z; stored by probe row (rows 0-2 smallest, 3-5 largest). */
  for (int32_T a = 0; a < 3; a++) {
    extremeSites[a] = firstMatch(ion->siteXYZ, m, a, cbLo[a], extremeSites[a]);
    extremeSites[a + 3] = firstMatch(ion->siteXYZ, m, a, cbHi[a], extremeSites[a + 3]);
  }
  real_T P0[18];
  for (int32_T k = 0; k < 6; k++) {
    int32_T s = extremeSites[k];
    for (int32_T j = 0; j < 3; j++) {
      P[k + 6 * j] = ion->siteXYZ[s + j * m] * 1e10;
      P0[k + 6 * j] = P[k + 6 * j];
    }
  }
  for (int32_T k = 0; k < 6; k++) {
    const int32_T a = k % 3;
    const boolean_T outward = k >= 3;
    real_T d = SWEEP_PROBE_FIRST;
    for (;;) {
      P[k + 6 * a] = outward ? P0[k + 6 * a] + d : P0[k + 6 * a] - d;
      real_T p[3] = {P[k] * 1e-10, P[k + 6] * 1e-10, P[k + 12] * 1e-10};
      real_T F = sweep_probeField(ion->siteXYZ, ion->siteQ, m, p, Kappa);
      if (F <= 0.005) {
        break;
      }
      /* A NaN field counts as too strong. */
      d = d + 1.0;
      if (d > SWEEP_PROBE_LAST) {
        break;
      }
    }
  }
}

void sweep_domain(const sweep_DomainIon *ion, const sweep_DomainInputs *in,
                  const sweep_DomainMargins *margins, int32_T extremeSites[6], sweep_Domain *out)
{
  const int32_T N = ion->N;
  const int32_T m = ion->nSites;

  real_T abLo[3], abHi[3], cbLo[3], cbHi[3];
  for (int32_T a = 0; a < 3; a++) {
    real_T lo, hi;
    extremes(ion->coords + a * N, N, 1.0, &lo, &hi);
    /* A zero margin leaves lo - r_max and hi + r_max exactly as they are. */
    abLo[a] = (lo - ion->rMax) - margins->atomBox;
    abHi[a] = (hi + ion->rMax) + margins->atomBox;
    extremes(ion->siteXYZ + a * m, m, 1e10, &cbLo[a], &cbHi[a]);
  }

  real_T lo[3], hi[3];
  out->searched = sweep_searchRuns(m, ion->siteQ);
  if (out->searched) {
    fieldSearch(ion, in->Kappa, cbLo, cbHi, extremeSites, out->probe);
    for (int32_T a = 0; a < 3; a++) {
      lo[a] = muDoubleScalarMin(abLo[a], out->probe[a + 6 * a]);
      hi[a] = muDoubleScalarMax(abHi[a], out->probe[(a + 3) + 6 * a]);
    }
  } else {
    for (int32_T i = 0; i < 18; i++) {
      out->probe[i] = 0.0;
    }
    for (int32_T a = 0; a < 3; a++) {
      if (in->boxdomain == 1.0) {
        lo[a] = muDoubleScalarMin(abLo[a] - 1.0, cbLo[a] - 1.0);
        hi[a] = muDoubleScalarMax(abHi[a] + 1.0, cbHi[a] + 1.0);
      } else {
        lo[a] = muDoubleScalarMin(abLo[a], cbLo[a] - in->boxdomain);
        hi[a] = muDoubleScalarMax(abHi[a], cbHi[a] + in->boxdomain);
      }
    }
  }
  out->xMin = lo[0];
  out->xMax = hi[0];
  out->yMin = lo[1];
  out->yMax = hi[1];
  out->zMin = lo[2];
  out->zMax = hi[2];
  out->Lx = hi[0] - lo[0];
  out->Ly = hi[1] - lo[1];
  out->Lz = hi[2] - lo[2];
  for (int32_T a = 0; a < 3; a++) {
    out->domainBounds[2 * a] = lo[a] * 1e-10;
    out->domainBounds[2 * a + 1] = hi[a] * 1e-10;
  }

  /* Sphere around the centroid of the current coordinates. */
  for (int32_T a = 0; a < 3; a++) {
    real_T s = 0.0;
    for (int32_T i = 0; i < N; i++) {
      s += ion->coords[i + a * N];
    }
    out->sphereCentre[a] = s / in->Number_atoms;
  }
  const int32_T nAtoms = support_truncToInt32(in->Number_atoms);
  real_T Ratoms = 0.0;
  for (int32_T i = 0; i < nAtoms && i < N; i++) {
    real_T r[3];
    for (int32_T a = 0; a < 3; a++) {
      r[a] = ion->coords[i + a * N] - out->sphereCentre[a];
    }
    real_T t = norm(r) + ion->radii[i];
    if (t > Ratoms) { /* a NaN term never wins */
      Ratoms = t;
    }
  }
  real_T pMax;
  if (out->searched) {
    real_T diff[18], mag[18];
    for (int32_T j = 0; j < 3; j++) {
      for (int32_T k = 0; k < 6; k++) {
        diff[k + 6 * j] = out->probe[k + 6 * j] - out->sphereCentre[j];
      }
    }
    d_abs(diff, mag);
    pMax = NAN;
    for (int32_T i = 0; i < 18; i++) {
      pMax = muDoubleScalarMax(pMax, mag[i]);
    }
  } else {
    pMax = in->boxdomain;
  }
  const real_T R = muDoubleScalarMax(Ratoms + margins->sphereRadius, pMax);
  out->sphereRadius = R;
  out->dt0 = (1e-10 / in->v_c) / 400.0;

  const real_T S = (R * R) * 12.566370614359172; /* 4 pi R^2 */
  /* The smaller volume wins; equality and NaN keep the box. */
  out->useSphere = out->Lx * (out->Lz * out->Ly) > (R * S) / 3.0;
  if (out->useSphere) {
    out->normalisation =
        ((((in->N_total * 2.6666666666666665) / in->rho_g) * in->m_gas) / S) / 1e-20;
    for (int32_T a = 0; a < 3; a++) {
      out->domainBounds[2 * a] = (out->sphereCentre[a] - R) * 1e-10;
      out->domainBounds[2 * a + 1] = (out->sphereCentre[a] + R) * 1e-10;
    }
    out->Nx = 0.0;
    out->Ny = 0.0;
    out->Nz = 0.0;
  } else {
    sweep_boxCounts(out->Lx, out->Ly, out->Lz, in->N_total, in->rho_g, in->m_gas,
                         &out->Nx, &out->Ny, &out->Nz, &out->normalisation);
  }
}

void sweep_regionGeometry(const sweep_Domain *dom, real_T N_total, sweep_RegionGeometry *geo)
{
  for (int32_T j = 0; j < 3; j++) {
    geo->sphereCentre[j] = dom->sphereCentre[j];
  }
  geo->sphereRadius = dom->sphereRadius;
  geo->N_total = N_total;
  geo->lo[0] = dom->xMin;
  geo->lo[1] = dom->yMin;
  geo->lo[2] = dom->zMin;
  geo->hi[0] = dom->xMax;
  geo->hi[1] = dom->yMax;
  geo->hi[2] = dom->zMax;
  geo->len[0] = dom->Lx;
  geo->len[1] = dom->Ly;
  geo->len[2] = dom->Lz;
}

real_T sweep_regionCounts(const sweep_Domain *dom, real_T N_total, int32_T counts[3])
{
  counts[0] = 0;
  counts[1] = 0;
  counts[2] = 0;
  if (dom->useSphere) {
    counts[0] = support_countOrZero(N_total);
  } else {
    counts[0] = support_countOrZero(dom->Nx);
    counts[1] = support_countOrZero(dom->Ny);
    counts[2] = support_countOrZero(dom->Nz);
  }
  return ((real_T)counts[0] + (real_T)counts[1]) + (real_T)counts[2];
}

int32_T sweep_regions(emlrtCTX ctx, const char *module, const sweep_Domain *dom,
                      real_T N_total, sweep_RegionGeometry *geo, int32_T counts[3],
                      emxArray_real_T *traj)
{
  sweep_regionGeometry(dom, N_total, geo);
  const real_T rows = sweep_regionCounts(dom, N_total, counts);
  if (rows > sweep_maxRows) {
    char id[96];
    snprintf(id, sizeof(id), "%s:badInput:N_total", module);
    support_raisef(ctx, id, "Input 'N_total' (%g) gives more trajectories than can be held.",
                   N_total);
  }
  const int32_T n = counts[0] + counts[1] + counts[2];
  support_emxResize_real_T(traj, n, 3);
  if (n > 0) {
    memset(traj->data, 0, sizeof(real_T) * 3 * (size_t)n);
  }
  return n;
}
