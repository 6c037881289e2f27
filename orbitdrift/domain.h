/* The injection domain of one orbitdrift orientation: the shared domain routine
 * with this engine's margins (none: the box ends r_max beyond the outermost atom
 * centres and the sphere at the atoms' own reach), and the refusal of a domain
 * through which no particle can enter.
 * Called by the driver on the calling thread once per orientation. */
#ifndef ORBITDRIFT_DOMAIN_H
#define ORBITDRIFT_DOMAIN_H

#include "emlrt.h"
#include "sweep_domain.h"

/* The hard-sphere engine puts its injection surface right at the atoms. */
static const sweep_DomainMargins orbitdrift_domainMargins = {0.0, 0.0};

/* Computes the domain of one orientation; `extremeSites` as for sweep_domain. */
static inline void orbitdrift_domain(const sweep_DomainIon *ion, const sweep_DomainInputs *in,
                                     int32_T extremeSites[6], sweep_Domain *out)
{
  sweep_domain(ion, in, &orbitdrift_domainMargins, extremeSites, out);
}

/* Raises "orbitdrift:degenerateDomain" when the chosen domain has an extent or a
 * radius that is not finite and positive (its face areas or its surface would be
 * zero, and the normalisation with them). */
void orbitdrift_checkDomain(emlrtCTX ctx, const sweep_Domain *dom);

#endif
