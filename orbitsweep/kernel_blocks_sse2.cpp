/* The integrators' block passes for the x86-64 baseline, two lanes of SSE2, and
 * the choice of the table at load time. Arithmetic only; safe on every thread. */
#include "kernel_blocks.h"
#include "processor.h"

const orbitsweep_BlockPasses orbitsweep_blocksSse2 = ORBITSWEEP_BLOCK_PASSES(Sse2);

static const orbitsweep_BlockPasses *widest()
{
  if (support_processorHas(8)) {
    return &orbitsweep_blocksAvx512;
  }
  return support_processorHas(4) ? &orbitsweep_blocksAvx2 : &orbitsweep_blocksSse2;
}

static const orbitsweep_BlockPasses *gPasses = widest();

const orbitsweep_BlockPasses *orbitsweep_blockPasses(void) { return gPasses; }

const orbitsweep_BlockPasses *orbitsweep_setBlockMode(orbitsweep_BlockMode mode)
{
  switch (mode) {
  case ORBITSWEEP_BLOCKS_PLAIN:
    gPasses = nullptr;
    break;
  case ORBITSWEEP_BLOCKS_BASELINE:
    gPasses = &orbitsweep_blocksSse2;
    break;
  case ORBITSWEEP_BLOCKS_AVX2:
    gPasses = support_processorHas(4) ? &orbitsweep_blocksAvx2 : &orbitsweep_blocksSse2;
    break;
  default:
    gPasses = widest();
    break;
  }
  return gPasses;
}
