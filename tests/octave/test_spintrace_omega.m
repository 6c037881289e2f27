function test_spintrace_omega()
  % The reduced collision integrals of one Lennard-Jones site from spintrace_mex
  % against the fit of Neufeld, Janzen and Aziz, J. Chem. Phys. 57, 1100 (1972),
  % and the ratio C* = Omega(1,2)* / Omega(1,1)* = 1 + (T*/3) dln Omega(1,1)*/dT*
  % (exact for any potential) from the same fit.
  % Over eight seeds at 640000 trajectories (1 cycle x 16 energies x 40000, only
  % impact parameters with 1 - cos chi above 1e-3) the relative standard
  % deviations were 0.55 % (Omega(1,1)*), 0.21 % (Omega(2,2)*) and 0.16 % (C*);
  % each bound is four of them and 0.3 % for the fit, the energy rule and the
  % truncation. The sanitizer build runs 64000 trajectories and the bounds grow
  % with 1/sqrt(count).
  kB = 1.380649e-23; epsk = 100; sigma = 3e-10; mu = 4 * 1.66053907e-27;
  Tstar = 2;
  if isempty(strfind(getenv('LD_PRELOAD'), 'asan'))
    imp = 40000;
  else
    imp = 4000;
  end
  scale = sqrt(40000 / imp);
  n = 16;
  J = diag(2 * (0:n-1) + 1) + diag(1:n-1, 1) + diag(1:n-1, -1);
  [V, D] = eig(J);
  [x, k] = sort(diag(D));
  w = V(1, k)' .^ 2;
  c6 = 4 * epsk * kB * sigma^6; c12 = 4 * epsk * kB * sigma^12;
  om = spintrace_mex(1, n, imp, 1, 1e-3, kB, Tstar * epsk, x, mu, 0, 0, 0, w, 1e-5, 0, 0, ...
                     0, 0, 0, 1, 0, c6, c12, 6 * c6, 12 * c12, 1.5, 1e-13, 1e-18, 100, 3, ...
                     5, nproc(), 0, 0, 0, 0, 2) / (pi * sigma^2);
  T = Tstar;
  fit11 = 1.06036 / T^0.15610 + 0.19300 / exp(0.47635 * T) + 1.03587 / exp(1.52996 * T) ...
          + 1.76474 / exp(3.89411 * T);
  slope11 = -0.15610 * 1.06036 / T^1.15610 - 0.47635 * 0.19300 / exp(0.47635 * T) ...
            - 1.52996 * 1.03587 / exp(1.52996 * T) - 3.89411 * 1.76474 / exp(3.89411 * T);
  fit22 = 1.16145 / T^0.14874 + 0.52487 / exp(0.77320 * T) + 2.16178 / exp(2.43787 * T) ...
          - 6.435e-4 * T^0.14874 * sin(18.0323 * T^-0.76830 - 7.27371);
  cstar = 1 + (T / 3) * slope11 / fit11;
  dev = [om(1, 1) / fit11, om(2, 2) / fit22, (om(1, 2) / om(1, 1)) / cstar] - 1;
  bound = 4 * [0.0055, 0.0021, 0.0016] * scale + 0.003;
  if any(abs(dev) > bound)
    error('spintrace:test', ['Omega(1,1)*, Omega(2,2)*, C* off the fit by %s, ' ...
          'bounds %s'], mat2str(dev, 3), mat2str(bound, 3));
  end
  if om(2, 1) ~= 0
    error('spintrace:test', 'element (2,1) below the diagonal is %g', om(2, 1));
  end
end
