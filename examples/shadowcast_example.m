function shadowcast_example()
  % Projected area of a small ion by shadowcast_mex: a ring of six carbon atoms
  % with six hydrogens (benzene-like, coordinates in metres, radii in angstrom),
  % seen by a helium atom of radius 1.0 angstrom, averaged over 1000 random
  % orientations with 2000 random points each, on up to 4 threads.
  ring = (0:5) * pi / 3;
  x = [1.39 * cos(ring), 2.47 * cos(ring)] * 1e-10;
  y = [1.39 * sin(ring), 2.47 * sin(ring)] * 1e-10;
  z = zeros(1, 12);
  rad = [1.70 * ones(1, 6), 1.10 * ones(1, 6)];
  radgas = 1.0;
  randPoints = 2000;
  nRot = 1000;
  seed = 1;
  threads = 4;
  area = shadowcast_mex(x, y, z, radgas, randPoints, nRot, rad, numel(x), seed, threads);
  fprintf('projected area of the ring with helium: %.2f A^2\n', area);

  % A single atom is a check: its shadow is a disc of radius rad + radgas.
  one = shadowcast_mex(0, 0, 0, radgas, 20000, 20, 1.70, 1, seed, threads);
  fprintf('one carbon atom: %.3f A^2 (pi (1.70 + 1.0)^2 = %.3f)\n', one, pi * 2.70^2);
end
