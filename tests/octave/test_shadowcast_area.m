function test_shadowcast_area()
  % shadowcast_mex in the real host: projected areas against exact geometry.
  % One atom gives its disc in every orientation; the orientation of a call is
  % the one the interpreter's generator gives after rng(i2); two atoms of
  % different radii average to the mean shadow over random orientations
  % (reference by quadrature); thread counts 0, 1 and all agree within the
  % Monte Carlo error; no orientations give NaN.

  % One atom, off the origin, one orientation per call.
  R = 1.2 + 0.3;
  exact = pi * R^2;
  for seed = [1 2 17]
    a = shadowcast_mex(3e-10, -2e-10, 5e-10, 0.3, 20000, 1, 1.2, 1, seed, 4);
    assert_near(a, exact, 4 * point_error(exact, 4 * R^2, 20000), 'one atom');
  end

  % Two atoms of different radii: the exact shadow of the orientation that the
  % interpreter's generator gives for the seed.
  p1 = [1.0 -0.5 0.3];
  p2 = [2.2 1.0 2.0];
  r = [1.0 1.6];
  g = 0.2;
  fx = [p1(1) p2(1)] * 1e-10;
  fy = [p1(2) p2(2)] * 1e-10;
  fz = [p1(3) p2(3)] * 1e-10;
  for seed = [1 4 12]
    rng(seed);
    q = randn(4, 1);
    q = q / norm(q);
    M = rotation_matrix(q);
    c1 = M * p1';
    c2 = M * p2';
    s = hypot(c1(1) - c2(1), c1(2) - c2(2));
    want = union_of_discs(r(1) + g, r(2) + g, s);
    box = (max(c1(1) + r(1) + g, c2(1) + r(2) + g) - min(c1(1) - r(1) - g, c2(1) - r(2) - g)) * ...
          (max(c1(2) + r(1) + g, c2(2) + r(2) + g) - min(c1(2) - r(1) - g, c2(2) - r(2) - g));
    a = shadowcast_mex(fx, fy, fz, g, 100000, 1, r, 2, seed, 2);
    assert_near(a, want, 4 * point_error(want, box, 100000), sprintf('orientation of seed %d', seed));
  end

  % Averaged over orientations: cos(theta) uniform on [0, 1] for the angle
  % between the view and the line of the centres.
  d = norm(p2 - p1);
  f = @(u) arrayfun(@(v) union_of_discs(r(1) + g, r(2) + g, d * sqrt(1 - v^2)), u);
  m1 = integral(f, 0, 1);
  m2 = integral(@(u) f(u).^2, 0, 1);
  nRot = 400;
  nPts = 3000;
  boxMax = (d + r(1) + r(2) + 2 * g)^2;
  sigma = sqrt((m2 - m1^2 + point_error(m1, boxMax, nPts)^2) / nRot);
  results = zeros(1, 3);
  counts = [0 1 nproc()];
  for k = 1:3
    results(k) = shadowcast_mex(fx, fy, fz, g, nPts, nRot, r, 2, 11, counts(k));
    assert_near(results(k), m1, 4 * sigma, sprintf('mean shadow, %d threads', counts(k)));
  end
  % Same orientations for the three calls: only the points differ.
  pe = point_error(m1, boxMax, nPts * nRot);
  assert_near(results(2), results(1), 4 * sqrt(2) * pe, 'threads 0 and 1');
  assert_near(results(3), results(1), 4 * sqrt(2) * pe, 'threads 0 and all');

  if ~isnan(shadowcast_mex(fx, fy, fz, g, 100, 0, r, 2, 1, 4))
    error('shadowcast:test', 'no orientations must give NaN');
  end
end

function e = point_error(area, box, n)
  p = area / box;
  e = box * sqrt(p * (1 - p) / n);
end

function A = union_of_discs(r1, r2, s)
  if s >= r1 + r2
    A = pi * (r1^2 + r2^2);
  elseif s <= abs(r1 - r2)
    A = pi * max(r1, r2)^2;
  else
    lens = r1^2 * acos((s^2 + r1^2 - r2^2) / (2 * s * r1)) + ...
           r2^2 * acos((s^2 + r2^2 - r1^2) / (2 * s * r2)) - ...
           0.5 * sqrt((-s + r1 + r2) * (s + r1 - r2) * (s - r1 + r2) * (s + r1 + r2));
    A = pi * (r1^2 + r2^2) - lens;
  end
end

function M = rotation_matrix(q)
  a = q(1); b = q(2); c = q(3); d = q(4);
  M = [a^2 + b^2 - c^2 - d^2, 2 * (b * c - a * d), 2 * (b * d + a * c);
       2 * (b * c + a * d), a^2 - b^2 + c^2 - d^2, 2 * (c * d - a * b);
       2 * (b * d - a * c), 2 * (c * d + a * b), a^2 - b^2 - c^2 + d^2];
end

function assert_near(a, b, tol, what)
  if ~(abs(a - b) <= tol)
    error('shadowcast:test', '%s: %.6g differs from %.6g by more than %.3g', what, a, b, tol);
  end
end
