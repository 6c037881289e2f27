function test_orbitsweep_cross_section()
  % One Lennard-Jones atom in helium without induced dipole: the cross section is
  % pi sigma^2 Omega(1,1)*(T*), with Omega(1,1)* from the fit of Neufeld, Janzen
  % and Aziz, J. Chem. Phys. 57, 1100 (1972) (Hirschfelder, Curtiss and Bird
  % tabulate 1.439 at T* = 1).
  kB = 1.380649e-23; amu = 1.66053906660e-27;
  sigma = 3.0; epsK = 30; Tstar = 1; N = 100000;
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
  % 1.6 % standard deviation at 1e5 trajectories: four of them.
  if abs(out{8} / expected - 1) > 0.065
    error('cross section %g, expected %g', out{8}, expected);
  end
  if out{6} ~= N
    error('trajectory count %g', out{6});
  end
  % The same call again gives the same bits.
  again = cell(1, 11);
  [again{:}] = orbitsweep_mex(args{:});
  if ~isequal(again, out)
    error('a repeated call differs');
  end
end
