function molecule_example()
  % The cross section of an ion read from a molecule file, in helium, by every
  % module: pyridinium (C5H5NH+, examples/pyridinium.xyz) at 298.15 K and 1 atm.
  % Radii, Lennard-Jones coefficients and partial charges come from the small
  % tables below; they are illustrative values of the usual size for helium,
  % not a fitted parameter set, so the numbers show how to call the modules and
  % how their models compare, not reference values for pyridinium. Each module
  % is called a few times (other seeds, or calls that continue the random
  % streams) and the spread gives the statistical error of the mean.
  %
  %   addpath('<build>/mex'); molecule_example()
  here = fileparts(mfilename('fullpath'));
  [el, xyz] = read_xyz(fullfile(here, 'pyridinium.xyz'));
  n = rows(xyz);

  % Per element: mass (u), radius (angstrom; hard sphere and projection), and
  % the Lennard-Jones well depth epsilon/k (K) and diameter sigma (angstrom)
  % of the atom-helium pair.
  elements = {'H',  1.008, 1.20,  7.5, 2.38;
              'C', 12.011, 1.70, 15.5, 3.04;
              'N', 14.007, 1.60, 15.5, 3.04};
  % Partial charges (e) by atom type, adding up to the ion's charge +1.
  charges = {'N', -0.20; 'C', 0.02; 'H on N', 0.40; 'H on C', 0.14};

  ion = struct('xyz', xyz, 'z', 1);
  for k = 1:n
    row = elements(strcmp(elements(:, 1), el{k}), :);
    if isempty(row)
      error('examples:molecule:element', 'no parameters for element %s', el{k});
    end
    [ion.mass(k, 1), ion.radius(k, 1), ion.epsK(k, 1), ion.sigma(k, 1)] = row{2:5};
    ion.q(k, 1) = charges{strcmp(charges(:, 1), atom_type(el, xyz, k)), 2};
  end
  printf('%s: %d atoms, %.2f u, charges add up to %+.2f e\n', 'pyridinium', n, ...
         sum(ion.mass), sum(ion.q));

  % Helium at 298.15 K and 101325 Pa.
  c = constants();
  gas.m = 4.002602 * c.amu;           % kg
  gas.alpha = 0.205e-30;              % polarisability volume, m^3
  gas.radius = 1.0;                   % angstrom, for the hard-sphere models
  gas.T = 298.15;                     % K
  gas.rho = 101325 / (c.kB * gas.T);  % number density, 1/m^3

  printf('%-16s %-38s %8s %6s %12s %7s\n', 'module', 'model', 'CCS/A^2', '+-', ...
         'K0/(cm2/Vs)', 'time/s');
  report('shadowcast_mex', 'projected area', @(k) shadowcast_area(ion, gas), 4, ion, gas, false);
  report('orbitdrift_mex', 'hard spheres, specular (rigid ion)', ...
         @(k) orbitdrift_cs(ion, gas, 'specular'), 4, ion, gas, true);
  report('orbitdrift_mex', 'hard spheres, diffuse, thermal', ...
         @(k) orbitdrift_cs(ion, gas, 'diffuse'), 4, ion, gas, true);
  report('orbitsweep_mex', 'trajectories, Lennard-Jones + charges', ...
         @(k) orbitsweep_cs(ion, gas, k), 4, ion, gas, true);
  report('spintrace_mex', 'collision integral Omega(1,1)', ...
         @(k) spintrace_cs(ion, gas, k), 4, ion, gas, true);
  printf(['(mean over the calls, +- its standard error; K0 from the cross section by the\n' ...
          ' Mason-Schamp relation with the reduced mass; the projected area is not a\n' ...
          ' momentum-transfer cross section and gives no mobility)\n']);
end

