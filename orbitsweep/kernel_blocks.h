/* The per-step passes over the atoms of the orbitsweep integrators, in blocks:
 * a packed first pass computes the element-wise terms of a block of atoms
 * (offsets, squares, the division, square roots, powers, products) into small
 * buffers, then the ordered sums run over the buffers in index order. Packed
 * division, square root, multiplication and addition round exactly as their
 * scalar forms, and every sum keeps its left-to-right order, so the values are
 * those of the plain loops. Included once per instruction set by the
 * kernel_blocks_*.cpp files, which compile it for their vector width; called on
 * every thread at once: arithmetic only. */
#ifndef ORBITSWEEP_KERNEL_BLOCKS_H
#define ORBITSWEEP_KERNEL_BLOCKS_H

#include <math.h>

#include "kernel_passes.h"

/* Everything here has internal linkage: each instruction-set file gets its own
 * copy, and the copies never merge at link time. */
namespace {

/* Atoms per block: the block's buffers (a few kilobytes) stay in L1. */
const int32_T kBlock = 64;

const real_T kMoleculeEndSite = ORBITSWEEP_END_SITE;
const real_T kMoleculeTwelfth = ORBITSWEEP_TWELFTH;

/* Smallest squared distance, NaN entries skipped, kept per lane: a lane takes a
 * new value only when it is smaller (a NaN never is) and notes whether it saw a
 * number at all. The minimum of a set does not depend on the order it is taken
 * in, so the lanes merge into the value the plain scan gives. */
template <class P> struct PackedNearest {
  typename P::V m = P::set1(INFINITY);
  typename P::V seen = P::zero();
  inline void keep(typename P::V rho)
  {
    m = P::minLess(rho, m);
    seen = P::orMask(seen, P::ordered(rho, rho));
  }
  inline void merge(real_T *mOut, bool *seenOut) const
  {
    real_T lanes[P::W], flags[P::W];
    P::store(lanes, m);
    P::store(flags, seen);
    for (int l = 0; l < P::W; l++) {
      *mOut = lanes[l] < *mOut ? lanes[l] : *mOut;
      *seenOut = *seenOut || P::laneSet(flags[l]);
    }
  }
};

/* One lane: the passes' element-by-element form for the atoms a block leaves
 * after its last whole vector, the same operations on plain doubles. Its masks
 * are 1.0 and 0.0. */
struct Scalar {
  typedef real_T V;
  static const int W = 1;
  static inline V set1(real_T x) { return x; }
  static inline V zero() { return 0.0; }
  static inline V load(const real_T *p) { return *p; }
  static inline void store(real_T *p, V v) { *p = v; }
  static inline V add(V a, V b) { return a + b; }
  static inline V sub(V a, V b) { return a - b; }
  static inline V mul(V a, V b) { return a * b; }
  static inline V div(V a, V b) { return a / b; }
  static inline V sqrt(V a) { return ::sqrt(a); }
  static inline V minLess(V a, V b) { return a < b ? a : b; }
  static inline V ordered(V a, V b) { return a == a && b == b ? 1.0 : 0.0; }
  static inline V orMask(V a, V b) { return a != 0.0 || b != 0.0 ? 1.0 : 0.0; }
  static inline bool laneSet(real_T flag) { return flag != 0.0; }
};

/* Offsets r = X_i - p of centre i of an n x 3 column-major table and their squared
 * length ((rx rx + ry ry) + rz rz). */
template <class P> struct PackedOffsets {
  typename P::V rx, ry, rz, rho;
};

template <class P>
inline PackedOffsets<P> offsetsAt(const real_T *X, int32_T n, int32_T i, typename P::V px,
                                  typename P::V py, typename P::V pz)
{
  PackedOffsets<P> o;
  o.rx = P::sub(P::load(X + i), px);
  o.ry = P::sub(P::load(X + n + i), py);
  o.rz = P::sub(P::load(X + 2 * n + i), pz);
  o.rho = P::add(P::add(P::mul(o.rx, o.rx), P::mul(o.ry, o.ry)), P::mul(o.rz, o.rz));
  return o;
}

/* The Lennard-Jones factor of orbitsweep_ljFactor, lane by lane, for x = 1 / r^2
 * and the coefficients of atoms i ... */
template <class P>
inline typename P::V ljFactorLanes(typename P::V x, const real_T *c6, const real_T *c12,
                                   int32_T i)
{
  typename P::V x6 = P::mul(P::mul(x, x), x);
  return P::mul(P::mul(P::sub(P::load(c6 + i), P::mul(x6, P::load(c12 + i))), x6), x);
}

/* (rx s, ry s, rz s) into the buffers at k. */
template <class P>
inline void storeScaled(real_T *bx, real_T *by, real_T *bz, int32_T k, typename P::V rx,
                        typename P::V ry, typename P::V rz, typename P::V s)
{
  P::store(bx + k, P::mul(rx, s));
  P::store(by + k, P::mul(ry, s));
  P::store(bz + k, P::mul(rz, s));
}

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

/* The field pass over n charge sites X with charges q, seen from p (the sums of
 * the induced-dipole term; with c6 given also the Lennard-Jones sum over the same
 * offsets). Stores per site the offsets, y = 1/rho, w = (y sqrt(y)) q and, when z
 * is given, sqrt(y); sums E = sum w r, S = sum w (from the first term), LJ, and
 * the smallest rho. */
template <class P>
inline int32_T fieldLanes(int32_T k0, const real_T *X, int32_T n, int32_T b, int32_T nb,
                          const real_T p[3], const real_T *q, const real_T *c6,
                          const real_T *c12, const SitePass &o, real_T *ex, real_T *ey,
                          real_T *ez, real_T *tx, real_T *ty, real_T *tz, PackedNearest<P> &near)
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
    V y = P::div(one, rho);
    V z = P::sqrt(y);
    V w = P::mul(P::mul(y, z), P::load(q + i));
    P::store(o.rx + i, rx);
    P::store(o.ry + i, ry);
    P::store(o.rz + i, rz);
    P::store(o.y + i, y);
    P::store(o.w + i, w);
    if (o.z != nullptr) {
      P::store(o.z + i, z);
    }
    storeScaled<P>(ex, ey, ez, k, rx, ry, rz, w);
    if (c6 != nullptr) {
      storeScaled<P>(tx, ty, tz, k, rx, ry, rz, ljFactorLanes<P>(y, c6, c12, i));
    }
  }
  return k;
}

