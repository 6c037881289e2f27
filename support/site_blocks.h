/* The site field pass (support_FieldSums), written once over the lanes P of
 * packed_lanes.h and included by one file per instruction set. The sites go in
 * blocks: a block's terms are formed packed (offsets, squared distances, the
 * division, the square root, the products) and stored as rows of four, then
 * added row after row to accumulators that carry four ordered sums side by side,
 * so every sum keeps its site order. The two stages are pipelined: while the
 * rows of block b are added (a chain of one addition latency per site), the
 * terms of block b + 1 are formed into the other set of buffers, and the
 * processor overlaps the two. The sites after the last whole vector run the same
 * code on one lane. Arithmetic only; safe on every thread. */
#ifndef SUPPORT_SITE_BLOCKS_H
#define SUPPORT_SITE_BLOCKS_H

#include "packed_lanes.h"
#include "site_passes.h"

namespace {

/* Sites per block: short enough that the first block, which has no block before
 * it to overlap with, is a small part of a small ion's pass. */
const int32_T kSiteBlock = 32;

/* A block's rows: (rx w, ry w, rz w, w) and, with Lennard-Jones, (rx lambda,
 * ry lambda, rz lambda, 0), or the gradient terms (rx g, ry g, rz g, 0). */
struct BlockRows {
  alignas(64) real_T e[4 * kSiteBlock];
  alignas(64) real_T l[4 * kSiteBlock];
};

/* The field terms of the sites b + [k, k1) in whole vectors of P; stores per site
 * the offsets, y = 1/rho, w = (y sqrt(y)) q and, when o.z is given, sqrt(y).
 * Returns where it stopped. */
template <class P, bool kLJ>
SUPPORT_LANES_INLINE int32_T fieldTerms(int32_T k, int32_T k1, int32_T b, const real_T *X,
                                        int32_T n, const real_T p[3], const real_T *q,
                                        const real_T *c6, const real_T *c12,
                                        const support_SitePass &o, BlockRows &rows,
                                        PackedNearest<P> &near)
{
  typedef typename P::V V;
  const V px = P::set1(p[0]), py = P::set1(p[1]), pz = P::set1(p[2]);
  const V one = P::set1(1.0);
  for (; k + P::W <= k1; k += P::W) {
    const int32_T i = b + k;
    const PackedOffsets<P> r = offsetsAt<P>(X, n, i, px, py, pz);
    near.keep(r.rho);
    const V y = P::div(one, r.rho);
    const V z = P::sqrt(y);
    const V w = P::mul(P::mul(y, z), P::load(q + i));
    P::store(o.rx + i, r.rx);
    P::store(o.ry + i, r.ry);
    P::store(o.rz + i, r.rz);
    P::store(o.y + i, y);
    P::store(o.w + i, w);
    if (o.z != nullptr) {
      P::store(o.z + i, z);
    }
    P::storeRows(rows.e + 4 * k, P::mul(r.rx, w), P::mul(r.ry, w), P::mul(r.rz, w), w);
    if (kLJ) {
      const V lam = ljFactorLanes<P>(y, c6, c12, i);
      P::storeRows(rows.l + 4 * k, P::mul(r.rx, lam), P::mul(r.ry, lam), P::mul(r.rz, lam),
                   P::zero());
    }
  }
  return k;
}

/* The gradient terms g_k r_k, g_k = ((w_k y_k) (r_k . E)) 3, of the sites
 * b + [k, k1) in whole vectors of P. Returns where it stopped. */
template <class P>
SUPPORT_LANES_INLINE int32_T gradientTerms(int32_T k, int32_T k1, int32_T b,
                                           const support_SitePass &o, const real_T E[3],
                                           BlockRows &rows)
{
  typedef typename P::V V;
  const V Ex = P::set1(E[0]), Ey = P::set1(E[1]), Ez = P::set1(E[2]);
  const V three = P::set1(3.0);
  for (; k + P::W <= k1; k += P::W) {
    const int32_T i = b + k;
    const V rx = P::load(o.rx + i), ry = P::load(o.ry + i), rz = P::load(o.rz + i);
    const V h = P::add(P::add(P::mul(rx, Ex), P::mul(ry, Ey)), P::mul(rz, Ez));
    const V g = P::mul(P::mul(P::mul(P::load(o.w + i), P::load(o.y + i)), h), three);
    P::storeRows(rows.e + 4 * k, P::mul(rx, g), P::mul(ry, g), P::mul(rz, g), P::zero());
  }
  return k;
}

/* Sites per block: nb of the block at b, 0 past the end. */
inline int32_T blockSize(int32_T n, int32_T b)
{
  return b >= n ? 0 : (n - b < kSiteBlock ? n - b : kSiteBlock);
}

/* The two stages over the blocks of n sites: terms(k, k1, b, rows) forms the
 * rows of the sites b + [k, k1) in whole vectors of P and returns where it
 * stopped, tail(k, k1, b, rows) the rest on one lane; add(rows, j) adds row j
 * to the sums. While block b is added, block b + 1 is formed a vector at a time
 * into the other buffers. */
template <class P, class Terms, class Tail, class Add>
SUPPORT_LANES_INLINE void pipelineBlocks(int32_T n, BlockRows buf[2], Terms terms, Tail tail,
                                         Add add)
{
  tail(terms(0, blockSize(n, 0), 0, buf[0]), blockSize(n, 0), 0, buf[0]);
  for (int32_T b = 0, i = 0; b < n; b += kSiteBlock, i ^= 1) {
    const int32_T nb = blockSize(n, b), bn = b + kSiteBlock, nbn = blockSize(n, bn);
    const BlockRows &cur = buf[i];
    BlockRows &nxt = buf[i ^ 1];
    int32_T k = 0;
    /* A block followed by another is whole, so k + W <= nbn keeps k + W <= nb. */
    for (; k + P::W <= nbn; k += P::W) {
      terms(k, k + P::W, bn, nxt);
#pragma GCC unroll 8
      for (int32_T j = k; j < k + P::W; j++) {
        add(cur, j);
      }
    }
    tail(k, nbn, bn, nxt);
    for (; k < nb; k++) {
      add(cur, k);
    }
  }
}

template <class P, bool kLJ>
SUPPORT_LANES_INLINE void fieldSumsOf(const real_T *X, int32_T n, const real_T p[3],
                                      const real_T *q, const real_T *c6, const real_T *c12,
                                      const support_SitePass &o, real_T E[3], real_T *S,
                                      real_T T[3], real_T LJ[3], real_T *m)
{
  BlockRows buf[2];
  PackedNearest<P> near;
  PackedNearest<Scalar> tail;
  /* E and LJ start at 0.0; S at -0.0, the exact identity of addition (-0.0 + w_1
   * is w_1 for every w_1, a zero and a NaN included): the sum from its first term. */
  const real_T startE[4] = {0.0, 0.0, 0.0, -0.0}, zeros[4] = {0.0, 0.0, 0.0, 0.0};
  typename P::Acc accE = P::accLoad(startE), accL = P::accLoad(zeros);
  pipelineBlocks<P>(
      n, buf,
      [&](int32_T k, int32_T k1, int32_T b, BlockRows &rows) SUPPORT_LANES_LAMBDA {
        return fieldTerms<P, kLJ>(k, k1, b, X, n, p, q, c6, c12, o, rows, near);
      },
      [&](int32_T k, int32_T k1, int32_T b, BlockRows &rows) SUPPORT_LANES_LAMBDA {
        fieldTerms<Scalar, kLJ>(k, k1, b, X, n, p, q, c6, c12, o, rows, tail);
      },
      [&](const BlockRows &rows, int32_T j) SUPPORT_LANES_LAMBDA {
        P::addRow(accE, rows.e + 4 * j);
        if (kLJ) {
          P::addRow(accL, rows.l + 4 * j);
        }
      });
  real_T sumE[4], sumL[4];
  P::accStore(sumE, accE);
  P::accStore(sumL, accL);
  for (int j = 0; j < 3; j++) {
    E[j] = sumE[j];
  }
  *S = n > 0 ? sumE[3] : 0.0; /* no sites: 0.0, as the plain loops leave it */
  if (kLJ) {
    for (int j = 0; j < 3; j++) {
      LJ[j] = sumL[j];
    }
  }
  real_T nearest = INFINITY;
  bool seen = false;
  near.merge(&nearest, &seen);
  tail.merge(&nearest, &seen);
  *m = seen ? nearest : NAN;
  if (T == nullptr) {
    return;
  }
  typename P::Acc accT = P::accLoad(zeros);
  pipelineBlocks<P>(
      n, buf,
      [&](int32_T k, int32_T k1, int32_T b, BlockRows &rows) SUPPORT_LANES_LAMBDA {
        return gradientTerms<P>(k, k1, b, o, E, rows);
      },
      [&](int32_T k, int32_T k1, int32_T b, BlockRows &rows) SUPPORT_LANES_LAMBDA {
        gradientTerms<Scalar>(k, k1, b, o, E, rows);
      },
      [&](const BlockRows &rows, int32_T j) SUPPORT_LANES_LAMBDA {
        P::addRow(accT, rows.e + 4 * j);
      });
  real_T sumT[4];
  P::accStore(sumT, accT);
  for (int j = 0; j < 3; j++) {
    T[j] = sumT[j];
  }
}

template <class P>
void fieldSums(const real_T *X, int32_T n, const real_T p[3], const real_T *q, const real_T *c6,
               const real_T *c12, const support_SitePass *o, real_T E[3], real_T *S, real_T T[3],
               real_T LJ[3], real_T *m)
{
  if (c6 != nullptr) {
    fieldSumsOf<P, true>(X, n, p, q, c6, c12, *o, E, S, T, LJ, m);
  } else {
    fieldSumsOf<P, false>(X, n, p, q, c6, c12, *o, E, S, T, LJ, m);
  }
}

} // namespace

#endif
