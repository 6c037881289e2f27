% shadowcast_mex  Mean projected area of an ion over random orientations, by random points.
%   Reference of the compiled module: call form, inputs, outputs, units, traps.
%   The full guide, with how to converge a value, is docs/modules.md.
%
%   area = shadowcast_mex(fx, fy, fz, radgas, randPoints, nRot, rad, inatom,
%        i2, Numthreads)
%
%   The ion is turned to nRot random orientations; in each, randPoints random
%   points in the bounding box of its shadow along z are tested against the
%   discs of radius rad + radgas around the atoms, and the hit fraction times
%   the box area is that orientation's projected area. The result is the mean
%   over the orientations. Exactly 10 inputs, every one a real double; one
%   output.
%
%   Inputs (row = 1 x n, at most 150000; scalar = 1 x 1):
%    1 fx            row, m. Atom x coordinates (multiplied by 1e10 inside to
%                    meet the radii in angstrom).
%    2 fy            row, m. Atom y coordinates (as long as fx).
%    3 fz            row, m. Atom z coordinates (as long as fx).
%    4 radgas        scalar, angstrom. Radius of the gas atom, added to every
%                    atom radius (e.g. 1.0 for He).
%    5 randPoints    scalar, integer >= 0. Random points per orientation.
%    6 nRot          scalar, integer >= 0. Number of random orientations.
%    7 rad           row, angstrom. Atom radii (at least inatom of them).
%    8 inatom        scalar, integer. Number of atoms: numel(fx).
%    9 i2            scalar. Seed of the orientations.
%   10 Numthreads    scalar. Threads of the loop over orientations; <= 0 or
%                    NaN runs it on one thread.
%
%   Output:
%    area            scalar, angstrom^2. The mean projected area (NaN when nRot
%                    or randPoints is 0). It is a projection approximation,
%                    not a momentum-transfer cross section: for the same radii
%                    it lies below the hard-sphere value of orbitdrift_mex.
%
%   Threads and reproducibility: Numthreads sets the threads. i2 fixes the
%   orientations, but the random points continue their streams from call to
%   call (a new Octave session starts them afresh): the same inputs give a
%   different value in every call, and the value depends on Numthreads. Their
%   spread is the statistical error.
%
%   Prints nothing. Ctrl-C stops a call with the error EMLRT:runTime:UserBreak.
%
%   Traps:
%   - Coordinates in angstrom (with rad in angstrom) give 0 without a message:
%     multiply them by 1e-10.
%   - fx, fy, fz and rad are rows (1 x n): a column is refused.
%   - Calls with the same i2 differ (see above): average several calls, or
%     raise nRot and randPoints.
%
%   See also orbitsweep_mex, orbitdrift_mex, spintrace_mex.
