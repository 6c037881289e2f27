/* The injection domain of one orbitdrift orientation: the shared domain routine
 * with this engine's margins (none: the box ends r_max beyond the outermost atom
 * centres and the sphere at the atoms' own reach), and the refusal of a domain
 * through which no particle can enter, decided before the first orientation.
 * Called by the driver on the calling thread. */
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

/* Raises "orbitdrift:degenerateDomain", before the first orientation, when some
 * orientation could get a domain without a finite, positive extent (its face
 * areas or its surface would be zero, and the normalisation with them). What no
 * turn of the ion changes decides it: the field search (`searched`) reaches 10 Å
 * beyond the outermost sites on every side; without it only a positive r_max
 * (the largest radius + r_probe) or a positive boxdomain margin keeps every
 * extent and the sphere radius above 0, since the spread of the atoms along an
 * axis may vanish in some orientation. An infinite r_max, or without the search
 * an infinite boxdomain, makes every extent infinite. */
void orbitdrift_checkDomainMargins(emlrtCTX ctx, boolean_T searched, real_T rMax,
                                   real_T boxdomain);

/* The same refusal for the domain of one orientation, when its extents or radius
 * are not finite and positive although the margins are: only coordinates so
 * large that turning or centring them overflows come this far. */
void orbitdrift_checkDomain(emlrtCTX ctx, const sweep_Domain *dom);

#endif
