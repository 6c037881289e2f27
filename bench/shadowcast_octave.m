% Wall time of shadowcast_mex calls in Octave for an ion like the one of
% bench_shadowcast (10000 atoms in a globe of radius 29 angstrom, radii 1.0 to
% 1.9 angstrom, gas radius 1.0), 64 orientations of 400 points, on 1 and on 8
% threads, alternately. Run:
%   MEXDIR=build/mex octave-cli --norc --no-history bench/shadowcast_octave.m
addpath(getenv('MEXDIR'));
rand('seed', 7);
n = 10000; x = []; y = []; z = [];
while numel(x) < n
  p = 2 * rand(1, 3) - 1;
  if sum(p .^ 2) <= 1
    x(end + 1) = p(1) * 29e-10; y(end + 1) = p(2) * 29e-10; z(end + 1) = p(3) * 29e-10;
  end
end
rad = 1.0 + 0.9 * rand(1, n);
for threads = [1 8 1 8]
  t = zeros(1, 150);
  for k = 1:numel(t)
    tic; a = shadowcast_mex(x, y, z, 1.0, 400, 64, rad, n, 1, threads); t(k) = toc;
  end
  printf('threads %d: median %.3f ms, fastest %.3f ms\n', threads, 1e3 * median(t), 1e3 * min(t));
end
