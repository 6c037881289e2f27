% Cross section of one hard sphere in nitrogen with orbitdrift_mex, against the
% two exact values: pi a^2 for specular reflection, and (1 + pi/8) pi a^2 for
% diffuse re-emission with full thermal accommodation (Epstein). The sphere has
% contact radius a = 3 Å, the ion's charge sits at its centre with no
% induced-dipole force (Force_const = 0), and the atom is heavy and at rest (two
% identical frames). Trajectories enter through the injection sphere or box
% around the ion in 3 random orientations; cross sections are printed in Å^2.
%
%   addpath('<build>/mex'); run('orbitdrift_example.m')

kB = 1.380649e-23; amu = 1.66053906660e-27; e = 1.602176634e-19;
m_gas = 28.0134 * amu;             % N2, kg
T0 = 298.15;                       % K
rho_g = 101325 / (kB * T0);        % number density, 1/m^3
v_c_t = sqrt(2 * kB * T0 / m_gas); % thermal speed scale, m/s
a = 3.0;                           % contact radius, Å (radius + probe radius)

DATA_atoms = [0 0 0 a];            % x, y, z, radius (Å); no partial charges
massarray = 1e6;                   % g/mol: far heavier than the gas
Move_pos = [0 0 0; 0 0 0];         % two identical frames: the atom is at rest
% Re-emission speeds drawn from the flux-weighted Maxwell law have mean v_c2:
% its mean in units of v_c_t is 3 sqrt(pi) / 4.
v_c2 = 3 * sqrt(pi) / 4 * v_c_t;

N_total = 20000;                   % trajectories per orientation
% name, a (fraction re-emitted), diffusive, random_C, exact value / (pi a^2)
cases = {'specular reflection', 0, 0, 0, 1; ...
         'diffuse, thermal speeds', 1, 1, 1, 1 + pi / 8};
for k = 1:rows(cases)
  tic;
  out = cell(1, 11);
  [out{:}] = orbitdrift_mex( ...
      0, 200, cases{k, 4}, cases{k, 3}, 20, 0, ... % boxdomain, deltatenhance, random_C, diffusive, multiplier, U_vel
      1, e, 100 * amu, kB, T0, ...                % z, e, m_w, Kb, T0
      N_total, rho_g, 0, 3, 0, cases{k, 2}, ...   % N_total, rho_g, Kappa, n_rotations, Force_const, a
      m_gas, v_c_t, v_c2, v_c_t, ...              % m_gas, v_c, v_c2, v_c_return
      DATA_atoms, 1, 0, v_c_t, ...                % atoms, Number_atoms, r_probe, v_c_t
      42, 1, massarray, Move_pos, 1);             % seedn, ClassicHS, massarray, Move_pos, cfactor
  printf('%-24s cross section %.2f A^2, exact %.2f A^2 (%.1f s)\n', ...
         cases{k, 1}, out{9}, cases{k, 5} * pi * a^2, toc);
end
printf('%-24s %.2f A^2 (specular), %.2f A^2 (Epstein)\n', 'pi a^2 and Epstein:', ...
       pi * a^2, (1 + pi / 8) * pi * a^2);
