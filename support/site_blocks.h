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

/* A block's terms: the offsets times w (e) and times the Lennard-Jones factor (t). */
struct BlockTerms {
  alignas(64) real_T ex[kBlock], ey[kBlock], ez[kBlock], tx[kBlock], ty[kBlock], tz[kBlock];
};

struct FieldAcc {
  real_T Ex, Ey, Ez, Sw, Lx, Ly, Lz;
};

/* The sites [k0, k1) of a block into the running sums, site after site. */
template <bool kLJ>
inline void addFieldTerms(const BlockTerms &t, const real_T *w, int32_T k0, int32_T k1,
                          FieldAcc &a)
{
  for (int32_T k = k0; k < k1; k++) {
    a.Ex = a.Ex + t.ex[k];
    a.Ey = a.Ey + t.ey[k];
    a.Ez = a.Ez + t.ez[k];
    a.Sw = a.Sw + w[k];
    if (kLJ) {
      a.Lx = a.Lx + t.tx[k];
      a.Ly = a.Ly + t.ty[k];
      a.Lz = a.Lz + t.tz[k];
    }
  }
}

inline void addGradientTerms(const BlockTerms &t, int32_T k0, int32_T k1, real_T T[3])
{
  for (int32_T k = k0; k < k1; k++) {
    T[0] = T[0] + t.ex[k];
    T[1] = T[1] + t.ey[k];
    T[2] = T[2] + t.ez[k];
  }
}

/* Both passes are pipelined by blocks: while the additions of block b run (a
 * chain of one addition latency per site and sum), the packed terms of block b + 1
 * are formed a vector at a time into the other set of buffers. The two are
 * independent, so the processor overlaps them; the sums still take every term in
 * site order. */
template <class P, bool kLJ>
void pipedFieldSums(const real_T *X, int32_T n, const real_T p[3], const real_T *q,
                    const real_T *c6, const real_T *c12, const support_SitePass &o, real_T E[3],
                    real_T *S, real_T T[3], real_T LJ[3], real_T *m)
{
  BlockTerms buf[2];
  PackedNearest<P> near;
  real_T mTail = INFINITY;
  bool seen = false;
  /* S starts at -0.0, the exact identity of addition (-0.0 + w_1 is w_1 for every
   * w_1, a zero and a NaN included): the sum from its first term. */
  FieldAcc acc = {0.0, 0.0, 0.0, -0.0, 0.0, 0.0, 0.0};
  const int32_T nb0 = n < kBlock ? n : kBlock;
  fieldBlock<P>(X, n, 0, nb0, p, q, c6, c12, o, buf[0].ex, buf[0].ey, buf[0].ez, buf[0].tx,
                buf[0].ty, buf[0].tz, near, &mTail, &seen);
  for (int32_T b = 0, i = 0; b < n; b += kBlock, i ^= 1) {
    const int32_T nb = n - b < kBlock ? n - b : kBlock;
    const int32_T bn = b + kBlock;
    const int32_T nbn = bn >= n ? 0 : (n - bn < kBlock ? n - bn : kBlock);
    const BlockTerms &cur = buf[i];
    BlockTerms &nxt = buf[i ^ 1];
    const real_T *w = o.w + b;
    int32_T k = 0;
    /* A block followed by another is whole, so k + W <= nbn keeps k + W <= nb. */
    for (; k + P::W <= nbn; k += P::W) {
      fieldLanes<P>(k, X, n, bn, k + P::W, p, q, c6, c12, o, nxt.ex, nxt.ey, nxt.ez, nxt.tx,
                    nxt.ty, nxt.tz, near);
      addFieldTerms<kLJ>(cur, w, k, k + P::W, acc);
    }
    if (k < nbn) {
      /* The last block's sites after its last whole vector, on one lane. */
      PackedNearest<Scalar> tail;
      fieldLanes<Scalar>(k, X, n, bn, nbn, p, q, c6, c12, o, nxt.ex, nxt.ey, nxt.ez, nxt.tx,
                         nxt.ty, nxt.tz, tail);
      tail.merge(&mTail, &seen);
    }
    addFieldTerms<kLJ>(cur, w, k, nb, acc);
  }
  E[0] = acc.Ex;
  E[1] = acc.Ey;
  E[2] = acc.Ez;
  *S = acc.Sw;
  if (kLJ) {
    LJ[0] = acc.Lx;
    LJ[1] = acc.Ly;
    LJ[2] = acc.Lz;
  }
  near.merge(&mTail, &seen);
  *m = seen ? mTail : NAN;
  if (T == nullptr) {
    return;
  }
  T[0] = 0.0;
  T[1] = 0.0;
  T[2] = 0.0;
  gradientBlock<P>(o, 0, nb0, E, buf[0].ex, buf[0].ey, buf[0].ez);
  for (int32_T b = 0, i = 0; b < n; b += kBlock, i ^= 1) {
    const int32_T nb = n - b < kBlock ? n - b : kBlock;
    const int32_T bn = b + kBlock;
    const int32_T nbn = bn >= n ? 0 : (n - bn < kBlock ? n - bn : kBlock);
    const BlockTerms &cur = buf[i];
    BlockTerms &nxt = buf[i ^ 1];
    int32_T k = 0;
    for (; k + P::W <= nbn; k += P::W) {
      gradientLanes<P>(k, o, bn, k + P::W, E, nxt.ex, nxt.ey, nxt.ez);
      addGradientTerms(cur, k, k + P::W, T);
    }
    if (k < nbn) {
      gradientLanes<Scalar>(k, o, bn, nbn, E, nxt.ex, nxt.ey, nxt.ez);
    }
    addGradientTerms(cur, k, nb, T);
  }
}

template <class P>
void fieldSums(const real_T *X, int32_T n, const real_T p[3], const real_T *q, const real_T *c6,
               const real_T *c12, const support_SitePass *o, real_T E[3], real_T *S, real_T T[3],
               real_T LJ[3], real_T *m)
{
  if (c6 != nullptr) {
    pipedFieldSums<P, true>(X, n, p, q, c6, c12, *o, E, S, T, LJ, m);
  } else {
    pipedFieldSums<P, false>(X, n, p, q, c6, c12, *o, E, S, T, LJ, m);
  }
}

} // namespace

#endif
