function test_orbitdrift_contract()
  % orbitdrift_mex in Octave: argument counts and input checks with their
  % identifiers, the outputs and their shapes, U_vel unchanged, the caller's
  % Move_pos unchanged although the engine centres and turns its copy, one domain
  % line per orientation, the module's own refusals, and a massless site.
  args = small_ion();

  expect_error(@() orbitdrift_mex(args{1:29}), 'EMLRT:runTime:WrongNumberOfInputs', '30');
  bad = args; bad{7} = 1 + 2i;
  expect_error(@() orbitdrift_mex(bad{:}), '', 'z');
  bad = args; bad{28} = ones(5, 2);
  expect_error(@() orbitdrift_mex(bad{:}), '', 'massarray');
  bad = args; bad{29} = zeros(10, 4);
  expect_error(@() orbitdrift_mex(bad{:}), '', 'Move_pos');
  bad = args; bad{22} = zeros(5, 8);
  expect_error(@() orbitdrift_mex(bad{:}), '', 'DATA_atoms');

  % The engine's refusals, before anything is printed.
  refusals = {23, 4, 'orbitdrift:badInput:Number_atoms'; ...
              28, [12; 12; 12; 12; -1], 'orbitdrift:badInput:massarray'; ...
              29, zeros(9, 3), 'orbitdrift:badInput:Move_pos'; ...
              4, 0.5, 'orbitdrift:badInput:diffusive'; ...
              19, 0, 'orbitdrift:badInput:v_c'; ...
              12, Inf, 'orbitdrift:badInput:N_total'};
  for r = 1:rows(refusals)
    bad = args; bad{refusals{r, 1}} = refusals{r, 2};
    text = evalc('expect_error(@() orbitdrift_mex(bad{:}), refusals{r, 3}, args_name(refusals{r, 3}))');
    if ~isempty(text)
      error('%s: printed [%s]', refusals{r, 3}, text);
    end
  end
  bad = args; bad{27} = 0; bad{15} = 2;
  expect_error(@() orbitdrift_mex(bad{:}), 'orbitdrift:badInput:n_rotations', 'n_rotations');
  bad = args; bad{22} = [0 0 0 0]; bad{23} = 1; bad{24} = 0; bad{1} = 0;
  bad{28} = 12; bad{29} = zeros(2, 3);
  expect_error(@() orbitdrift_mex(bad{:}), 'orbitdrift:degenerateDomain', 'injection');
  % Atoms without a positive radius and no margin: some of thirty turns would
  % line them up along an axis. Refused before the first domain line.
  bad = args; bad{22} = args{22}(:, 1:4); bad{24} = -1.8; bad{1} = 0; bad{15} = 30;
  text = evalc('expect_error(@() orbitdrift_mex(bad{:}), ''orbitdrift:degenerateDomain'', ''injection'')');
  if ~isempty(text)
    error('degenerate domain: printed [%s] before the refusal', text);
  end

  % No requested output still builds output 1, trunc(n_rotations) x 3.
  a = args; a{15} = 3.7;
  evalc('orbitdrift_mex(a{:}); first = ans;');
  if ~isequal(size(first), [3 3])
    error('output 1 without request: %s', mat2str(size(first)));
  end

  % All sixteen outputs.
  out = cell(1, 16);
  a = args; a{6} = NaN;
  text = evalc('[out{:}] = orbitdrift_mex(a{:});');
  lines = strsplit(text, "\n");
  lines = lines(~cellfun(@isempty, lines));
  if numel(lines) ~= 2 || ~all(ismember(lines, {'SPHERE ', 'BOX '}))
    error('expected one domain line per orientation, got [%s]', text);
  end
  if ~isequal(size(out{1}), [2 3]) || out{2} ~= 1 || ~isnan(out{5})
    error('outputs 1, 2, 5');
  end
  for k = [3 4 6 8 16]
    if out{k} ~= 0
      error('output %d should be 0', k);
    end
  end
  for k = 13:15
    if ~isequal(size(out{k}), [0 0])
      error('output %d should be empty', k);
    end
  end
  u = typecast(uint64(hex2dec('7FF00000DEADBEEF')), 'double');
  a = args; a{6} = u;
  [~, ~, ~, ~, o5] = orbitdrift_mex(a{:});
  if typecast(o5, 'uint64') ~= typecast(u, 'uint64')
    error('U_vel changed its bits');
  end

  % The caller's frames are untouched, in both modes.
  P = args{29};
  a = args; a{15} = 3;
  orbitdrift_mex(a{:});
  if ~isequal(a{29}, P) || ~isequal(args{29}, P)
    error('Move_pos changed in the random mode');
  end
  a{27} = 0;
  orbitdrift_mex(a{:});
  if ~isequal(a{29}, P)
    error('Move_pos changed in the axis mode');
  end

  % No orientation: 0 x 3, trajectory count 0, nothing printed.
  a = args; a{15} = 0;
  text = evalc('[out{:}] = orbitdrift_mex(a{:});');
  if ~isequal(size(out{1}), [0 3]) || out{7} ~= 0 || ~isempty(text)
    error('no orientation: %s, %g, [%s]', mat2str(size(out{1})), out{7}, text);
  end

  % A massless site (a dummy or virtual atom, mass 0) is accepted, and the call
  % computes finite cross sections and mobilities; the site's mass does not
  % change the size of the ion (2000 trajectories: about 10 % noise).
  a = args; a{12} = 2000;
  evalc('[out{:}] = orbitdrift_mex(a{:});');
  carbon = out{9};
  a{28}(2) = 0;
  evalc('[out{:}] = orbitdrift_mex(a{:});');
  cs = [out{9} out{10} out{11} out{12}];
  if ~all(isfinite(cs)) || abs(out{9} / carbon - 1) > 0.4
    error('massless site: outputs 9 to 12 are %s (all carbon: %g)', mat2str(cs), carbon);
  end

  % Four columns: the ion is the charge z at its centre.
  a = args; a{22} = a{22}(:, 1:4);
  evalc('[out{:}] = orbitdrift_mex(a{:});');
  if ~isequal(size(out{1}), [2 3])
    error('four-column atoms');
  end
end

function name = args_name(id)
  parts = strsplit(id, ':');
  name = ['''' parts{end} ''''];
end

function args = small_ion()
  % A five-atom cation (three partial charges summing to +1) with carbon masses and
  % two recorded frames, in nitrogen at 300 K.
  kB = 1.380649e-23; amu = 1.66053906660e-27;
  m = 28.0134 * amu; T = 300; F = 2 * 1.71e-30 * 2.307077552e-28 / m;
  vct = sqrt(2 * kB * T / m);
  D = [-3 0 0 1.7 1/3; -1.5 0.1 -0.05 1.7 1/3; 0 0.2 0 1.7 1/3; ...
       1.5 0 -0.05 1.7 NaN; 3 0.1 0 1.7 NaN];
  n = rows(D);
  P = [D(:, 1:3); D(:, 1:3) + [0 0.01 0]];
  args = {1, 50, 0, 1, 3, 7.5, 1, 1.602176634e-19, 500 * amu, kB, T, 40, ...
          101325 / (kB * T), m * F / (4 * kB * T), 2, F, 0.5, m, vct, vct, vct, D, n, 1, ...
          vct, 7, 1, 12.011 * ones(n, 1), P, 1};
end