template <class P>
inline void fieldBlock(const real_T *X, int32_T n, int32_T b, int32_T nb, const real_T p[3],
                       const real_T *q, const real_T *c6, const real_T *c12, const SitePass &o,
                       real_T *ex, real_T *ey, real_T *ez, real_T *tx, real_T *ty, real_T *tz,
                       PackedNearest<P> &near, real_T *mTail, bool *seenTail)
{
  const int32_T k = fieldLanes<P>(0, X, n, b, nb, p, q, c6, c12, o, ex, ey, ez, tx, ty, tz, near);
  PackedNearest<Scalar> tail;
  fieldLanes<Scalar>(k, X, n, b, nb, p, q, c6, c12, o, ex, ey, ez, tx, ty, tz, tail);
  tail.merge(mTail, seenTail);
}

/* g_k r_k with g_k = ((w_k y_k) (r_k . E)) 3 for the sites [b, b + nb). */
template <class P>
inline int32_T gradientLanes(int32_T k0, const SitePass &o, int32_T b, int32_T nb,
                             const real_T E[3], real_T *gx, real_T *gy, real_T *gz)
{
  typedef typename P::V V;
  const V Ex = P::set1(E[0]), Ey = P::set1(E[1]), Ez = P::set1(E[2]);
  const V three = P::set1(3.0);
  int32_T k = k0;
  for (; k + P::W <= nb; k += P::W) {
    const int32_T i = b + k;
    V rx = P::load(o.rx + i), ry = P::load(o.ry + i), rz = P::load(o.rz + i);
    V h = P::add(P::add(P::mul(rx, Ex), P::mul(ry, Ey)), P::mul(rz, Ez));
    V g = P::mul(P::mul(P::mul(P::load(o.w + i), P::load(o.y + i)), h), three);
    storeScaled<P>(gx, gy, gz, k, rx, ry, rz, g);
  }
  return k;
}

