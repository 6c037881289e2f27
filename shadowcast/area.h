/* The arithmetic of the projected-area estimate: the sampling box of one
 * projection, the hit test of random points against the atoms' discs, and the
 * blocked mean of the per-orientation estimates. Plain pointers and counts; no
 * host call, no allocation, safe on every thread at once. */
#ifndef SHADOWCAST_AREA_H
#define SHADOWCAST_AREA_H

#include "blockedsum.h"
#include "rtwtypes.h"

/* Smallest rectangle holding every disc of the projection: over the n atoms
 * whose coordinate is not NaN, lo = min((c - radgas) - rad) and
 * hi = max((c + radgas) + rad), for x in box[0], box[1] and y in box[2], box[3].
 * A NaN radius or radgas makes its bounds NaN; with no usable atom they are NaN.
 * For equal radii the bounds equal those built from the extreme centres alone. */
void shadowcast_sampleBox(const real_T *fxx, const real_T *fyy, const real_T *rad,
                          real_T radgas, int32_T n, real_T box[4]);

/* Marks in inOut (zeroed by the caller) the points (px, py) that lie inside a
 * disc (ax, ay, totRad) and returns their number. Per point the atoms are tried
 * in order; a point hits atom k when it is strictly inside the disc's bounding
 * square and its distance is at most totRad(k). The break byte is read after
 * every atom (or pair of atoms) a point misses and after every point; when it
 * is set the scan stops and -1 is returned. */
int32_T shadowcast_countHits(const real_T *px, const real_T *py, int32_T np, const real_T *ax,
                             const real_T *ay, const real_T *totRad, int32_T na, int8_T *inOut,
                             const volatile uint8_T *breakFlag);

/* Doubles of scratch shadowcast_countHitsBinned needs for na atoms; 0 when the
 * plain scan serves (small ions). Depends on na alone, so a thread sizes it
 * once for all its orientations. */
int32_T shadowcast_binScratchLength(int32_T na);

/* totRad(k) = rad(k) + radgas for the n atoms, and returns a bound on the
 * enlarged radius of every atom that can be hit in any orientation: the
 * largest finite totRad above 0 of the atoms with finite coordinates x, y, z
 * (0 when there is none). */
real_T shadowcast_enlargeRadii(const real_T *rad, real_T radgas, const real_T *x,
                               const real_T *y, const real_T *z, int32_T n, real_T *totRad);

/* The atoms of one projection sorted into square cells over the box, filled
 * by shadowcast_binAtoms; the arrays point into the caller's scratch. */
typedef struct shadowcast_Grid {
  real_T origin[2]; /* lower corner of the box, x and y */
  real_T last[2];   /* cells - 1 per axis, as doubles */
  real_T inv;       /* 1 / side of a cell */
  int32_T cols;
  int32_T rows;
  real_T *sx; /* the atoms that can be hit, cell by cell, rows of cells in order */
  real_T *sy;
  real_T *st;       /* their enlarged radii */
  int32_T *start;   /* atoms of cell c: start[c] .. start[c + 1] - 1 */
} shadowcast_Grid;

/* Sorts the atoms (ax, ay, totRad) into cells over the box (lo x, hi x, lo y,
 * hi y) a little larger than reach, in scratch of
 * shadowcast_binScratchLength(na) doubles. False when they cannot be binned
 * (small ion, null scratch, a box or reach that is not finite, or an atom
 * that reach does not bound): the plain scan is then the way. */
boolean_T shadowcast_binAtoms(shadowcast_Grid *grid, real_T *scratch, const real_T *ax,
                              const real_T *ay, const real_T *totRad, int32_T na,
                              const real_T box[4], real_T reach);

/* shadowcast_countHits on the atoms of the grid: the same marks and count,
 * each point tried only against the atoms of its own and the neighbouring
 * cells. The break byte is read after every run of cells a point misses and
 * after every point. */
int32_T shadowcast_countHitsInGrid(const shadowcast_Grid *grid, const real_T *px,
                                   const real_T *py, int32_T np, int8_T *inOut,
                                   const volatile uint8_T *breakFlag);

/* The hit test of one projection: the grid when the atoms can be binned and
 * there are points enough to pay for it, else the plain scan; the same
 * answer either way. */
int32_T shadowcast_countHitsBinned(const real_T *px, const real_T *py, int32_T np,
                                   const real_T *ax, const real_T *ay, const real_T *totRad,
                                   int32_T na, const real_T box[4], real_T reach,
                                   real_T *scratch, int8_T *inOut,
                                   const volatile uint8_T *breakFlag);

/* Mean of n values by the blocked column sum of module support; NaN for
 * n = 0. */
real_T mean(const real_T *x, int32_T n);

#endif
