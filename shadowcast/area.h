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

/* Mean of n values by the blocked column sum of module support; NaN for
 * n = 0. */
real_T mean(const real_T *x, int32_T n);

#endif
