/* The check of the orbitdrift injection domain. Calling thread only; raises the
 * host error and does not return when the domain is degenerate. */
#include "domain.h"

#include <stdio.h>

#include "mathutil.h"
#include "raise.h"

static boolean_T positiveFinite(real_T x)
{
  return x > 0.0 && !muDoubleScalarIsInf(x); /* false for NaN */
}

void orbitdrift_checkDomain(emlrtCTX ctx, const sweep_Domain *dom)
{
  if (dom->useSphere) {
    if (positiveFinite(dom->sphereRadius)) {
      return;
    }
    support_raisef(ctx, "orbitdrift:degenerateDomain",
                   "The injection sphere has radius %g Å; atoms with a positive extent "
                   "(radius plus r_probe) are required.",
                   dom->sphereRadius);
  } else {
    if (positiveFinite(dom->Lx) && positiveFinite(dom->Ly) && positiveFinite(dom->Lz)) {
      return;
    }
    support_raisef(ctx, "orbitdrift:degenerateDomain",
                   "The injection box is %g x %g x %g Å; every extent must be positive "
                   "(atoms with radius plus r_probe above 0, or a box margin).",
                   dom->Lx, dom->Ly, dom->Lz);
  }
}
