% spintrace_mex  Collision integrals Omega(l,s) of an ion with a gas from scattering angles of classical trajectories.
%   Reference of the compiled module: call form, inputs, outputs, units, traps.
%   The full guide, with how to converge a value, is docs/modules.md.
%
%   omegaMean = spintrace_mex(itn, inp, imp, ihold, cmin, xk, t, gst, mu, fx,
%        fy, fz, w, sw1, ifail, ifailc, azimuth, elevation, dipol, inatom,
%        pcharge, eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12, rad, maxTimeStep,
%        minTimeStep, timeStepCorrector, fWrite, i2, Numthreads, qpol_calc,
%        const_k, const1, const12, rr)
%
%   For each collision energy gst(i) (in units of kT) the largest impact
%   parameter that still deflects the gas particle is searched, then itn
%   cycles each turn the ion at random and run imp trajectories per energy
%   with random impact parameters and collision planes, in a Lennard-Jones
%   plus ion-induced-dipole potential. The transport cross sections are summed
%   over the energies with the weights w into the collision integrals, and
%   averaged over the cycles. Exactly 37 inputs, every one a real double; one
%   output.
%
%   Inputs (scalar = 1 x 1; row = 1 x n, at most 150000; vector = at most 100
%   elements; SI units: coordinates in metres, but rad in angstrom):
%    1 itn           scalar. Cycles: random orientations of the ion.
%    2 inp           scalar. Energy points; at most numel(gst) and numel(w).
%    3 imp           scalar. Trajectories per energy point and cycle.
%    4 ihold         scalar. Index into rad of the atom whose radius sets the
%                    first guess of the largest impact parameter.
%    5 cmin          scalar, between 0 and 2 (exclusive). Threshold on
%                    1 - cos(chi) that defines the largest impact parameter,
%                    e.g. 1e-5.
%    6 xk            scalar, J/K. Boltzmann constant; the collision speeds are
%                    sqrt(2*xk*t*gst/mu).
%    7 t             scalar, K. Gas temperature.
%    8 gst           vector. Reduced collision energies E/(kT): the points of a
%                    Gauss-Laguerre rule.
%    9 mu            scalar, kg. Reduced mass m_gas*m_ion/(m_gas + m_ion).
%   10 fx            row, m. Atom x coordinates.
%   11 fy            row, m. Atom y coordinates (as long as fx).
%   12 fz            row, m. Atom z coordinates (as long as fx).
%   13 w             vector. Weights of the Gauss-Laguerre rule of gst
%                    (weight function exp(-x)).
%   14 sw1           scalar. Threshold on |V/E0| (E0 = 2.5*1.38e-23*t J) that
%                    sets the start distance of every trajectory, e.g. 1e-5.
%   15 ifail         scalar. Not read.
%   16 ifailc        scalar. Not read.
%   17 azimuth       row. Not read.
%   18 elevation     row. Not read.
%   19 dipol         scalar, J m^4. Induced-dipole factor: the energy is
%                    -dipol*|E|^2, E = sum q_k r_k/|r_k|^3 (r in m, q in e);
%                    dipol = alpha*2.307077552e-28/2 for a polarisability volume
%                    alpha in m^3 (He 0.205e-30). 0 turns it off.
%   20 inatom        scalar. Number of atoms the potential uses (the first
%                    inatom of every row).
%   21 pcharge       row, e. Partial charge of each atom.
%   22 eox4_ro6      row, J m^6. 4*epsilon*sigma^6 of each atom-gas pair.
%   23 eox4_ro12     row, J m^12. 4*epsilon*sigma^12 of each pair.
%   24 eox4_dro6     row, J m^6. Force term: 6*eox4_ro6.
%   25 eox4_dro12    row, J m^12. Force term: 12*eox4_ro12.
%   26 rad           row, angstrom. Atom radii; only rad(ihold) is read: the
%                    first guess is 2*rad(ihold) beyond the largest x of fx.
%   27 maxTimeStep   scalar, s. Largest time step, e.g. 1e-13.
%   28 minTimeStep   scalar, s. Smallest time step, e.g. 1e-18.
%   29 timeStepCorrector scalar. Divisor of the step rule: a step is
%                    (d^2*1e10/timeStepCorrector)/vtherm seconds, d the distance
%                    to the nearest atom in m, vtherm = sqrt(6.9e-23*t/mu); e.g.
%                    100. Larger is finer.
%   30 fWrite        scalar. Where "Finding b_max - Done" goes: 1 or 2 the
%                    Octave console; other values round to a stream number
%                    (0, 1, 2: standard input, output, error streams of the
%                    process); any other number prints nothing.
%   31 i2            scalar. Seed, applied at the start of every call.
%   32 Numthreads    scalar. Threads of the trajectory loop; <= 0 runs it on
%                    the calling thread.
%   33 qpol_calc     scalar. 0: point-like gas particle. 1: three-site N2
%                    model (end sites 0.5488 A from the centre carry the
%                    Lennard-Jones terms, charges -d, +2d, -d; orientations
%                    weighted at a fixed 2.622e-21 J). Other values mix the
%                    two models; do not use them.
%   34 const_k       row, J m. Three-site charge energy of each atom:
%                    const_k*(2/r_centre - 1/r_end1 - 1/r_end2);
%                    const_k = d*pcharge*2.307077552e-28 (orbitsweep_mex's
%                    three-site model has d = 0.485).
%   35 const1        scalar, J m. End-site charge force, d*2.307077552e-28.
%   36 const12       scalar, J m. Centre-site charge force, 2*const1.
%   37 rr            scalar. Highest order l and s; output is rr x rr.
%
%   Output:
%    omegaMean       rr x rr, m^2. Element (l, s), s >= l, is the collision
%                    integral Omega(l,s) averaged over the cycles (below the
%                    diagonal 0). The cross section is omegaMean(1,1)*1e20
%                    angstrom^2; the mobility, cm^2/(V s), is
%                    K = 3*z*e/(16*N) * sqrt(2*pi/(mu*xk*t)) / omegaMean(1,1) * 1e4
%                    for a gas of number density N (1/m^3), and the reduced
%                    mobility K0 = K * N / 2.6867811e25.
%
%   Threads and reproducibility: Numthreads sets the threads. The same inputs
%   give the same bits for any Numthreads and in every call; change i2 to get
%   an independent estimate.
%
%   Console lines printed by design: "Finding b_max - Done" (the impact-
%   parameter searches have finished), "trajectory lost: b = ..., v= ..." (a
%   trajectory did not come out within 30000 steps; it counts as a 90 degree
%   deflection; many of them mean maxTimeStep is too small or
%   timeStepCorrector too large).
%   Ctrl-C stops a call with the error EMLRT:runTime:UserBreak.
%
%   Traps:
%   - Coordinates are in metres, rad in angstrom (orbitsweep_mex and
%     orbitdrift_mex take angstrom coordinates).
%   - The per-atom inputs are rows (1 x n): a column is refused.
%   - gst and w must be one quadrature rule for exp(-x); with any other
%     weights omegaMean is not Omega(l,s).
%   - The output is in m^2, not reduced: divide by pi*sigma^2 for Omega*.
%
%   See also orbitsweep_mex, orbitdrift_mex, shadowcast_mex.
