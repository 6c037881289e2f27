/* The integrators' passes over the atoms, one table per instruction set: the
 * baseline (SSE2, two lanes) and, chosen at load time on a processor that has
 * them, AVX2 (four lanes) or AVX-512F (eight lanes), both without fused
 * multiply-add. All give the same bits; the wider ones are faster. Called by
 * the integrators on every thread at once: arithmetic only. */
#ifndef ORBITSWEEP_KERNEL_PASSES_H
#define ORBITSWEEP_KERNEL_PASSES_H

#include "rtwtypes.h"
#include "site_passes.h"

/* The three-site molecule: centre to end site (m), the double nearest 5.488e-11;
 * and the double nearest 1/12, applied as a factor in its energy. */
#define ORBITSWEEP_END_SITE 5.4879999999999996e-11
#define ORBITSWEEP_TWELFTH 0.08333333333333333

/* Per-site values the field pass leaves for the later passes of a step. */
typedef support_SitePass orbitsweep_SitePass;
typedef orbitsweep_SitePass SitePass;

/* The end-site sums of the three-site molecule for its three orientations a (x,
 * y, z), end sites p + h e_a (p) and p - h e_a (m): Lennard-Jones forces F, charge
 * forces G, Lennard-Jones energy terms ULJ, and the charge energy term Uq. */
typedef struct orbitsweep_MoleculeSums {
  real_T Fp[3][3], Fm[3][3], Gp[3][3], Gm[3][3];
  real_T ULJp[3], ULJm[3], Uq[3];
} orbitsweep_MoleculeSums;

typedef struct orbitsweep_BlockPasses {
  /* Lennard-Jones acceleration sum_j lambda_j r_j over n centres X (n x 3,
   * column-major), r_j = X_j - p, lambda_j = c6_j / r^8 - c12_j / r^14, summed in
   * index order from 0.0; m the smallest squared distance (NaN entries skipped,
   * NaN when none is a number). */
  void (*ljSums)(const real_T *X, int32_T n, const real_T p[3], const real_T *c6,
                 const real_T *c12, real_T LJ[3], real_T *m);
  /* The site field pass of support (site_passes.h) in the same width: E, S and T
   * of the induced-dipole term, with c6 given also the Lennard-Jones sum over the
   * same offsets; the per-site values go to o. */
  support_FieldSums fieldSums;
  /* The three-site molecule centred at p over n atoms X: for each orientation a and
   * end site s at p +- h e_a, with offsets r (the centre's o->rx ... except along
   * a), y = 1/rho, z = sqrt(y), t = z y, u = t t, b = u c12:
   * F = sum ((c6 - b) u y) r, ULJ = sum (lje - b / 12) u, G = sum (sq t) r and
   * Uq = sum ((zc 2 - z+) - z-) sqRow, zc the centre's o->z; index order. */
  void (*moleculeSums)(const real_T *X, int32_T n, const real_T p[3],
                       const orbitsweep_SitePass *o, const real_T *c6, const real_T *c12,
                       const real_T *lje, const real_T *sq, const real_T *sqRow,
                       orbitsweep_MoleculeSums *out);
} orbitsweep_BlockPasses;

extern const orbitsweep_BlockPasses orbitsweep_blocksSse2;
extern const orbitsweep_BlockPasses orbitsweep_blocksAvx2;   /* only where the processor has AVX2 */
extern const orbitsweep_BlockPasses orbitsweep_blocksAvx512; /* only where it has AVX-512F */

/* The table in use: the widest the processor has; NULL when
 * the plain loops are selected (tests compare them with the tables). */
const orbitsweep_BlockPasses *orbitsweep_blockPasses(void);

/* For tests and benchmarks: which passes the integrators use. Not to be changed
 * while trajectories run. */
typedef enum orbitsweep_BlockMode {
  ORBITSWEEP_BLOCKS_PLAIN = 0,    /* the element-by-element loops, no block passes */
  ORBITSWEEP_BLOCKS_BASELINE = 1, /* SSE2 */
  ORBITSWEEP_BLOCKS_AVX2 = 2,     /* AVX2 where the processor has it, else the baseline */
  ORBITSWEEP_BLOCKS_WIDEST = 3    /* the widest the processor has (the default) */
} orbitsweep_BlockMode;

/* Selects a mode; returns the table now in use (NULL for the plain loops). */
const orbitsweep_BlockPasses *orbitsweep_setBlockMode(orbitsweep_BlockMode mode);

#endif
