function test_properties_record()
  % The properties record of every module in the real host: a 1 x 1 struct with
  % the module's fields in order, the entry-point struct with its six fields, the
  % values of each module, empty fields where nothing is set, and two calls that
  % give equal records, before and after the host has loaded the module. A
  % module that is not part of the build is reported and skipped.
  mexdir = fileparts(which('record_mex'));
  four = {'Version', 'ResolvedFunctions', 'EntryPoints', 'CoverageInfo'};
  modules = {
    % module, entry, inputs, outputs, version, time stamp, file date, outer fields
    'orbitsweep_mex', 'orbitsweep', 31, 16, '9.4.0.949201 (R2018a) Update 6', ...
        738219.7358912037, '04-Mar-2021 17:39:41', four;
    'orbitdrift_mex', 'orbitdrift', 30, 16, '9.4.0.813654 (R2018a)', ...
        737527.0955555555, '12-Apr-2019 02:17:36', four;
    'spintrace_mex', 'spintrace', 37, 1, '9.12.0.1956245 (R2022a) Update 2', ...
        738720.8961689814, '18-Jul-2022 21:30:29', ...
        {'Version', 'ResolvedFunctions', 'Checksum', 'EntryPoints', 'CoverageInfo', 'IsPolymorphic'};
    'shadowcast_mex', 'shadowcast', 10, 1, '9.11.0.1837725 (R2021b) Update 2', ...
        738555.6477430556, '03-Feb-2022 15:32:45', ...
        {'Version', 'ResolvedFunctions', 'EntryPoints', 'CoverageInfo', 'IsPolymorphic'};
  };
  entryFields = {'Name'; 'NumberOfInputs'; 'NumberOfOutputs'; 'ConstantInputs'; 'FullPath'; 'TimeStamp'};
  for k = 1:rows(modules)
    [module, entry, nin, nout, version, stamp, when, outer] = modules{k, :};
    file = fullfile(mexdir, [module '.mex']);
    if ~exist(file, 'file')
      printf('SKIPPED: %s is not part of this build\n', module);
      continue;
    end
    r = record_mex(double(file));
    where = module;
    assert_eq(class(r), 'struct', where);
    assert_eq(size(r), [1 1], where);
    assert_eq(fieldnames(r), outer(:), [where ' fields']);
    assert_eq(r.Version, version, [where ' Version']);
    assert_eq(class(r.ResolvedFunctions), 'double', [where ' ResolvedFunctions']);
    assert_eq(size(r.ResolvedFunctions), [0 0], [where ' ResolvedFunctions']);
    assert_true(isempty(r.CoverageInfo), [where ' CoverageInfo']);
    if isfield(r, 'IsPolymorphic')
      assert_true(isempty(r.IsPolymorphic), [where ' IsPolymorphic']);
    end
    if isfield(r, 'Checksum')
      assert_eq(class(r.Checksum), 'char', [where ' Checksum']);
      assert_eq(size(r.Checksum), [1 22], [where ' Checksum']);
    end

    ep = r.EntryPoints;
    assert_eq(class(ep), 'struct', [where ' EntryPoints']);
    assert_eq(size(ep), [1 1], [where ' EntryPoints']);
    assert_eq(fieldnames(ep), entryFields, [where ' EntryPoints fields']);
    assert_eq(ep.Name, entry, [where ' Name']);
    assert_eq(class(ep.NumberOfInputs), 'double', [where ' NumberOfInputs']);
    assert_eq(ep.NumberOfInputs, nin, [where ' NumberOfInputs']);
    assert_eq(ep.NumberOfOutputs, nout, [where ' NumberOfOutputs']);
    assert_eq(class(ep.ConstantInputs), 'logical', [where ' ConstantInputs']);
    assert_eq(size(ep.ConstantInputs), [1 nin], [where ' ConstantInputs']);
    assert_true(~any(ep.ConstantInputs), [where ' ConstantInputs all false']);
    assert_eq(class(ep.FullPath), 'char', [where ' FullPath']);
    assert_true(exist(ep.FullPath, 'file') == 2, [where ' FullPath names a file: ' ep.FullPath]);
    assert_eq(class(ep.TimeStamp), 'double', [where ' TimeStamp']);
    assert_eq(ep.TimeStamp, stamp, [where ' TimeStamp']);
    assert_eq(datestr(ep.TimeStamp), when, [where ' TimeStamp as a date']);

    again = record_mex(double(file));
    assert_true(isequal(r, again), [where ' two calls give equal records']);

    % The same record while the host holds the module loaded after a call.
    try
      feval(module);
    catch err
      assert_eq(err.identifier, 'EMLRT:runTime:WrongNumberOfInputs', [where ' call without inputs']);
    end
    assert_true(isequal(record_mex(double(file)), r), [where ' record of the loaded module']);
    clear(module);
  end

  try
    record_mex(double(fullfile(mexdir, 'no_such_module.mex')));
    error('properties:test', 'a missing module gave a record');
  catch err
    assert_eq(err.identifier, 'record_mex:module:noRecord', 'missing module');
  end
end

function assert_eq(got, want, what)
  if ~isequal(got, want)
    error('properties:test', '%s: got %s, want %s', what, disp_text(got), disp_text(want));
  end
end

function assert_true(cond, what)
  if ~cond
    error('properties:test', '%s', what);
  end
end

function s = disp_text(v)
  s = strtrim(disp(v));
  s = strrep(s, sprintf('\n'), ' ');
end
