/* Standard normal deviates by the 256-layer ziggurat (Marsaglia and Tsang) drawn
 * from a caller's MT19937 state (random.h). Pure functions of that state: no module
 * or thread state, no host call, no allocation; safe on any thread that owns the
 * state. Used by spintrace's module stream and by the standalone host's randn. */
#ifndef SUPPORT_ZIGGURAT_H
#define SUPPORT_ZIGGURAT_H

#include "random.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SUPPORT_ZIGGURAT_LAYERS 256

/* One standard normal deviate. Consumes two 32-bit outputs per attempt, and two
 * more per uniform of the tail or a wedge. */
real_T support_zigguratNormal(uint32_T state[SUPPORT_MT_WORDS]);

/* n deviates into out[0 .. n-1] in order; n <= 0 draws nothing. */
void support_zigguratFill(uint32_T state[SUPPORT_MT_WORDS], real_T *out, int32_T n);

/* The constant tables, 257 entries each: layer edges x(0) .. x(256) and the
 * density values f(i) = exp(-x(i)^2 / 2). Read-only. */
const real_T *support_zigguratEdges(void);
const real_T *support_zigguratDensities(void);

#ifdef __cplusplus
}
#endif

#endif
