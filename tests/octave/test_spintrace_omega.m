function test_spintrace_omega()
  % The reduced collision integrals of one Lennard-Jones site from spintrace_mex
  % against the fit of Neufeld, Janzen and Aziz, J. Chem. Phys. 57, 1100 (1972).
  % 64000 trajectories (4 cycles x 16 energies x 1000) scatter the result with
  % a relative standard deviation of about 2.7 %; the tolerance is four of them.
  kB = 1.380649e-23; epsk = 100; sigma = 3e-10; mu = 4 * 1.66053907e-27;
  Tstar = 2;
  n = 16;
  J = diag(2 * (0:n-1) + 1) + diag(1:n-1, 1) + diag(1:n-1, -1);
  [V, D] = eig(J);
  [x, k] = sort(diag(D));
  w = V(1, k)' .^ 2;
  c6 = 4 * epsk * kB * sigma^6; c12 = 4 * epsk * kB * sigma^12;
  om = spintrace_mex(4, n, 1000, 1, 1e-5, kB, Tstar * epsk, x, mu, 0, 0, 0, w, 1e-5, 0, 0, ...
                     0, 0, 0, 1, 0, c6, c12, 6 * c6, 12 * c12, 1.5, 1e-13, 1e-18, 100, 3, ...
                     5, nproc(), 0, 0, 0, 0, 2) / (pi * sigma^2);
  T = Tstar;
  fit11 = 1.06036 / T^0.15610 + 0.19300 / exp(0.47635 * T) + 1.03587 / exp(1.52996 * T) ...
          + 1.76474 / exp(3.89411 * T);
  fit22 = 1.16145 / T^0.14874 + 0.52487 / exp(0.77320 * T) + 2.16178 / exp(2.43787 * T) ...
          - 6.435e-4 * T^0.14874 * sin(18.0323 * T^-0.76830 - 7.27371);
  if abs(om(1, 1) / fit11 - 1) > 0.11 || abs(om(2, 2) / fit22 - 1) > 0.11
    error('spintrace:test', 'Omega* (%g, %g) against the fit (%g, %g)', om(1, 1), om(2, 2), ...
          fit11, fit22);
  end
  if om(2, 1) ~= 0
    error('spintrace:test', 'element (2,1) below the diagonal is %g', om(2, 1));
  end
end
