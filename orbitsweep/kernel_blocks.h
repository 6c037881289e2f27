/* The per-step passes over the atoms of the orbitsweep integrators that only
 * orbitsweep has, in blocks: the Lennard-Jones pass and the three-site molecule's
 * end sites (the site field pass is support's, site_passes.h). A packed first
 * pass computes the element-wise terms of a block of atoms (offsets, squares,
 * the division, square roots, powers, products) into small buffers, then the
 * ordered sums run over the buffers in index order. Packed division, square
 * root, multiplication and addition round exactly as their scalar forms, and
 * every sum keeps its left-to-right order, so the values are those of the plain
 * loops. Included once per instruction set by the kernel_blocks_*.cpp files,
 * which compile it for their vector width; called on every thread at once:
 * arithmetic only. */
#ifndef ORBITSWEEP_KERNEL_BLOCKS_H
#define ORBITSWEEP_KERNEL_BLOCKS_H

#include <math.h>

#include "kernel_passes.h"
#include "packed_lanes.h"

/* Everything here has internal linkage: each instruction-set file gets its own
 * copy, and the copies never merge at link time. */
namespace {

const real_T kMoleculeEndSite = ORBITSWEEP_END_SITE;
const real_T kMoleculeTwelfth = ORBITSWEEP_TWELFTH;

/* c6 / r^8 - c12 / r^14 times the offset, for the atoms [b + k0, b + nb) of an
 * n x 3 column-major table, seen from p, in whole vectors of P; products into tx,
 * ty, tz. Returns where it stopped. */
template <class P>
inline int32_T ljLanes(int32_T k0, const real_T *X, int32_T n, int32_T b, int32_T nb,
                       const real_T p[3], const real_T *c6, const real_T *c12, real_T *tx,
                       real_T *ty, real_T *tz, PackedNearest<P> &near)
{
  typedef typename P::V V;
  const V px = P::set1(p[0]), py = P::set1(p[1]), pz = P::set1(p[2]);
  const V one = P::set1(1.0);
  int32_T k = k0;
  for (; k + P::W <= nb; k += P::W) {
    const int32_T i = b + k;
    const PackedOffsets<P> r = offsetsAt<P>(X, n, i, px, py, pz);
    const V rx = r.rx, ry = r.ry, rz = r.rz, rho = r.rho;
    near.keep(rho);
    storeScaled<P>(tx, ty, tz, k, rx, ry, rz, ljFactorLanes<P>(P::div(one, rho), c6, c12, i));
  }
  return k;
}

/* The block [b, b + nb): whole vectors, then the atoms after them one by one,
 * whose nearest distance joins *mTail and *seenTail. */
template <class P>
inline void ljBlock(const real_T *X, int32_T n, int32_T b, int32_T nb, const real_T p[3],
                    const real_T *c6, const real_T *c12, real_T *tx, real_T *ty, real_T *tz,
                    PackedNearest<P> &near, real_T *mTail, bool *seenTail)
{
  const int32_T k = ljLanes<P>(0, X, n, b, nb, p, c6, c12, tx, ty, tz, near);
  PackedNearest<Scalar> tail;
  ljLanes<Scalar>(k, X, n, b, nb, p, c6, c12, tx, ty, tz, tail);
  tail.merge(mTail, seenTail);
}

/* Lennard-Jones acceleration over n centres at X (n x 3) and the smallest
 * squared distance: the sums in index order from 0.0. */
template <class P>
void ljSums(const real_T *X, int32_T n, const real_T p[3], const real_T *c6, const real_T *c12,
            real_T LJ[3], real_T *m)
{
  alignas(64) real_T tx[kBlock], ty[kBlock], tz[kBlock];
  PackedNearest<P> near;
  real_T mTail = INFINITY;
  bool seen = false;
  real_T Lx = 0.0, Ly = 0.0, Lz = 0.0;
  for (int32_T b = 0; b < n; b += kBlock) {
    const int32_T nb = n - b < kBlock ? n - b : kBlock;
    ljBlock<P>(X, n, b, nb, p, c6, c12, tx, ty, tz, near, &mTail, &seen);
    for (int32_T k = 0; k < nb; k++) {
      Lx = Lx + tx[k];
      Ly = Ly + ty[k];
      Lz = Lz + tz[k];
    }
  }
  near.merge(&mTail, &seen);
  LJ[0] = Lx;
  LJ[1] = Ly;
  LJ[2] = Lz;
  *m = seen ? mTail : NAN;
}

/* Atoms per block of the three-site pass: its 45 buffers stay in L1. */
const int32_T kMoleculeBlock = 32;

/* The element-wise terms of one end site, for one orientation's block: the
 * offset's component along the orientation axis is taken from the end-site
 * position; the two others equal the centre's (the end site differs from the
 * centre only along that axis). */
struct EndSiteBuffers {
  real_T fx[kMoleculeBlock], fy[kMoleculeBlock], fz[kMoleculeBlock]; /* r (c6 - b) u y */
  real_T gx[kMoleculeBlock], gy[kMoleculeBlock], gz[kMoleculeBlock]; /* r sq t */
  real_T ulj[kMoleculeBlock];                                         /* (lje - b / 12) u */
  real_T z[kMoleculeBlock];                                           /* 1 / r */
};

template <class P>
inline int32_T endSiteLanes(int32_T k0, const real_T *X, int32_T n, int32_T b, int32_T nb,
                            const SitePass &o, int axis, real_T pAxis, const real_T *c6,
                            const real_T *c12, const real_T *lje, const real_T *sq,
                            EndSiteBuffers &e)
{
  typedef typename P::V V;
  const V pa = P::set1(pAxis);
  const V one = P::set1(1.0);
  const V twelfth = P::set1(kMoleculeTwelfth);
  const real_T *Xa = X + (size_t)axis * n;
  int32_T k = k0;
  for (; k + P::W <= nb; k += P::W) {
    const int32_T i = b + k;
    V ra = P::sub(P::load(Xa + i), pa);
    V rx = axis == 0 ? ra : P::load(o.rx + i);
    V ry = axis == 1 ? ra : P::load(o.ry + i);
    V rz = axis == 2 ? ra : P::load(o.rz + i);
    V y = P::div(one, P::add(P::add(P::mul(rx, rx), P::mul(ry, ry)), P::mul(rz, rz)));
    V z = P::sqrt(y);
    V t = P::mul(z, y);
    V u = P::mul(t, t);
    V bb = P::mul(u, P::load(c12 + i));
    V l = P::mul(P::mul(P::sub(P::load(c6 + i), bb), u), y);
    storeScaled<P>(e.fx, e.fy, e.fz, k, rx, ry, rz, l);
    P::store(e.ulj + k, P::mul(P::sub(P::load(lje + i), P::mul(bb, twelfth)), u));
    P::store(e.z + k, z);
    V g = P::mul(P::load(sq + i), t);
    storeScaled<P>(e.gx, e.gy, e.gz, k, rx, ry, rz, g);
  }
  return k;
}

template <class P>
inline void endSiteBlock(const real_T *X, int32_T n, int32_T b, int32_T nb, const SitePass &o,
                         int axis, real_T pAxis, const real_T *c6, const real_T *c12,
                         const real_T *lje, const real_T *sq, EndSiteBuffers &e)
{
  const int32_T k = endSiteLanes<P>(0, X, n, b, nb, o, axis, pAxis, c6, c12, lje, sq, e);
  endSiteLanes<Scalar>(k, X, n, b, nb, o, axis, pAxis, c6, c12, lje, sq, e);
}

/* The end-site sums of the three orientations in one walk over the atoms, block
 * by block; every sum keeps its own accumulator in index order. */
template <class P>
void moleculeSums(const real_T *X, int32_T n, const real_T p[3], const SitePass *o,
                  const real_T *c6, const real_T *c12, const real_T *lje, const real_T *sq,
                  const real_T *sqRow, orbitsweep_MoleculeSums *out)
{
  alignas(64) EndSiteBuffers plus, minus;
  real_T F[3][2][3] = {}, G[3][2][3] = {}, U[3][2] = {}, Uq[3] = {};
  for (int32_T b = 0; b < n; b += kMoleculeBlock) {
    const int32_T nb = n - b < kMoleculeBlock ? n - b : kMoleculeBlock;
    const real_T *zc = o->z + b;
    const real_T *row = sqRow + b;
    for (int a = 0; a < 3; a++) {
      endSiteBlock<P>(X, n, b, nb, *o, a, p[a] + kMoleculeEndSite, c6, c12, lje, sq, plus);
      endSiteBlock<P>(X, n, b, nb, *o, a, p[a] - kMoleculeEndSite, c6, c12, lje, sq, minus);
      real_T Fp0 = F[a][0][0], Fp1 = F[a][0][1], Fp2 = F[a][0][2];
      real_T Fm0 = F[a][1][0], Fm1 = F[a][1][1], Fm2 = F[a][1][2];
      real_T Gp0 = G[a][0][0], Gp1 = G[a][0][1], Gp2 = G[a][0][2];
      real_T Gm0 = G[a][1][0], Gm1 = G[a][1][1], Gm2 = G[a][1][2];
      real_T Up = U[a][0], Um = U[a][1], Q = Uq[a];
      for (int32_T k = 0; k < nb; k++) {
        Fp0 = Fp0 + plus.fx[k];
        Fp1 = Fp1 + plus.fy[k];
        Fp2 = Fp2 + plus.fz[k];
        Fm0 = Fm0 + minus.fx[k];
        Fm1 = Fm1 + minus.fy[k];
        Fm2 = Fm2 + minus.fz[k];
        Up = Up + plus.ulj[k];
        Um = Um + minus.ulj[k];
        Q = Q + ((zc[k] * 2.0 - plus.z[k]) - minus.z[k]) * row[k];
        Gp0 = Gp0 + plus.gx[k];
        Gp1 = Gp1 + plus.gy[k];
        Gp2 = Gp2 + plus.gz[k];
        Gm0 = Gm0 + minus.gx[k];
        Gm1 = Gm1 + minus.gy[k];
        Gm2 = Gm2 + minus.gz[k];
      }
      F[a][0][0] = Fp0, F[a][0][1] = Fp1, F[a][0][2] = Fp2;
      F[a][1][0] = Fm0, F[a][1][1] = Fm1, F[a][1][2] = Fm2;
      G[a][0][0] = Gp0, G[a][0][1] = Gp1, G[a][0][2] = Gp2;
      G[a][1][0] = Gm0, G[a][1][1] = Gm1, G[a][1][2] = Gm2;
      U[a][0] = Up, U[a][1] = Um, Uq[a] = Q;
    }
  }
  for (int a = 0; a < 3; a++) {
    for (int j = 0; j < 3; j++) {
      out->Fp[a][j] = F[a][0][j];
      out->Fm[a][j] = F[a][1][j];
      out->Gp[a][j] = G[a][0][j];
      out->Gm[a][j] = G[a][1][j];
    }
    out->ULJp[a] = U[a][0];
    out->ULJm[a] = U[a][1];
    out->Uq[a] = Uq[a];
  }
}

} // namespace

#endif

/* The table of one instruction set's passes. */
#define ORBITSWEEP_BLOCK_PASSES(P) {&ljSums<P>, &support_fieldSums##P, &moleculeSums<P>}
