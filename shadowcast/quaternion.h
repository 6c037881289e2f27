/* Random orientations of the ion as unit quaternions q = (a, b, c, d), meaning
 * a + b i + c j + d k, and the rotation of points as the vector part of
 * q (0, x, y, z) conj(q) with Hamilton products. randrot draws from the host's
 * generator (calling thread only); the normalisation and the rotation are plain
 * arithmetic, safe on every thread at once. */
#ifndef SHADOWCAST_QUATERNION_H
#define SHADOWCAST_QUATERNION_H

#include "emlrt.h"

/* q = four normal deviates of the host's generator, normalised. No sign
 * convention: a may be negative. */
void randrot(const emlrtStack *sp, real_T q[4]);

/* q / |q|, each part divided by the norm; a NaN part makes every part NaN, and a
 * zero quaternion gives NaN parts (0 / 0). */
void quaternionBase_normalize(const emlrtStack *sp, real_T q[4]);

/* Rotates n points (columns x, y, z) by q, normalised here first, into rx, ry
 * and, when rz is not null, rz. */
void quaternionBase_rotatepoint(const emlrtStack *sp, const real_T q[4], const real_T *x,
                                const real_T *y, const real_T *z, int32_T n, real_T *rx,
                                real_T *ry, real_T *rz);

/* The rotation by an already normalised q, point by point: T = q (0, p), then
 * the vector part of T conj(q), each sum in the order of the Hamilton product.
 * The outputs may not overlap the inputs. */
void shadowcast_rotateKernel(const real_T q[4], const real_T *x, const real_T *y,
                             const real_T *z, int32_T n, real_T *rx, real_T *ry, real_T *rz);

/* The rotation point by point, in the scalar instructions: the reference of the
 * packed forms. */
void shadowcast_rotatePlain(const real_T q[4], const real_T *x, const real_T *y,
                            const real_T *z, int32_T n, real_T *rx, real_T *ry, real_T *rz);

/* The same kernel built for a vector width: 2 lanes (SSE2), 4 (AVX2) or 8
 * (AVX-512F), each point with the bits of the point-by-point form. */
typedef void (*shadowcast_RotateKernel)(const real_T q[4], const real_T *x, const real_T *y,
                                        const real_T *z, int32_T n, real_T *rx, real_T *ry,
                                        real_T *rz);
void shadowcast_rotateSse2(const real_T q[4], const real_T *x, const real_T *y, const real_T *z,
                           int32_T n, real_T *rx, real_T *ry, real_T *rz);
void shadowcast_rotateAvx2(const real_T q[4], const real_T *x, const real_T *y, const real_T *z,
                           int32_T n, real_T *rx, real_T *ry, real_T *rz);
void shadowcast_rotateAvx512(const real_T q[4], const real_T *x, const real_T *y, const real_T *z,
                             int32_T n, real_T *rx, real_T *ry, real_T *rz);
/* The form of `lanes` lanes, null when this processor lacks it; 0 gives the
 * widest it has, the one the kernel uses. */
shadowcast_RotateKernel shadowcast_rotateKernelOfWidth(int32_T lanes);

#endif
