/* The checks of the orbitdrift injection domain: its margins before the first
 * orientation, and each orientation's domain. Calling thread only; raises the
 * host error and does not return when the domain is degenerate. */
#include "domain.h"

#include <stdio.h>

#include "convert.h"
#include "mathutil.h"
#include "raise.h"

static boolean_T positiveFinite(real_T x)
{
  return x > 0.0 && !muDoubleScalarIsInf(x); /* false for NaN */
}

void orbitdrift_checkDomainMargins(emlrtCTX ctx, boolean_T searched, real_T rMax,
                                   real_T boxdomain)
{
  if (!support_isFinite(rMax)) {
    support_raisef(ctx, "orbitdrift:degenerateDomain",
                   "The largest atom radius plus r_probe is %g Å; the injection domain "
                   "needs a finite one.",
                   rMax);
  }
  if (searched) {
    return;
  }
  /* A NaN boxdomain adds no margin (the bounds pass it over). */
  if (muDoubleScalarIsInf(boxdomain) && boxdomain > 0.0) {
    support_raisef(ctx, "orbitdrift:degenerateDomain",
                   "Input 'boxdomain' is infinite; the injection domain needs a finite "
                   "margin.");
  }
  if (!(rMax > 0.0) && !(boxdomain > 0.0)) {
    support_raisef(ctx, "orbitdrift:degenerateDomain",
                   "No atom has a positive radius plus r_probe (the largest is %g Å) and "
                   "boxdomain (%g) adds no margin: the injection domain would have no extent "
                   "along an axis on which the atoms line up. Give the atoms a radius or "
                   "boxdomain a positive value.",
                   rMax, boxdomain);
  }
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
