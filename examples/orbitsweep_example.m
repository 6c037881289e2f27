% Cross section of a small cation in nitrogen with orbitsweep_mex: a
% tetramethylammonium-like ion (a central nitrogen and four methyl carbons on a
% tetrahedron, partial charges summing to +1) with Lennard-Jones coefficients for
% each atom, the induced dipole of N2 (polarisability volume 1.71e-30 m^3),
% 298 K and 1 atm. Trajectories are shot at the ion in 6 random orientations
% (cross sections A and B are then both from the mean mobility), and along its
% three axes (A from the eigenvalues of the momentum-transfer matrix, B from its
% trace). Cross sections are printed in Å^2.
%
%   addpath('<build>/mex'); run('orbitsweep_example.m')

kB = 1.380649e-23; amu = 1.66053906660e-27; e = 1.602176634e-19;
m_gas = 28.0134 * amu;             % N2, kg
T0 = 298.15;                       % K
rho_g = 101325 / (kB * T0);        % number density, 1/m^3
v_c_t = sqrt(2 * kB * T0 / m_gas); % thermal speed scale, m/s
alpha = 1.71e-30;                  % polarisability volume of N2, m^3
Force_const = 2 * alpha * 2.307077552e-28 / m_gas;  % induced-dipole factor
Kappa = m_gas * Force_const / (4 * kB * T0);       % field test: energy over kT

% Atoms: x, y, z (Å), radius (Å), partial charge (elementary charges).
d = 1.49 / sqrt(3);
DATA_atoms = [0  0  0  1.55 -0.20;
              d  d  d  1.70  0.30;
             -d -d  d  1.70  0.30;
             -d  d -d  1.70  0.30;
              d -d -d  1.70  0.30];
n = rows(DATA_atoms);
% Lennard-Jones well depth (J) and diameter (m) of each atom against N2.
epsK = [60; 70; 70; 70; 70];
sigma = [3.3; 3.6; 3.6; 3.6; 3.6] * 1e-10;
epsili = epsK * kB;
sigmai = sigma .^ 6;     % coefficient of the attraction (sigma^6)
sigma2i = sigma .^ 12;   % coefficient of the repulsion (sigma^12)

N_total = 20000;         % trajectories per orientation
modes = {'random orientations', 1, 6; 'three axes', 0, 3};
for k = 1:rows(modes)
  tic;
  out = cell(1, 11);
  [out{:}] = orbitsweep_mex( ...
      1, 100, 0, 0, 0, 0, ...          % boxdomain, deltatenhance, (3 unused), U_vel
      1, e, 74 * amu, kB, T0, ...      % z, e, m_w (ion mass), Kb, T0
      N_total, rho_g, Kappa, modes{k, 3}, Force_const, 0, ... % ..., n_rotations, ...
      m_gas, v_c_t, 0, 0, ...          % m_gas, v_c, (2 unused)
      DATA_atoms, n, 1.0, v_c_t, ...   % atoms, Number_atoms, r_probe, v_c_t
      epsili, sigmai, sigma2i, ...
      42, modes{k, 2}, 0);             % seedn, ClassicHS, qpol
  printf('%s: cross section A %.2f A^2, B %.2f A^2 (%d orientations, %.1f s)\n', ...
         modes{k, 1}, out{8}, out{10}, modes{k, 3}, toc);
end