function report(module, model, run, calls, ion, gas, mobility)
  % Calls run(k) for k = 1 ... calls (k serves as the seed where the module is
  % reseeded by one) and prints the mean cross section, its standard error and,
  % for the momentum-transfer models, the reduced mobility.
  tic;
  v = zeros(1, calls);
  printed = '';
  for k = 1:calls
    printed = [printed evalc('v(k) = run(k);')];  % the modules' console lines
  end
  t = toc;
  K0 = '-';
  if mobility
    K0 = sprintf('%.3f', reduced_mobility(mean(v), ion, gas));
  end
  printf('%-16s %-38s %8.2f %6.2f %12s %7.2f\n', module, model, mean(v), ...
         std(v) / sqrt(calls), K0, t);
  lost = numel(strfind(printed, 'trajectory lost'));
  if lost > 0
    printf('%16s (%d trajectories lost: see help %s)\n', '', lost, module);
  end
end

function cs = shadowcast_area(ion, gas)
  % Coordinates in metres, radii and gas radius in angstrom.
  x = ion.xyz' * 1e-10;
  cs = shadowcast_mex(x(1, :), x(2, :), x(3, :), gas.radius, 2000, 500, ...
                      ion.radius', rows(ion.xyz), 1, nproc());  % ..., i2, Numthreads
end

function cs = orbitdrift_cs(ion, gas, kind)
  % Hard spheres of radius + r_probe in the field of the charges; three axis
  % orientations, cross section B (output 11). Every atom 1e6 g/mol: a rigid
  % ion (real masses would let the atoms recoil). One frame twice: at rest.
  c = constants();
  v_c_t = sqrt(2 * c.kB * gas.T / gas.m);
  Force_const = 2 * gas.alpha * c.e2 / gas.m;
  Kappa = gas.m * Force_const / (4 * c.kB * gas.T);
  if strcmp(kind, 'specular')
    reemit = {0, 0, 0};              % random_C, diffusive, a: every contact reflects
  else
    reemit = {1, 1, 1};              % thermal speeds, diffuse, every contact re-emits
  end
  n = rows(ion.xyz);
  out = cell(1, 11);
  [out{:}] = orbitdrift_mex( ...
      1, 200, reemit{1}, reemit{2}, 20, 0, ...       % boxdomain, deltatenhance, random_C, diffusive, multiplier, U_vel
      ion.z, c.e, sum(ion.mass) * c.amu, c.kB, gas.T, ...  % z, e, m_w, Kb, T0
      10000, gas.rho, Kappa, 3, Force_const, reemit{3}, ...   % N_total, rho_g, Kappa, n_rotations, Force_const, a
      gas.m, v_c_t, 3 * sqrt(pi) / 4 * v_c_t, v_c_t, ...  % m_gas, v_c, v_c2 (mean thermal flux speed), v_c_return
      [ion.xyz ion.radius ion.q], n, gas.radius, v_c_t, ... % DATA_atoms, Number_atoms, r_probe, v_c_t
      1, 0, 1e6 * ones(n, 1), [ion.xyz; ion.xyz], 1);     % seedn, ClassicHS, massarray, Move_pos, cfactor
  cs = out{11};
end

function cs = orbitsweep_cs(ion, gas, seed)
  % Trajectories in the Lennard-Jones field of the atoms and the induced dipole
  % of the charges; three axis orientations, cross section B (output 10).
  c = constants();
  v_c_t = sqrt(2 * c.kB * gas.T / gas.m);
  Force_const = 2 * gas.alpha * c.e2 / gas.m;
  Kappa = gas.m * Force_const / (4 * c.kB * gas.T);
  sigma = ion.sigma * 1e-10;
  n = rows(ion.xyz);
  out = cell(1, 10);
  [out{:}] = orbitsweep_mex( ...
      1, 100, 0, 0, 0, 0, ...                        % boxdomain, deltatenhance, (3 unused), U_vel
      ion.z, c.e, sum(ion.mass) * c.amu, c.kB, gas.T, ...  % z, e, m_w, Kb, T0
      25000, gas.rho, Kappa, 3, Force_const, 0, ...  % N_total, rho_g, Kappa, n_rotations, Force_const, (unused)
      gas.m, v_c_t, 0, 0, ...                        % m_gas, v_c, (2 unused)
      [ion.xyz ion.radius ion.q], n, 0, v_c_t, ...   % DATA_atoms, Number_atoms, r_probe, v_c_t
      ion.epsK * c.kB, sigma .^ 6, sigma .^ 12, ...  % epsili (J), sigmai, sigma2i
      seed, 0, 0);                                   % seedn, ClassicHS (three axes), qpol
  cs = out{10};
end

function cs = spintrace_cs(ion, gas, seed)
  % Scattering angles over impact parameters and 12 collision energies (a
  % Gauss-Laguerre rule), 4 random orientations of the ion.
  c = constants();
  m_ion = sum(ion.mass) * c.amu;
  mu = gas.m * m_ion / (gas.m + m_ion);
  np = 12;
  J = diag(2 * (0:np-1) + 1) + diag(1:np-1, 1) + diag(1:np-1, -1);
  [V, D] = eig(J);
  [gst, k] = sort(diag(D));
  w = V(1, k)' .^ 2;
  x = ion.xyz' * 1e-10;                 % metres, as rows
  c6 = 4 * (ion.epsK' * c.kB) .* (ion.sigma' * 1e-10) .^ 6;
  c12 = 4 * (ion.epsK' * c.kB) .* (ion.sigma' * 1e-10) .^ 12;
  n = rows(ion.xyz);
  omega = spintrace_mex( ...
      4, np, 1500, ...                      % itn, inp, imp
      1, 1e-5, c.kB, gas.T, gst, mu, ...    % ihold, cmin, xk, t, gst, mu
      x(1, :), x(2, :), x(3, :), w, 1e-5, ...  % fx, fy, fz, w, sw1
      0, 0, 0, 0, ...                       % ifail, ifailc, azimuth, elevation (not read)
      gas.alpha * c.e2 / 2, n, ion.q', ...  % dipol, inatom, pcharge
      c6, c12, 6 * c6, 12 * c12, ...        % eox4_ro6, eox4_ro12, eox4_dro6, eox4_dro12
      ion.radius', ...                      % rad (angstrom): first impact-parameter guess
      1e-13, 1e-18, 100, ...                % maxTimeStep, minTimeStep, timeStepCorrector
      1, seed, nproc(), ...                 % fWrite (console), i2, Numthreads
      0, zeros(1, n), 0, 0, 1);             % qpol_calc (point gas), const_k, const1, const12, rr
  cs = omega(1, 1) * 1e20;
end

function K0 = reduced_mobility(cs, ion, gas)
  % Mason-Schamp: K = 3 z e / (16 N) sqrt(2 pi / (mu kB T)) / CCS, then K0 at
  % 273.15 K and 101325 Pa, in cm^2/(V s).
  c = constants();
  m_ion = sum(ion.mass) * c.amu;
  mu = gas.m * m_ion / (gas.m + m_ion);
  K = 3 * ion.z * c.qe / (16 * gas.rho) * sqrt(2 * pi / (mu * c.kB * gas.T)) / (cs * 1e-20);
  K0 = K * 1e4 * gas.rho / 2.6867811e25;
end

function c = constants()
  c.kB = 1.380649e-23;          % J/K
  c.amu = 1.66053906660e-27;    % kg
  c.qe = 1.602176634e-19;       % C
  c.e = c.qe;
  c.e2 = 2.307077552e-28;       % e^2 / (4 pi eps0), J m
end

function t = atom_type(el, xyz, k)
  % Hydrogens are typed by their nearest heavy atom.
  t = el{k};
  if strcmp(t, 'H')
    heavy = find(~strcmp(el, 'H'));
    [~, j] = min(sum((xyz(heavy, :) - xyz(k, :)) .^ 2, 2));
    t = ['H on ' el{heavy(j)}];
  end
end

function [el, xyz] = read_xyz(file)
  % An .xyz file: the atom count, a comment line, then "element x y z" (angstrom).
  f = fopen(file, 'r');
  if f < 0
    error('examples:molecule:file', 'cannot open %s', file);
  end
  n = str2double(fgetl(f));
  fgetl(f);
  rows = textscan(f, '%s %f %f %f', n);
  fclose(f);
  el = rows{1};
  xyz = [rows{2} rows{3} rows{4}];
  if numel(el) ~= n || any(isnan(xyz(:)))
    error('examples:molecule:file', '%s: expected %d atoms', file, n);
  end
end
