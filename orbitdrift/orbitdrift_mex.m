% orbitdrift_mex  Cross section and mobility of an ion of hard-sphere atoms in its charge field, with diffuse or specular re-emission.
%   Reference of the compiled module: call form, inputs, outputs, units, traps.
%   The full guide, with how to converge a value, is docs/modules.md.
%
%   [rows, one, z3, z4, U_vel, z6, trajCount, z8, csA, KmA, csB, KmB, e13, e14,
%    e15, z16] = orbitdrift_mex(boxdomain, deltatenhance, random_C, diffusive,
%        multiplier, U_vel, z, e, m_w, Kb, T0, N_total, rho_g, Kappa,
%        n_rotations, Force_const, a, m_gas, v_c, v_c2, v_c_return, DATA_atoms,
%        Number_atoms, r_probe, v_c_t, seedn, ClassicHS, massarray, Move_pos,
%        cfactor)
%
%   Gas particles are shot at the ion through a sphere or the faces of a box
%   around it, in n_rotations orientations, and move under the ion-induced-
%   dipole force of the ion's charges until they touch an atom (a hard sphere
%   of radius + r_probe). There they are re-emitted (diffusely or specularly)
%   or scattered by the atom, which may move (velocities from recorded frames)
%   and recoil (masses); each trajectory is a chain of such flights. For ions
%   with more than ten charge sites the atoms are at rest and a contact that
%   is not a re-emission reflects the particle. Exactly 30 inputs, every one a
%   real double; up to 16 outputs.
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
%    2 deltatenhance scalar, > 0. Divisor of the time step: a step is
%                    (1e-10/v_c) * d^2 / deltatenhance seconds, d the distance
%                    in angstrom to the centre of the nearest atom at the last
%                    contact check, kept in [1e-16, 2e-13] s. Larger is finer.
%    3 random_C      scalar. 1: re-emission speeds drawn from the thermal
%                    (flux-weighted Maxwell) law with mean v_c2. Else the
%                    speed is v_c2, or the incoming speed when v_c2 is 0.
%    4 diffusive     scalar. 1: diffuse re-emission (cosine law about the
%                    surface normal); 0: specular. Other values are refused.
%    5 multiplier    scalar. Most flights (contacts + 1) of one trajectory,
%                    e.g. 20; at least 2 (with 1 every trajectory ends at its
%                    first contact and the cross section is nearly 0).
%    6 U_vel         scalar. Not read; returned unchanged as output 5.
%    7 z             scalar. Charge number of the ion: the charge at the centre
%                    when no atom has a partial charge; factor of the mobilities.
%    8 e             scalar, C. Elementary charge, 1.602176634e-19.
%    9 m_w           scalar, kg. Mass of the ion.
%   10 Kb            scalar, J/K. Boltzmann constant, 1.380649e-23.
%   11 T0            scalar, K. Gas temperature.
%   12 N_total       scalar. Trajectories per orientation.
%   13 rho_g         scalar, 1/m^3. Gas number density, p/(Kb*T0).
%   14 Kappa         scalar, m^4. Factor of the field search: the box grows
%                    until Kappa*|E|^2 <= 0.005, E = sum q_i r_i/|r_i|^3 (r in m,
%                    q in e), from 10 to at most 85 A beyond the outermost
%                    charges. m_gas*Force_const/(4*Kb*T0) makes that "induced-
%                    dipole energy below 0.005 kT".
%   15 n_rotations   scalar. Number of orientations (truncated); must be 3 with
%                    ClassicHS = 0.
%   16 Force_const   scalar, m^6/s^2. Ion-induced-dipole factor
%                    2*alpha*2.307077552e-28/m_gas, alpha the polarisability
%                    volume of the gas in m^3 (He 0.205e-30, N2 1.71e-30); 0
%                    turns the force off.
%   17 a             scalar, 0 to 1. Probability that a contact re-emits the
%                    particle (input 4); otherwise it scatters elastically off
%                    the atom (mass from massarray). NaN is refused.
%   18 m_gas         scalar, kg. Mass of a gas particle.
%   19 v_c           scalar, m/s. Speed scale of the time step; give v_c_t.
%   20 v_c2          scalar, m/s. Re-emission speed scale (input 3); for
%                    thermal re-emission 3*sqrt(pi)/4*v_c_t. Not 0 when
%                    random_C is 1.
%   21 v_c_return    scalar, m/s. Re-emission speed held before the first
%                    contact; give v_c_t.
%   22 DATA_atoms    N x 4 or N x 5 table (up to 150000 x 7): x, y, z (angstrom),
%                    radius (angstrom), partial charge (e; NaN = none).
%                    Columns 6, 7 not read. Without column 5 (or all NaN) the
%                    charge z sits at the centre of the atoms.
%   23 Number_atoms  scalar. N, the number of rows of DATA_atoms.
%   24 r_probe       scalar, angstrom. Radius of the gas particle, added to
%                    every atom radius: radius + r_probe is the contact distance.
%   25 v_c_t         scalar, m/s. Thermal speed sqrt(2*Kb*T0/m_gas); incoming
%                    speeds are L*v_c_t with L drawn from L^4 exp(-L^2).
%   26 seedn         scalar. Seed of the orientations and of the 2000 random
%                    directions of csB when ClassicHS = 0; finite. The
%                    trajectories' random numbers are not reseeded by it.
%   27 ClassicHS     scalar. 0: three orientations along the ion's axes; csA
%                    from the eigenvalues of the 3 x 3 matrix, csB from its
%                    mean over 2000 random directions. Non-zero or NaN:
%                    n_rotations random orientations, their mobilities averaged.
%   28 massarray     N x 1 column, g/mol. Mass of each atom, compared with the
%                    gas's molar mass: an atom at least as heavy as the gas
%                    recoils with its own mass, a lighter one with the whole
%                    ion's (sum(massarray)) and cfactor. 1e6 makes a rigid ion.
%                    Entries finite and >= 0 (0 = a massless site). Read only
%                    when the ion has at most ten charge sites.
%   29 Move_pos      (F*N) x 3, angstrom. Atom positions in F >= 2 frames of N
%                    rows, 1 fs apart; they give the atoms' velocities (contact
%                    still uses DATA_atoms). [xyz; xyz] holds the atoms at rest.
%                    Read only when the ion has at most ten charge sites.
%   30 cfactor       scalar. Factor on the atom's normal velocity when the gas
%                    is heavier than the atom; 1 is usual. Read as massarray.
%
%   Outputs:
%    1 rows          n_rotations x 3: each orientation's momentum-transfer row
%                    (column sums over its trajectories, normalised), in the
%                    unit where sqrt(m_gas/m_w + 1)*z*e*1e4/x is the mobility
%                    times m_gas for a value x.
%    2 one           always 1.        3, 4, 6, 8, 16  always 0.
%    5 U_vel         input 6, unchanged.
%    7 trajCount     trajectories run in the last orientation.
%    9 csA           cross section A, angstrom^2: ClassicHS = 0, from the mean of
%                    the inverse eigenvalues (a mean of mobilities); random
%                    mode, from the mean mobility.
%   10 KmA           mobility A times m_gas: K in cm^2/(V s) is KmA/m_gas.
%   11 csB           cross section B, angstrom^2: ClassicHS = 0, from the mean
%                    over random directions (the orientation-averaged cross
%                    section, the value to report); random mode, equal to csA.
%   12 KmB           mobility B times m_gas, as output 10.
%   13-15            empty 0 x 0.
%   Reduced mobility, cm^2/(V s): K0 = (KmB/m_gas) * rho_g / 2.6867811e25
%   (that is K * (p/101325 Pa) * (273.15 K/T0)).
%
%   Threads and reproducibility: the trajectories run on every core unless
%   OMP_NUM_THREADS is set before Octave starts (setenv inside Octave does not
%   change it). The trajectories' random streams carry on from call to call
%   (a new Octave session starts them afresh): repeated calls with the same
%   inputs give different values, and the value depends on the thread count.
%   Their spread is the statistical error.
%
%   Console lines printed by design: "SPHERE" or "BOX", once per orientation:
%   the injection domain that orientation uses.
%   Ctrl-C stops a call within about a second (it is polled in every flight)
%   with the error EMLRT:runTime:UserBreak.
%
%   Traps:
%   - Real atomic masses in massarray (12.011 for carbon) let the atoms recoil
%     from a light gas: a specular value falls below the projected area. For a
%     rigid ion give 1e6 for every atom.
%   - Calls with the same seedn differ (see above): average several calls, and
%     take their spread as the error.
%   - An ion without partial charges and boxdomain = 1 gives too small a cross
%     section in N2 (the 1 A box cuts off the charge's field): give boxdomain
%     30 to 45 A and check the value no longer changes, or give partial
%     charges.
%   - Random mode averages mobilities: for a planar or rod-like ion its value
%     lies a few per cent below the orientation-averaged cross section. Report
%     csB (output 11) of ClassicHS = 0 with n_rotations = 3.
%   - The cross sections are outputs 9 and 11 (orbitsweep_mex: 8 and 10);
%     outputs 10 and 12 are mobilities in cm^2/(V s) only once divided by m_gas.
%
%   See also orbitsweep_mex, spintrace_mex, shadowcast_mex.
