function test_orbitsweep_contract()
  % orbitsweep_mex in Octave: argument counts and input checks with their
  % identifiers, the outputs and their shapes in both modes, U_vel unchanged.
  args = small_ion();

  expect_error(@() orbitsweep_mex(args{1:30}), 'EMLRT:runTime:WrongNumberOfInputs', '31 inputs');
  bad = args; bad{7} = 1 + 2i;
  expect_error(@() orbitsweep_mex(bad{:}), '', "'z'");
  bad = args; bad{22} = zeros(5, 8);
  expect_error(@() orbitsweep_mex(bad{:}), '', "'DATA_atoms'");
  bad = args; bad{23} = 4;
  expect_error(@() orbitsweep_mex(bad{:}), 'orbitsweep:badInput:Number_atoms', ...
               "'Number_atoms'");
  bad = args; bad{27} = bad{27}(1:3);
  expect_error(@() orbitsweep_mex(bad{:}), 'orbitsweep:badInput:sigmai', "'sigmai'");
  bad = args; bad{22}(2, 1) = NaN;
  expect_error(@() orbitsweep_mex(bad{:}), 'orbitsweep:badInput:DATA_atoms', "'DATA_atoms'");
  bad = args; bad{15} = Inf;
  expect_error(@() orbitsweep_mex(bad{:}), 'orbitsweep:badInput:n_rotations', "'n_rotations'");
  bad = args; bad{29} = NaN;
  expect_error(@() orbitsweep_mex(bad{:}), 'orbitsweep:badInput:seedn', "'seedn'");

  % No requested output still gives the first one.
  orbitsweep_mex(args{:});
  if ans ~= 1
    error('first output without request: %g', ans);
  end

  % U_vel comes back as it went in, NaN included.
  a = args; a{6} = NaN;
  [o1, o2, o3, o4] = orbitsweep_mex(a{:});
  if ~isnan(o4) || o1 ~= 1 || o2 ~= 0 || o3 ~= 0
    error('outputs 1 to 4: %g %g %g %g', o1, o2, o3, o4);
  end

  % All sixteen: empties 12 to 14, output 16 by mode.
  out = cell(1, 16);
  [out{:}] = orbitsweep_mex(args{:});
  for k = 12:14
    if ~isequal(size(out{k}), [0 0])
      error('output %d should be empty', k);
    end
  end
  if ~isequal(out{16}, zeros(3, 3))
    error('random mode: output 16 should be 3 x 3 zeros');
  end
  if ~(out{8} > 0 && isfinite(out{8}) && out{8} == out{10})
    error('cross sections %g %g', out{8}, out{10});
  end
  a = args; a{30} = 0; a{15} = 4;
  [out{:}] = orbitsweep_mex(a{:});
  if ~isequal(size(out{16}), [4 3]) || ~all(isfinite(out{16}(:)))
    error('axis mode: output 16 should be 4 x 3, finite');
  end
  a{15} = 0;
  [out{:}] = orbitsweep_mex(a{:});
  if ~isequal(size(out{16}), [0 3]) || out{9} ~= 0 || ~isinf(out{11})
    error('axis mode without orientations');
  end

  % The random mode reports NaN mobilities once, after the walk.
  a = args; a{12} = 0; a{15} = 3;
  text = evalc('orbitsweep_mex(a{:});');
  if ~strcmp(text, sprintf('one here\n'))
    error('expected one line "one here", got [%s]', text);
  end
end

function args = small_ion()
  % A five-atom cation (three partial charges summing to +1) in nitrogen at 300 K.
  kB = 1.380649e-23; amu = 1.66053906660e-27;
  m = 28.0134 * amu; T = 300; F = 2 * 1.71e-30 * 2.307077552e-28 / m;
  vct = sqrt(2 * kB * T / m);
  D = [-3.1 0.2 0 1.7 0.3; -1.4 -0.6 0.3 1.7 NaN; 0 0.1 -0.2 1.7 0.4; ...
       1.5 0.7 0.1 1.7 NaN; 3.0 -0.3 0.4 1.7 0.3];
  n = rows(D);
  args = {1, 50, 0, 0, 0, 7.5, 1, 1.602176634e-19, 500 * amu, kB, T, 40, ...
          101325 / (kB * T), m * F / (4 * kB * T), 2, F, 0, m, vct, 0, 0, D, n, 1, vct, ...
          1e-21 * ones(n, 1), (3.4e-10)^6 * ones(n, 1), (3.4e-10)^12 * ones(n, 1), 7, 1, 0};
end