template <class P>
inline void gradientBlock(const SitePass &o, int32_T b, int32_T nb, const real_T E[3],
                          real_T *gx, real_T *gy, real_T *gz)
{
  const int32_T k = gradientLanes<P>(0, o, b, nb, E, gx, gy, gz);
  gradientLanes<Scalar>(k, o, b, nb, E, gx, gy, gz);
}

template <class P>
void fieldSums(const real_T *X, int32_T n, const real_T p[3], const real_T *q, const real_T *c6,
               const real_T *c12, const SitePass *o, real_T E[3], real_T *S, real_T T[3],
               real_T LJ[3], real_T *m)
{
  alignas(64) real_T bx[kBlock], by[kBlock], bz[kBlock], tx[kBlock], ty[kBlock], tz[kBlock];
  PackedNearest<P> near;
  real_T mTail = INFINITY;
  bool seen = false;
  real_T Ex = 0.0, Ey = 0.0, Ez = 0.0, Sw = 0.0;
  real_T Lx = 0.0, Ly = 0.0, Lz = 0.0;
  for (int32_T b = 0; b < n; b += kBlock) {
    const int32_T nb = n - b < kBlock ? n - b : kBlock;
    fieldBlock<P>(X, n, b, nb, p, q, c6, c12, *o, bx, by, bz, tx, ty, tz, near, &mTail, &seen);
    const real_T *w = o->w + b;
    int32_T k0 = 0;
    if (b == 0) {
      /* S starts at the first weight, not at 0.0 + w_1. */
      Ex = Ex + bx[0];
      Ey = Ey + by[0];
      Ez = Ez + bz[0];
      Sw = w[0];
      k0 = 1;
    }
    if (c6 != nullptr) {
      /* Seven independent chains in one loop: the additions of one atom overlap. */
      if (b == 0) {
        Lx = Lx + tx[0];
        Ly = Ly + ty[0];
        Lz = Lz + tz[0];
      }
      for (int32_T k = k0; k < nb; k++) {
        Ex = Ex + bx[k];
        Ey = Ey + by[k];
        Ez = Ez + bz[k];
        Sw = Sw + w[k];
        Lx = Lx + tx[k];
        Ly = Ly + ty[k];
        Lz = Lz + tz[k];
      }
    } else {
      for (int32_T k = k0; k < nb; k++) {
        Ex = Ex + bx[k];
        Ey = Ey + by[k];
        Ez = Ez + bz[k];
        Sw = Sw + w[k];
      }
    }
  }
  E[0] = Ex;
  E[1] = Ey;
  E[2] = Ez;
  *S = Sw;
  real_T Tx = 0.0, Ty = 0.0, Tz = 0.0;
  for (int32_T b = 0; b < n; b += kBlock) {
    const int32_T nb = n - b < kBlock ? n - b : kBlock;
    gradientBlock<P>(*o, b, nb, E, bx, by, bz);
    for (int32_T k = 0; k < nb; k++) {
      Tx = Tx + bx[k];
      Ty = Ty + by[k];
      Tz = Tz + bz[k];
    }
  }
  T[0] = Tx;
  T[1] = Ty;
  T[2] = Tz;
  if (c6 != nullptr) {
    LJ[0] = Lx;
    LJ[1] = Ly;
    LJ[2] = Lz;
  }
  near.merge(&mTail, &seen);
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
#define ORBITSWEEP_BLOCK_PASSES(P) {&ljSums<P>, &fieldSums<P>, &moleculeSums<P>}
