% Collision integrals with spintrace_mex: one Lennard-Jones site (epsilon/k =
% 100 K, sigma = 3 angstrom) colliding with a helium-like gas particle at 200 K,
% that is at the reduced temperature T* = 2. With the induced dipole off and the
% energies on a Gauss-Laguerre rule, omegaMean / (pi sigma^2) is the reduced
% collision integral Omega(l,s)* of the 12-6 potential.
%
%   addpath('<build>/mex'); run('spintrace_example.m')

kB = 1.380649e-23;             % Boltzmann constant, J/K (input xk)
epsk = 100; sigma = 3e-10;     % well depth / k (K) and diameter (m)
mu = 4 * 1.66053907e-27;       % reduced mass, kg
T = 200;                       % temperature, K

% Gauss-Laguerre rule on 16 points: reduced energies gst and weights w.
n = 16;
J = diag(2 * (0:n-1) + 1) + diag(1:n-1, 1) + diag(1:n-1, -1);
[V, D] = eig(J);
[gst, k] = sort(diag(D));
w = V(1, k)' .^ 2;

% Energy coefficients of the atom, and the gradient ones consistent with them.
c6 = 4 * epsk * kB * sigma^6;
c12 = 4 * epsk * kB * sigma^12;

itn = 4;          % cycles (random orientations)
imp = 20000;      % trajectories per energy point and cycle
rr = 2;           % highest order l and s
omegaMean = spintrace_mex( ...
    itn, n, imp, ...            % itn, inp, imp
    1, 1e-5, kB, T, gst, mu, ...% ihold, cmin, xk, t, gst, mu
    0, 0, 0, w, 1e-5, ...       % fx, fy, fz (one atom at the origin), w, sw1
    0, 0, 0, 0, ...             % ifail, ifailc, azimuth, elevation (not read)
    0, 1, 0, ...                % dipol (off), inatom, pcharge
    c6, c12, 6 * c6, 12 * c12, ...
    1.5, ...                    % rad (angstrom): first impact-parameter guess
    1e-13, 1e-18, 100, ...      % maxTimeStep, minTimeStep, timeStepCorrector
    1, 7, nproc(), ...          % fWrite (console), i2 (seed), Numthreads
    0, 0, 0, 0, rr);            % qpol_calc (single site), const_k, const1, const12, rr

Tstar = kB * T / (epsk * kB);
fit11 = 1.06036 / Tstar^0.15610 + 0.19300 / exp(0.47635 * Tstar) ...
        + 1.03587 / exp(1.52996 * Tstar) + 1.76474 / exp(3.89411 * Tstar);
printf('Omega(1,1)* = %.4f (Neufeld, Janzen and Aziz 1972: %.4f)\n', ...
       omegaMean(1, 1) / (pi * sigma^2), fit11);
disp(omegaMean / (pi * sigma^2));
