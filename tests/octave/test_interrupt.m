function test_interrupt()
  % Ctrl-C in the interpreter (SIGINT to the process, here sent by a shell started
  % in the background) while a module call runs: the call ends soon after with
  % the host's break error, which the script can catch like any other, and the
  % next call gives the same result as an uninterrupted one.
  [small, big] = ions();
  ref = cell(1, 5);
  [ref{:}] = orbitsweep_mex(small{:});
  interrupted(@() orbitsweep_mex(big{:}), 'orbitsweep_mex');
  again = cell(1, 5);
  [again{:}] = orbitsweep_mex(small{:});
  for k = 1:5
    if ~isequal(typecast(ref{k}(:), 'uint64'), typecast(again{k}(:), 'uint64'))
      error('orbitsweep_mex output %d differs after the interrupted call', k);
    end
  end

  % With a = 0 every contact scatters off the atoms, and in the attractive field
  % of this ion about a quarter of the particles are trapped between its
  % overlapping atoms for good: one trajectory alone would run all 2147483647
  % flights, most of an hour.
  interrupted(@() orbitdrift_mex(trapped_ion(){:}), 'orbitdrift_mex (trapped trajectory)');

  % One atom: every orientation shows the same disc.
  disc = {3e-10, -2e-10, 5e-10, 0.3, 20000, 4, 1.2, 1, 1, 4};
  a = shadowcast_mex(disc{:});
  wide = {[1 2.2] * 1e-10, [-0.5 1] * 1e-10, [0.3 2] * 1e-10, 0, 2e5, 5000, [1 1.6], 2, 1, 4};
  interrupted(@() shadowcast_mex(wide{:}), 'shadowcast_mex');
  % Orientations drawn one by one from the interpreter's generator: the interrupt
  % also reaches the interpreter while the module calls it.
  % The draws come in batches, so this call is short (about a second for 4e6
  % orientations): the interrupt comes early.
  many = wide; many{5} = 1; many{6} = 4e6;
  interrupted(@() shadowcast_mex(many{:}), 'shadowcast_mex (serial draws)', 0.25);
  b = shadowcast_mex(disc{:});
  exact = pi * 1.5^2;
  tol = 4 * 9 * sqrt((exact / 9) * (1 - exact / 9) / 80000);
  if abs(a - exact) > tol || abs(b - exact) > tol
    error('shadowcast_mex disc area %g before, %g after; exact %g', a, b, exact);
  end
end

function interrupted(call, name, delay)
  if nargin < 3
    delay = 1;
  end
  system(sprintf('sleep %g; kill -INT %d', delay, getpid()), false, 'async');
  t = tic;
  id = '';
  try
    call();
  catch err
    id = err.identifier;
  end
  after = toc(t) - delay;
  if ~strcmp(id, 'EMLRT:runTime:UserBreak')
    error('%s: interrupted call ended with "%s" after %.2f s', name, id, toc(t));
  end
  % Well under a second in the optimised build on an idle machine. The bound
  % leaves room for the sanitizer build on a busy machine; the identifier above is
  % what shows that the interrupt stopped the call, which left alone runs for
  % tens of seconds.
  if after > 10
    error('%s: the call ran on for %.2f s after the interrupt', name, after);
  end
end

function [small, big] = ions()
  % A five-atom cation in nitrogen at 300 K (a few dozen trajectories), and a
  % 216-atom cube of atoms with one charge (seconds of trajectories on all cores).
  D = [-3.1 0.2 0 1.7 0.3; -1.4 -0.6 0.3 1.7 NaN; 0 0.1 -0.2 1.7 0.4; ...
       1.5 0.7 0.1 1.7 NaN; 3.0 -0.3 0.4 1.7 0.3];
  small = case_for(D, 40);
  [x, y, z] = ndgrid((-2.5:2.5) * 1.5);
  C = [x(:) y(:) z(:) 1.7 * ones(numel(x), 1) NaN(numel(x), 1)];
  C(1, 5) = 1;
  big = case_for(C, 3e4);
end

function args = case_for(D, ntraj)
  kB = 1.380649e-23; amu = 1.66053906660e-27;
  m = 28.0134 * amu; T = 300; F = 2 * 1.71e-30 * 2.307077552e-28 / m;
  vct = sqrt(2 * kB * T / m);
  n = rows(D);
  args = {1, 50, 0, 0, 0, 7.5, 1, 1.602176634e-19, 500 * amu, kB, T, ntraj, ...
          101325 / (kB * T), m * F / (4 * kB * T), 2, F, 0, m, vct, 0, 0, D, n, 1, vct, ...
          1e-21 * ones(n, 1), (3.4e-10)^6 * ones(n, 1), (3.4e-10)^12 * ones(n, 1), 7, 1, 0};
end

function args = trapped_ion()
  % Five overlapping atoms in a line, three partial charges of 1/3, masses of
  % carbon, two frames; polarisability ten times nitrogen's, a = 0.
  kB = 1.380649e-23; amu = 1.66053906660e-27;
  m = 28.0134 * amu; T = 300; F = 20 * 1.71e-30 * 2.307077552e-28 / m;
  vct = sqrt(2 * kB * T / m);
  D = [(-3:1.5:3)' [0 0.1 0.2 0 0.1]' [0 -0.05 0 -0.05 0]' 1.7 * ones(5, 1) [1 1 1 NaN NaN]' / 3];
  P = [D(:, 1:3); D(:, 1:3) + [0 0.01 0]];
  args = {1, 50, 0, 1, 2147483647, 0, 1, 1.602176634e-19, 500 * amu, kB, T, 40, ...
          101325 / (kB * T), m * F / (4 * kB * T), 1, F, 0, m, vct, vct, vct, D, 5, 1, ...
          vct, 7, 1, 12.011 * ones(5, 1), P, 1};
end
