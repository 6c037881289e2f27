/* Ion set-up steps shared by the two trajectory engines: centring on the centroid,
 * the three rotation matrices of one orientation and their product applied to
 * point rows in place, the cyclic column shift of the axis mode, and the list of
 * strongly charged sites. Called by the drivers on the calling thread; no host
 * calls except the growth of the list record. */
#ifndef SWEEP_ION_H
#define SWEEP_ION_H

#include "emxtypes.h"

/* Rx, Ry and Rz of one turn, column-major (element (r, c) at r + 3c). */
typedef struct sweep_Turn {
  real_T Rx[9];
  real_T Ry[9];
  real_T Rz[9];
} sweep_Turn;

/* Rx = [1 0 0; 0 cos ax -sin ax; 0 sin ax cos ax], Ry = [cos ay 0 sin ay; 0 1 0;
 * -sin ay 0 cos ay], Rz = [cos az -sin az 0; sin az cos az 0; 0 0 1]. */
void sweep_turnMatrices(real_T ax, real_T ay, real_T az, sweep_Turn *t);

/* A random turn: three uniforms u1, u2, u3 drawn in that order from the calling
 * thread's serial stream, and the turn about x by 2 pi u2, about y by 2 pi u1
 * and about z by 2 pi u3. */
void sweep_randomTurn(sweep_Turn *t);

/* X <- ((X Rx) Ry) Rz for the n rows of the n x 3 column-major X, in place, one
 * row at a time. Every element of each product is summed over the inner index in
 * increasing order from zero, as the reference matrix product does, so the result
 * is that of three full products through a work array, without the work array. */
void sweep_turnRows(real_T *X, int32_T n, const sweep_Turn *t);

/* new (x, y, z) = old (y, z, x) for the n rows of X. */
void sweep_shiftColumns(real_T *X, int32_T n);

/* c = column sums of the n x 3 coords (top to bottom) divided by Number_atoms;
 * then c is subtracted from every row of coords. */
void sweep_centre(emxArray_real_T *coords, real_T Number_atoms, real_T c[3]);

/* X(i, j) <- X(i, j) - c(j) for the n rows of the n x 3 column-major X. */
void sweep_subtractRow(real_T *X, int32_T n, const real_T c[3]);

/* The 1-based numbers of the sites with |q| > 1.5, in site order, as doubles in
 * `list` (resized to the count; a two-dimensional record becomes count x 1, or
 * 0 x 0 when there is none). A NaN charge never qualifies. Returns the count. */
int32_T sweep_highChargeList(const real_T *siteQ, int32_T m, emxArray_real_T *list);

/* The charge sites of an ion whose charged atoms carry the charges: the atoms
 * of the n x 3 ångström rows X whose charge is not NaN, in row order, written as
 * rows of the m x 3 metre matrix siteXYZ (m = their count) with their charges in
 * siteQ and, when siteNumbers is given, their 1-based row numbers. */
void sweep_chargedAtomSites(const real_T *X, int32_T n, const real_T *charges, int32_T m,
                            real_T *siteXYZ, real_T *siteQ, real_T *siteNumbers);

#endif
