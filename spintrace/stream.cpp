/* spintrace's module random stream: one MT19937 state for the whole module, seeded
 * with 5489 at first initialize and from the seed input at the start of every call.
 * Drawn only by the thread running the main loop, outside parallel loops: no lock. */
#include "stream.h"

#include "arrays.h"
#include "convert.h"
#include "ziggurat.h"

/* Zero at load; not usable until the first initialize seeds it. */
static uint32_T state[SUPPORT_MT_WORDS];

void c_eml_rand_mt19937ar_stateful_i(void) { support_mtSeed(state, 5489U); }

void spintrace_reseed(real_T i2) { support_mtSeed(state, support_rngSeed(i2)); }

real_T genrandu(void) { return genrandu(state); }

void b_rand(real_T n, emxArray_real_T *r)
{
  const int32_T k = support_countOrZero(n);
  const int32_T old = support_emxNumel(r);
  r->size[0] = k;
  for (int32_T j = 1; j < r->numDimensions; j++) {
    r->size[j] = 1;
  }
  support_emxEnsureCapacity_real_T(r, old);
  for (int32_T j = 0; j < k; j++) {
    r->data[j] = genrandu(state);
  }
}

void randn(const real_T sz[3], emxArray_real_T *r)
{
  const int32_T d0 = support_countOrZero(sz[0]);
  const int32_T d1 = support_countOrZero(sz[1]);
  const int32_T d2 = support_countOrZero(sz[2]);
  const int32_T old = support_emxNumel(r);
  r->size[0] = d0;
  if (r->numDimensions >= 3) {
    r->size[1] = d1;
    r->size[2] = d2;
    for (int32_T j = 3; j < r->numDimensions; j++) {
      r->size[j] = 1;
    }
  } else {
    /* A two-dimensional record holds the trailing extents as its columns; the
     * product is formed with the overflow check of the run-time layer. */
    r->size[1] = emlrtSizeMulR2012b((size_t)d1, (size_t)d2, NULL, NULL);
  }
  /* Checked growth: 4 n can pass the int32 element limit for a huge n. */
  support_emxGrow(NULL, r, old, sizeof(real_T), NULL);
  support_zigguratFill(state, r->data, support_emxNumel(r));
}

uint32_T *spintrace_streamState(void) { return state; }
