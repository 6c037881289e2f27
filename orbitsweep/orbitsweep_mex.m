% orbitsweep_mex  Cross section and mobility of an ion from trajectories in a Lennard-Jones and charge field.
%   Reference of the compiled module: call form, inputs, outputs, units, traps.
%   The full guide, with how to converge a value, is docs/modules.md.
%
%   [one, z2, z3, U_vel, z5, trajCount, z7, csA, KmA, csB, KmB, e12, e13, e14,
%    z15, axisRows] = orbitsweep_mex(boxdomain, deltatenhance, random_C,
%        diffusive, multiplier, U_vel, z, e, m_w, Kb, T0, N_total, rho_g, Kappa,
%        n_rotations, Force_const, a, m_gas, v_c, v_c2, v_c_return, DATA_atoms,
%        Number_atoms, r_probe, v_c_t, epsili, sigmai, sigma2i, seedn,
%        ClassicHS, qpol)
%
%   Gas particles are shot at the ion through a sphere or the faces of a box
%   around it, in n_rotations orientations, and followed by velocity Verlet
%   under the Lennard-Jones force of every atom and the ion-induced-dipole
%   force of the ion's charges; the momentum they carry away gives the
%   mobility and the cross section.  The ion does not move.  Exactly 31 inputs,
%   every one a real double; up to 16 outputs.
%
%   Inputs (scalar = 1 x 1; SI units unless a length in angstrom is named):
%    1 boxdomain     scalar, angstrom. Margin of the injection box, used only
%                    when no field search runs (one charge site of charge at
%                    most 1: an ion without partial charges and z = 1). 1 gives
%                    a 1 A margin around the atoms; any other value a margin of
%                    boxdomain around the charge at the centre (the atoms' box
%                    is not widened), and it is the least sphere radius. With
%                    two or more charged atoms, or a charge above 1, a field
%                    search sizes the box and boxdomain is not used.
%    2 deltatenhance scalar. Divisor of the time step: a step is
%                    (1e-10/v_c) * d^2 / deltatenhance seconds, d the distance
%                    to the nearest atom in angstrom, kept in [1e-16, 2e-13] s
%                    (up to 4e-13 s with qpol = 1). Larger is finer; 100 is usual.
%    3 random_C      scalar. Not read.
%    4 diffusive     scalar. Not read.
%    5 multiplier    scalar. Not read.
%    6 U_vel         scalar. Not read; returned unchanged as output 4.
%    7 z             scalar. Charge number of the ion (1, 2, -1 ...): the charge
%                    at the centre when no atom has a partial charge; factor of
%                    the mobilities.
%    8 e             scalar, C. Elementary charge, 1.602176634e-19.
%    9 m_w           scalar, kg. Mass of the ion.
%   10 Kb            scalar, J/K. Boltzmann constant, 1.380649e-23.
%   11 T0            scalar, K. Gas temperature.
%   12 N_total       scalar. Trajectories per orientation (below 715827883).
%   13 rho_g         scalar, 1/m^3. Gas number density, p/(Kb*T0).
%   14 Kappa         scalar, m^4. Factor of the field search: the box grows
%                    until Kappa*|E|^2 <= 0.005, E = sum q_i r_i/|r_i|^3 (r in m,
%                    q in e), from 10 to at most 85 A beyond the outermost
%                    charges. m_gas*Force_const/(4*Kb*T0) makes that "induced-
%                    dipole energy below 0.005 kT".
%   15 n_rotations   scalar. Number of orientations (truncated); 3 with
%                    ClassicHS = 0.
%   16 Force_const   scalar, m^6/s^2. Ion-induced-dipole factor
%                    2*alpha*2.307077552e-28/m_gas, alpha the polarisability
%                    volume of the gas in m^3 (He 0.205e-30, N2 1.71e-30) and
%                    2.307077552e-28 J m = e^2/(4 pi eps0); 0 turns it off.
%   17 a             scalar. Not read.
%   18 m_gas         scalar, kg. Mass of a gas particle (He 4.002602 u).
%   19 v_c           scalar, m/s. Speed scale of the time step; give v_c_t.
%   20 v_c2          scalar. Not read.
%   21 v_c_return    scalar. Not read.
%   22 DATA_atoms    N x 4 or N x 5 table (up to 150000 x 7): x, y, z (angstrom),
%                    radius (angstrom, only sizes the injection domain here),
%                    partial charge (e; NaN = none). Columns 6, 7 not read.
%                    Without column 5 (or all NaN) the charge z sits at the
%                    centre of the atoms.
%   23 Number_atoms  scalar. N, the number of rows of DATA_atoms.
%   24 r_probe       scalar, angstrom. Added to every radius.
%   25 v_c_t         scalar, m/s. Thermal speed sqrt(2*Kb*T0/m_gas); incoming
%                    speeds are L*v_c_t with L drawn from L^4 exp(-L^2).
%   26 epsili        N x 1 column, J. Lennard-Jones well depth of each
%                    atom-gas pair (epsilon/k times Kb).
%   27 sigmai        N x 1 column, m^6. sigma.^6 of each pair (sigma in m).
%   28 sigma2i       N x 1 column, m^12. sigma.^12 of each pair.
%   29 seedn         scalar. Seed of the orientations and trajectories; finite.
%   30 ClassicHS     scalar. 0: three orientations along the ion's axes and the
%                    momentum-transfer matrix (give n_rotations = 3). Non-zero
%                    or NaN: n_rotations random orientations, their mobilities
%                    averaged.
%   31 qpol          scalar. 1: the gas is a three-site N2 molecule (two end
%                    sites 0.5488 A from the centre carry the Lennard-Jones
%                    force, charges -1, +2, -1 give its quadrupole; orientations
%                    weighted at a fixed 2.622e-21 J). Needs a partial charge
%                    on every atom: else no trajectory runs (output 6 is 0) and
%                    the cross sections are 0 (ClassicHS = 0) or NaN. Any
%                    other value: a point-like gas particle.
%
%   Outputs:
%    1 one           always 1.        2, 3, 5, 7, 15  always 0.
%    4 U_vel         input 6, unchanged.
%    6 trajCount     trajectories run in the last orientation.
%    8 csA           cross section A, angstrom^2: ClassicHS = 0, from the mean of
%                    the inverse eigenvalues of the momentum-transfer matrix
%                    (a mean of mobilities); random mode, from the mean mobility.
%    9 KmA           mobility A times m_gas: K in cm^2/(V s) is KmA/m_gas.
%   10 csB           cross section B, angstrom^2: ClassicHS = 0, from the trace
%                    of the matrix (the orientation-averaged cross section, the
%                    value to report); random mode, equal to csA.
%   11 KmB           mobility B times m_gas, as output 9.
%   12-14            empty 0 x 0.
%   16 axisRows      ClassicHS = 0: the n_rotations x 3 momentum-transfer rows
%                    over sqrt(m_gas/m_w + 1), in the unit where z*e*1e4/lam is
%                    the mobility times m_gas for an eigenvalue lam; the cross
%                    sections along the principal axes are csB*lam/mean(lam).
%                    Random mode: 3 x 3 zeros.
%   Reduced mobility, cm^2/(V s): K0 = (KmB/m_gas) * rho_g / 2.6867811e25
%   (that is K * (p/101325 Pa) * (273.15 K/T0)).
%
%   Threads and reproducibility: the trajectories run on every core unless
%   OMP_NUM_THREADS is set before Octave starts (setenv inside Octave does not
%   change it). The same inputs give the same bits for any thread count and in
%   every call.
%
%   Console lines printed by design: "Total charge does not agree with sum of
%   partial charges" (the partial charges differ from z by 8 % or more; once per
%   orientation, also for every anion with z = -1), "hello got ya2" (every
%   column of an orientation's trajectory results holds a NaN), "one here"
%   (random mode: some orientation's mobility is NaN and is left out).
%   Ctrl-C stops a call with the error EMLRT:runTime:UserBreak.
%
%   Traps:
%   - An ion without partial charges and boxdomain = 1 (as for a charged ion)
%     gives far too small a cross section in N2: no field search runs, and the
%     1 A box cuts off the charge's field. Give boxdomain 30 to 45 A (check
%     that the value no longer changes), or give partial charges.
%   - More orientations do not lower the trajectory noise: trajectory i draws
%     the same numbers in every orientation. Raise N_total; estimate the error
%     from the spread over several seedn.
%   - Random mode averages mobilities: for a planar or rod-like ion its value
%     lies a few per cent below the orientation-averaged cross section. Report
%     csB (output 10) of ClassicHS = 0 with n_rotations = 3.
%   - Outputs 9 and 11 are mobilities in cm^2/(V s) only once divided by
%     m_gas; the cross sections are outputs 8 and 10 (orbitdrift_mex: 9 and 11).
%
%   See also orbitdrift_mex, spintrace_mex, shadowcast_mex.
