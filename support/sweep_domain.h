/* The injection domain of one orientation, shared by the two trajectory engines:
 * the atom box, the field-strength search that pushes the box out to where the
 * ion's field is weak, the sphere around the ion, the choice between them, the
 * face counts and the normalisation. The engines differ only in the two margins
 * they hand in. Called by the drivers on the calling thread once per orientation;
 * pure arithmetic on plain arrays, no host calls, no allocation. */
#ifndef SWEEP_DOMAIN_H
#define SWEEP_DOMAIN_H

#include "emlrt.h"
#include "emxtypes.h"
#include "rtwtypes.h"

/* What the regions of one orientation need to know about where particles enter.
 * Lengths in ångström unless the name says metres. */
typedef struct sweep_Domain {
  real_T domainBounds[6]; /* metres: x min, x max, y min, y max, z min, z max */
  real_T xMin, xMax, yMin, yMax, zMin, zMax; /* the box */
  real_T Lx, Ly, Lz;
  real_T sphereCentre[3];
  real_T sphereRadius;
  real_T dt0;          /* seconds */
  boolean_T useSphere; /* false: the three pairs of box faces */
  real_T Nx, Ny, Nz;   /* face-pair trajectory counts (whole numbers as doubles) */
  real_T normalisation;
  boolean_T searched;  /* the field-strength search ran */
  real_T probe[18];    /* 6 x 3 column-major end points of the search probes */
} sweep_Domain;

/* The ion of the orientation as the domain sees it. */
typedef struct sweep_DomainIon {
  const real_T *coords;  /* N x 3 column-major, ångström */
  int32_T N;             /* rows of coords */
  const real_T *radii;   /* N */
  real_T rMax;           /* largest radius, NaN entries skipped */
  const real_T *siteXYZ; /* nSites x 3 column-major, metres */
  const real_T *siteQ;   /* nSites, elementary charges */
  int32_T nSites;
} sweep_DomainIon;

typedef struct sweep_DomainInputs {
  real_T boxdomain;
  real_T Kappa;
  real_T Number_atoms;
  real_T N_total;
  real_T rho_g;
  real_T m_gas;
  real_T v_c;
} sweep_DomainInputs;

/* The two margins (ångström) by which the engines differ: added beyond r_max on
 * every side of the atom box, and to the atoms' reach in the sphere radius. */
typedef struct sweep_DomainMargins {
  real_T atomBox;
  real_T sphereRadius;
} sweep_DomainMargins;

/* Field-strength search radius limits, ångström beyond the start site. */
#define SWEEP_PROBE_FIRST 10.0
#define SWEEP_PROBE_LAST 85.0

/* Whether the field-strength search sizes the box: several charge sites, or one
 * of charge above 1 (siteQ[0] is read only then). The charges do not turn with
 * the ion, so the answer is the same in every orientation. */
static inline boolean_T sweep_searchRuns(int32_T nSites, const real_T *siteQ)
{
  return nSites > 1 || (nSites == 1 && siteQ[0] > 1.0);
}

/* Computes the domain of one orientation. `extremeSites` holds the 0-based numbers
 * of the six extreme charge sites (smallest x, y, z, largest x, y, z); they carry
 * over from one orientation to the next and are overwritten where a site matches.
 * The caller starts them at 0. */
void sweep_domain(const sweep_DomainIon *ion, const sweep_DomainInputs *in,
                  const sweep_DomainMargins *margins, int32_T extremeSites[6], sweep_Domain *out);

/* The field test of one probe point p (metres): Kappa * |E|^2 with E the Coulomb
 * field sum of the sites, q_i (S_i - p) / |S_i - p|^3. */
real_T sweep_probeField(const real_T *siteXYZ, const real_T *siteQ, int32_T nSites,
                             const real_T p[3], real_T Kappa);

/* Face-pair counts and the normalisation of the box, from its extents. */
void sweep_boxCounts(real_T Lx, real_T Ly, real_T Lz, real_T N_total, real_T rho_g,
                          real_T m_gas, real_T *Nx, real_T *Ny, real_T *Nz,
                          real_T *normalisation);

/* Where one region's particles enter (ångström), as the region bodies read it. */
typedef struct sweep_RegionGeometry {
  real_T sphereCentre[3]; /* sphere region */
  real_T sphereRadius;
  real_T N_total;
  real_T lo[3]; /* face regions: lower and upper bounds and extents of the box */
  real_T hi[3];
  real_T len[3];
} sweep_RegionGeometry;

/* The region geometry of an orientation's domain. */
void sweep_regionGeometry(const sweep_Domain *dom, real_T N_total, sweep_RegionGeometry *geo);

/* Trajectories of the orientation's regions: N_total for the sphere (one region),
 * else the x, y and z face-pair counts; each truncated, negative counts none.
 * Returns their sum as a double, for the caller's bound on the rows. */
real_T sweep_regionCounts(const sweep_Domain *dom, real_T N_total, int32_T counts[3]);

/* The most rows an n x 3 double matrix can have with an int32 element count. */
static const real_T sweep_maxRows = 715827882.0;

/* The regions of an orientation: their geometry and counts, and the stacked
 * n x 3 matrix of their trajectories, n the sum of the counts, zero-filled. A sum
 * beyond what an n x 3 double matrix can hold is refused with
 * "<module>:badInput:N_total". Returns n. */
int32_T sweep_regions(emlrtCTX ctx, const char *module, const sweep_Domain *dom,
                      real_T N_total, sweep_RegionGeometry *geo, int32_T counts[3],
                      emxArray_real_T *traj);

#endif
