/* The MT19937 generator core: seeding, 32-bit outputs, the 53-bit uniform draw and
 * the seed conversion of rng. Pure functions of a caller's state; used by every
 * module's streams and by the standalone host's own generator. */
#include "random.h"

void support_mtSeed(uint32_T state[SUPPORT_MT_WORDS], uint32_T seed)
{
  uint32_T r = seed;
  state[0] = seed;
  for (int32_T i = 1; i < 624; i++) {
    r = 1812433253U * (r ^ (r >> 30U)) + (uint32_T)i;
    state[i] = r;
  }
  state[624] = 624U;
}

static void regenerate(uint32_T mt[SUPPORT_MT_WORDS])
{
  static const uint32_T mag[2] = {0U, 0x9908B0DFU};
  int32_T k;
  uint32_T y;
  for (k = 0; k < 227; k++) {
    y = (mt[k] & 0x80000000U) | (mt[k + 1] & 0x7FFFFFFFU);
    mt[k] = mt[k + 397] ^ (y >> 1U) ^ mag[y & 1U];
  }
  for (; k < 623; k++) {
    y = (mt[k] & 0x80000000U) | (mt[k + 1] & 0x7FFFFFFFU);
    mt[k] = mt[k - 227] ^ (y >> 1U) ^ mag[y & 1U];
  }
  y = (mt[623] & 0x80000000U) | (mt[0] & 0x7FFFFFFFU);
  mt[623] = mt[396] ^ (y >> 1U) ^ mag[y & 1U];
}

uint32_T support_mtNext(uint32_T state[SUPPORT_MT_WORDS])
{
  uint32_T index = state[624] + 1U;
  if (index >= 625U) {
    regenerate(state);
    index = 1U;
  }
  uint32_T y = state[index - 1U];
  state[624] = index;
  y ^= y >> 11U;
  y ^= (y << 7U) & 0x9D2C5680U;
  y ^= (y << 15U) & 0xEFC60000U;
  return y ^ (y >> 18U);
}

void genrand_uint32_vector(uint32_T state[SUPPORT_MT_WORDS], uint32_T u[2])
{
  u[0] = support_mtNext(state);
  u[1] = support_mtNext(state);
}

real_T genrandu(uint32_T state[SUPPORT_MT_WORDS])
{
  real_T r;
  do {
    uint32_T u[2];
    genrand_uint32_vector(state, u);
    /* 27 high bits of a and 26 of b: a 53-bit fraction; 2^-53 */
    r = 1.1102230246251565e-16 * ((real_T)(u[0] >> 5U) * 67108864.0 + (real_T)(u[1] >> 6U));
  } while (r == 0.0);
  return r;
}

uint32_T support_rngSeed(real_T seed)
{
  uint32_T s;
  if (seed != seed || seed < 0.0) {
    s = 0U;
  } else if (seed >= 4294967296.0) {
    s = 4294967295U;
  } else {
    s = (uint32_T)seed;
  }
  return s == 0U ? 5489U : s;
}

