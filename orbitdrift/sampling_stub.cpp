/* Stand-in region bodies until the trajectory sampling and integrators are in
 * place: each forks its region like the real bodies (same frame, same stream
 * switch), writes a zero result row for every trajectory and counts nothing.
 * Lets the driver, the domain and the evaluation run end to end. */
#include "engine.h"

namespace {

struct ZeroRows {
  const orbitdrift_RegionOutput *out;
  void operator()(int32_T i)
  {
    out->trajResults[i] = 0.0;
    out->trajResults[i + out->ld] = 0.0;
    out->trajResults[i + 2 * out->ld] = 0.0;
  }
};

void zeroRegion(emlrtCTX ctx, int32_T n, const orbitdrift_RegionOutput *out)
{
  support_forkLoop(ctx, 0, n < 0 ? 0 : n, orbitdrift_regionSpec(),
                   [&](emlrtCTX) { return ZeroRows{out}; });
}

} // namespace

void orbitdrift_sphereLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                           const orbitdrift_TrajectoryInputs *tin,
                           const orbitdrift_RegionOutput *out)
{
  zeroRegion(ctx, n, out);
}

void orbitdrift_xFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out)
{
  zeroRegion(ctx, n, out);
}

void orbitdrift_yFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out)
{
  zeroRegion(ctx, n, out);
}

void orbitdrift_zFaceLoop(emlrtCTX ctx, int32_T n, const orbitdrift_RegionGeometry *geo,
                          const orbitdrift_TrajectoryInputs *tin,
                          const orbitdrift_RegionOutput *out)
{
  zeroRegion(ctx, n, out);
}
