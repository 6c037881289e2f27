/* The injection domain of one orbitsweep orientation under the engine's own names:
 * the shared domain routine with this engine's margins, 2 Å beyond r_max around
 * the atoms and 2 Å on the atoms' reach in the sphere radius.
 * Called by the driver on the calling thread once per orientation; no host calls. */
#ifndef ORBITSWEEP_DOMAIN_H
#define ORBITSWEEP_DOMAIN_H

#include "sweep_domain.h"

typedef sweep_Domain orbitsweep_Domain;
typedef sweep_DomainIon orbitsweep_DomainIon;
typedef sweep_DomainInputs orbitsweep_DomainInputs;

/* The Lennard-Jones engine keeps 2 Å between its atoms and the injection surface. */
static const sweep_DomainMargins orbitsweep_domainMargins = {2.0, 2.0};

/* Computes the domain of one orientation; `extremeSites` as for sweep_domain. */
static inline void orbitsweep_domain(const orbitsweep_DomainIon *ion,
                                     const orbitsweep_DomainInputs *in, int32_T extremeSites[6],
                                     orbitsweep_Domain *out)
{
  sweep_domain(ion, in, &orbitsweep_domainMargins, extremeSites, out);
}

static inline void orbitsweep_boxCounts(real_T Lx, real_T Ly, real_T Lz, real_T N_total,
                                        real_T rho_g, real_T m_gas, real_T *Nx, real_T *Ny,
                                        real_T *Nz, real_T *normalisation)
{
  sweep_boxCounts(Lx, Ly, Lz, N_total, rho_g, m_gas, Nx, Ny, Nz, normalisation);
}

#endif
