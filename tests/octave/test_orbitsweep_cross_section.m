function test_orbitsweep_cross_section()
  % One Lennard-Jones atom in helium without induced dipole: the cross section is
  % pi sigma^2 Omega(1,1)*(T*), with Omega(1,1)* from the fit of Neufeld, Janzen
  % and Aziz, J. Chem. Phys. 57, 1100 (1972) (Hirschfelder, Curtiss and Bird
  % tabulate 1.439 at T* = 1).
  kB = 1.380649e-23; amu = 1.66053906660e-27;
  sigma = 3.0; epsK = 30; Tstar = 1;
  % The relative standard deviation, measured over twelve seeds, is 0.31 % at 1e6
  % trajectories and falls as 1/sqrt(N); the bound is four of them and 0.3 % for
  % the fit, the truncation at 3 sigma and the time step: 1.2 % at 2e6. Under the
  % sanitizer, which runs every step several times slower, 1e5 and 4.2 %.
  if isempty(strfind(getenv('LD_PRELOAD'), 'asan'))
    N = 2e6;
  else
    N = 1e5;
  end
  bound = 4 * 0.0031 * sqrt(1e6 / N) + 0.003;
  m = 4.002602 * amu; T = Tstar * epsK; vct = sqrt(2 * kB * T / m);
  D = [0 0 0 3 * sigma - 2];   % the injection sphere reaches 3 sigma
  args = {1, 300, 0, 0, 0, 0, 1, 1.602176634e-19, 1000 * amu, kB, T, N, ...
          101325 / (kB * T), 1, 1, 0, 0, m, vct, 0, 0, D, 1, 0, vct, ...
          epsK * kB, (sigma * 1e-10)^6, (sigma * 1e-10)^12, 3, 1, 0};
  out = cell(1, 11);
  [out{:}] = orbitsweep_mex(args{:});
  omega = 1.06036 / Tstar^0.15610 + 0.19300 / exp(0.47635 * Tstar) + ...
          1.03587 / exp(1.52996 * Tstar) + 1.76474 / exp(3.89411 * Tstar);
  expected = pi * sigma^2 * omega;
  if abs(out{8} / expected - 1) > bound
    error('cross section %g, expected %g within %.2g %%', out{8}, expected, 100 * bound);
  end
  if out{6} ~= N
    error('trajectory count %g', out{6});
  end
  % The same call again gives the same bits.
  args{12} = 2e4;
  first = cell(1, 11);
  again = cell(1, 11);
  [first{:}] = orbitsweep_mex(args{:});
  [again{:}] = orbitsweep_mex(args{:});
  if ~isequal(again, first)
    error('a repeated call differs');
  end
end
