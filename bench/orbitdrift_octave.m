% Wall time of one orbitdrift_mex call in Octave on an ion whose every atom
% carries a partial charge (the many-charge kernel): SITES atoms (default 1000)
% in a ball of about 15 cubic angstrom per atom, charges of either sign adding
% up to +1, carbon masses, two recorded frames, in nitrogen at 300 K, TRAJ
% trajectories (default 2000) in each of two random orientations through a
% sphere, at most FLIGHTS flights each (multiplier, default 100). The thread
% count is the host's (OMP_NUM_THREADS). Run, for example:
%   OMP_NUM_THREADS=8 SITES=1000 TRAJ=2000 MEXDIR=build/mex \
%     octave-cli --norc --no-history bench/orbitdrift_octave.m
addpath(getenv('MEXDIR'));
n = str2double(getenv('SITES')); if isnan(n), n = 1000; end
traj = str2double(getenv('TRAJ')); if isnan(traj), traj = 2000; end
flights = str2double(getenv('FLIGHTS')); if isnan(flights), flights = 100; end
rand('seed', 7);
R = 1.53 * n ^ (1 / 3);
D = zeros(n, 5);
k = 0;
while k < n
  p = (2 * rand(1, 3) - 1) * R;
  if sum(p .^ 2) <= R ^ 2
    k = k + 1;
    D(k, 1:3) = p;
  end
end
q = 0.5 * (rand(n, 1) - 0.5);
D(:, 4) = 1.7;
D(:, 5) = q - mean(q) + 1 / n;
kB = 1.380649e-23; amu = 1.66053906660e-27;
m = 28.0134 * amu; T = 300; F = 2 * 1.71e-30 * 2.307077552e-28 / m;
vct = sqrt(2 * kB * T / m);
P = [D(:, 1:3); D(:, 1:3) + 0.01];
args = {0, 10, 1, 1, flights, 7.5, 1, 1.602176634e-19, 500 * amu, kB, T, traj, ...
        101325 / (kB * T), m * F / (4 * kB * T), 2, F, 0.9, m, vct, 1.3293 * vct, vct, D, n, 1.8, ...
        vct, 7, 1, 12.011 * ones(n, 1), P, 1};
tic; evalc('out = orbitdrift_mex(args{:});'); t = toc;
printf('sites %d, trajectories %d x 2, threads %s: %.3f s, %.1f trajectories/s (checksum %.17g)\n', ...
       n, traj, getenv('OMP_NUM_THREADS'), t, 2 * traj / t, sum(out(:)));
