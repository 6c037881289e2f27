/* The block form of the site field pass (support_FieldSums), written once over
 * the lanes P of packed_lanes.h and included by one file per instruction set.
 * A packed first pass over a block of sites fills small buffers; the sums then
 * run over the buffers in site order, each in its own accumulator. Arithmetic
 * only; safe on every thread. */
#ifndef SUPPORT_SITE_BLOCKS_H
#define SUPPORT_SITE_BLOCKS_H

#include "packed_lanes.h"
#include "site_passes.h"

namespace {

/* The field pass over n charge sites X with charges q, seen from p (the sums of
 * the induced-dipole term; with c6 given also the Lennard-Jones sum over the same
 * offsets). Stores per site the offsets, y = 1/rho, w = (y sqrt(y)) q and, when z
 * is given, sqrt(y); sums E = sum w r, S = sum w (from the first term), LJ, and
 * the smallest rho. */
template <class P>
inline int32_T fieldLanes(int32_T k0, const real_T *X, int32_T n, int32_T b, int32_T nb,
                          const real_T p[3], const real_T *q, const real_T *c6,
                          const real_T *c12, const support_SitePass &o, real_T *ex, real_T *ey,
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

/* The block [b, b + nb): whole vectors, then the sites after them one by one,
 * whose nearest distance joins *mTail and *seenTail. */
template <class P>
inline void fieldBlock(const real_T *X, int32_T n, int32_T b, int32_T nb, const real_T p[3],
                       const real_T *q, const real_T *c6, const real_T *c12,
                       const support_SitePass &o, real_T *ex, real_T *ey, real_T *ez, real_T *tx,
                       real_T *ty, real_T *tz, PackedNearest<P> &near, real_T *mTail,
                       bool *seenTail)
{
  const int32_T k = fieldLanes<P>(0, X, n, b, nb, p, q, c6, c12, o, ex, ey, ez, tx, ty, tz, near);
  PackedNearest<Scalar> tail;
  fieldLanes<Scalar>(k, X, n, b, nb, p, q, c6, c12, o, ex, ey, ez, tx, ty, tz, tail);
  tail.merge(mTail, seenTail);
}

/* g_k r_k with g_k = ((w_k y_k) (r_k . E)) 3 for the sites [b, b + nb). */
template <class P>
inline int32_T gradientLanes(int32_T k0, const support_SitePass &o, int32_T b, int32_T nb,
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
inline void gradientBlock(const support_SitePass &o, int32_T b, int32_T nb, const real_T E[3],
                          real_T *gx, real_T *gy, real_T *gz)
{
  const int32_T k = gradientLanes<P>(0, o, b, nb, E, gx, gy, gz);
  gradientLanes<Scalar>(k, o, b, nb, E, gx, gy, gz);
}

template <class P>
void fieldSums(const real_T *X, int32_T n, const real_T p[3], const real_T *q, const real_T *c6,
               const real_T *c12, const support_SitePass *o, real_T E[3], real_T *S, real_T T[3],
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
      /* Seven independent chains in one loop: the additions of one site overlap. */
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
  if (T != nullptr) {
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
  }
  if (c6 != nullptr) {
    LJ[0] = Lx;
    LJ[1] = Ly;
    LJ[2] = Lz;
  }
  near.merge(&mTail, &seen);
  *m = seen ? mTail : NAN;
}

} // namespace

#endif
