function test_module_help()
  % The help file beside every built module: `help` prints it, with every input
  % named at its position; calls still reach the compiled module; and where the
  % module is missing a call reaches the help file, which refuses with an
  % identifier and says how to build. The input lists are the modules' own
  % argument lists, written out here independently of the help text.
  modules = {
    'orbitsweep_mex', 'orbitsweep', {'boxdomain', 'deltatenhance', 'random_C', ...
      'diffusive', 'multiplier', 'U_vel', 'z', 'e', 'm_w', 'Kb', 'T0', 'N_total', ...
      'rho_g', 'Kappa', 'n_rotations', 'Force_const', 'a', 'm_gas', 'v_c', 'v_c2', ...
      'v_c_return', 'DATA_atoms', 'Number_atoms', 'r_probe', 'v_c_t', 'epsili', ...
      'sigmai', 'sigma2i', 'seedn', 'ClassicHS', 'qpol'};
    'orbitdrift_mex', 'orbitdrift', {'boxdomain', 'deltatenhance', 'random_C', ...
      'diffusive', 'multiplier', 'U_vel', 'z', 'e', 'm_w', 'Kb', 'T0', 'N_total', ...
      'rho_g', 'Kappa', 'n_rotations', 'Force_const', 'a', 'm_gas', 'v_c', 'v_c2', ...
      'v_c_return', 'DATA_atoms', 'Number_atoms', 'r_probe', 'v_c_t', 'seedn', ...
      'ClassicHS', 'massarray', 'Move_pos', 'cfactor'};
    'spintrace_mex', 'spintrace', {'itn', 'inp', 'imp', 'ihold', 'cmin', 'xk', 't', ...
      'gst', 'mu', 'fx', 'fy', 'fz', 'w', 'sw1', 'ifail', 'ifailc', 'azimuth', ...
      'elevation', 'dipol', 'inatom', 'pcharge', 'eox4_ro6', 'eox4_ro12', ...
      'eox4_dro6', 'eox4_dro12', 'rad', 'maxTimeStep', 'minTimeStep', ...
      'timeStepCorrector', 'fWrite', 'i2', 'Numthreads', 'qpol_calc', 'const_k', ...
      'const1', 'const12', 'rr'};
    'shadowcast_mex', 'shadowcast', {'fx', 'fy', 'fz', 'radgas', 'randPoints', ...
      'nRot', 'rad', 'inatom', 'i2', 'Numthreads'}};
  for m = 1:rows(modules)
    [name, entry, inputs] = modules{m, :};
    check_help(name, inputs);
    check_calls_reach_module(name);
    check_missing_module_refuses(name, entry);
  end
end

function check_help(name, inputs)
  text = evalc(sprintf('help %s', name));
  lines = strsplit(get_help_text(name), "\n");
  assert_true(strncmp(strtrim(lines{1}), [name '  '], numel(name) + 2), ...
              sprintf('%s: the first help line is "%s  <summary>"', name, name));
  assert_true(~isempty(strfind(text, strtrim(lines{1}))), ...
              sprintf('%s: help prints the help file', name));
  % The call form names every input in order.
  call = regexp(get_help_text(name), ['= ' name '\(([^)]*)\)'], 'tokens', 'once');
  assert_true(~isempty(call), sprintf('%s: help shows the call form', name));
  listed = strtrim(strsplit(regexprep(call{1}, '[%\s]+', ' '), ','));
  assert_true(isequal(listed, inputs), sprintf('%s: the call form lists the inputs in order', name));
  % Every input has its own entry, at its position: "<k> <name> ...".
  for k = 1:numel(inputs)
    pattern = sprintf('(^|\\n)\\s*%d %s\\s', k, inputs{k});
    assert_true(~isempty(regexp(get_help_text(name), pattern, 'once')), ...
                sprintf('%s: input %d (%s) is described at its position', name, k, inputs{k}));
  end
end

function check_calls_reach_module(name)
  % Beside its help file the compiled module answers the call: no inputs raise
  % the module's own count error, not the help file's.
  assert_true(exist(name) == 3, sprintf('%s resolves to the compiled module', name));
  try
    feval(name);
    error('test:help', '%s: a call without inputs was accepted', name);
  catch err
    assert_true(strcmp(err.identifier, 'EMLRT:runTime:WrongNumberOfInputs'), ...
                sprintf('%s: the call reached the module (%s)', name, err.identifier));
  end
end

function check_missing_module_refuses(name, entry)
  % A folder with the help file and no module: the call reaches the .m file,
  % which names the identifier and the build command.
  src = fullfile(fileparts(which(name)), [name '.m']);
  assert_true(exist(src, 'file') == 2, sprintf('%s.m sits beside the module', name));
  folder = tempname();
  mkdir(folder);
  copyfile(src, folder);
  addpath(folder);
  unwind_protect
    expect_error(@() feval(name, 1, 2), [entry ':notBuilt:module'], 'scripts/build.sh');
  unwind_protect_cleanup
    rmpath(folder);
    delete(fullfile(folder, [name '.m']));
    rmdir(folder);
  end_unwind_protect
  assert_true(exist(name) == 3, sprintf('%s: the compiled module answers again', name));
end

function assert_true(c, what)
  if ~c
    error('test:help', 'failed: %s', what);
  end
end
