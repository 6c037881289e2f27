function test_shadowcast_contract()
  % The entry contract of shadowcast_mex in the real host: argument counts, the
  % first bad input named, the checks of the counts with their identifiers, and
  % the module still working after every error.
  fx = [1 2.2] * 1e-10; fy = [-0.5 1] * 1e-10; fz = [0.3 2] * 1e-10; r = [1 1.6];
  ok = @(varargin) shadowcast_mex(varargin{:});

  expect_error(@() shadowcast_mex(fx, fy, fz, 0, 100, 2, r, 2, 1), 'EMLRT:runTime:WrongNumberOfInputs', 'shadowcast');
  expect_error(@() two_outputs(fx, fy, fz, r), 'EMLRT:runTime:TooManyOutputArguments', 'shadowcast');
  expect_error(@() shadowcast_mex(single(fx), fy, fz, 0, 100, 2, r, 2, 1, 2), 'EMLRT:runTime:ClassMismatch', 'fx');
  expect_error(@() shadowcast_mex(fx, [fy; fy], fz, 0, 100, 2, r, 2, 1, 2), 'EMLRT:runTime:SizeMismatch', 'fy');
  expect_error(@() shadowcast_mex(fx, fy, fz, 1i, 100, 2, r, 2, 1, 2), 'EMLRT:runTime:ComplexMismatch', 'radgas');
  expect_error(@() shadowcast_mex(fx, fy, fz, 0, 100, [2 2], r, 2, 1, 2), 'EMLRT:runTime:SizeMismatch', 'nRot');

  cases = {
    % randPoints, nRot, inatom, identifier, text in the message
    100, -1, 2, 'EMLRT:runTime:NegativeValue', 'line 10, column 12';
    100, 2.5, 2, 'EMLRT:runTime:NonIntegerValue', 'line 10, column 12';
    100, 3e9, 2, 'shadowcast:input:countTooLarge', 'nRot';
    1e10, 2, 2, 'shadowcast:input:countTooLarge', 'randPoints';
    100, 2, 3, 'EMLRT:runTime:SubAssignSizeMismatch', 'line 20, column 5';
    10.5, 2, 2, 'EMLRT:runTime:NonIntegerValue', 'line 44, column 5';
    -1, 2, 2, 'EMLRT:runTime:NegativeValue', 'eml_rand_mt19937ar_stateful';
  };
  for k = 1:rows(cases)
    [np, nr, na, id, text] = cases{k, :};
    expect_error(@() shadowcast_mex(fx, fy, fz, 0, np, nr, r, na, 1, 4), id, text);
  end
  expect_error(@() shadowcast_mex(fx, fy(1), fz, 0, 100, 2, r, 2, 1, 4), ...
               'MATLAB:catenate:matrixDimensionMismatch', 'fy');
  expect_error(@() shadowcast_mex(fx, fy, fz, 0, 100, 2, r(1), 2, 1, 4), ...
               'EMLRT:runTime:IndexOutOfBounds', 'rad');
  expect_error(@() shadowcast_mex(zeros(1, 0), zeros(1, 0), zeros(1, 0), 0, 100, 3, zeros(1, 0), 0, 1, 4), ...
               'Coder:toolbox:eml_min_or_max_varDimZero', 'empty');

  a = shadowcast_mex(fx, fy, fz, 0, 1000, 4, r, 2, 1, 4);
  if ~(isscalar(a) && isfinite(a) && a > 0)
    error('shadowcast:test', 'the module must work after the errors');
  end
  shadowcast_mex(fx, fy, fz, 0, 100, 1, r, 2, 1, 1);
  if numel(ans) ~= 1
    error('shadowcast:test', 'nargout 0 must still give one result');
  end
end

function two_outputs(fx, fy, fz, r)
  [a, b] = shadowcast_mex(fx, fy, fz, 0, 100, 2, r, 2, 1, 2);
end

function expect_error(fn, id, text)
  try
    fn();
  catch err
    if ~strcmp(err.identifier, id)
      error('shadowcast:test', 'expected %s, got %s (%s)', id, err.identifier, err.message);
    end
    if isempty(strfind(err.message, text))
      error('shadowcast:test', 'message of %s does not name %s: %s', id, text, err.message);
    end
    return;
  end
  error('shadowcast:test', 'expected error %s', id);
end
