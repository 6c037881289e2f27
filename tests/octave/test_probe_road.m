function test_probe_road()
  % The road of a call through a module, in the real host: count errors with
  % their identifiers, one output for nargout 0, errors from a parallel loop,
  % handed-over arrays, and a fresh first-call set-up after the module is cleared.
  expect_error(@() probe_mex(0, 0), 'EMLRT:runTime:WrongNumberOfInputs');
  expect_error(@() probe_mex(0, 0, [], 4), 'EMLRT:runTime:WrongNumberOfInputs');
  try
    [a, b, c, d, e] = probe_mex(0, 0, []);
    error('probe:test', 'five outputs were accepted');
  catch err
    assert_eq(err.identifier, 'EMLRT:runTime:TooManyOutputArguments');
  end
  probe_mex(0, 0, [1; 2]);
  assert_eq(numel(ans), 1);

  [setups, s, twice] = probe_mex(0, 0, [1.5; -2; 4]);
  assert_eq(setups, 1);
  assert_eq(s, 3.5);
  assert_eq(twice, [3; -4; 8]);
  for k = 1:50
    [~, ~, big] = probe_mex(0, 0, (1:1000)');
  end
  assert_eq(big(end), 2000);

  expect_error(@() probe_mex(1, 40, []), 'probe:loop:iterationFailed');
  assert_eq(probe_mex(2, 1000, []), 1000);
  expect_error(@() probe_mex('x', 0, []), 'EMLRT:runTime:ClassMismatch');
  expect_error(@() probe_mex(0, 0, sparse([1; 2])), 'EMLRT:runTime:SparseInput');
  expect_error(@() probe_mex(0, 0, single([1; 2])), 'EMLRT:runTime:ClassMismatch');
  expect_error(@() probe_mex(0, 1i, []), 'EMLRT:runTime:ComplexMismatch');
  expect_error(@() probe_mex(0, 0, [1 2 3]), 'EMLRT:runTime:SizeMismatch');

  clear probe_mex
  assert_eq(probe_mex(0, 0, []), 1);
  assert_eq(probe_mex(0, 0, []), 1);
end

function expect_error(fn, id)
  try
    fn();
  catch err
    assert_eq(err.identifier, id);
    return;
  end
  error('probe:test', 'expected error %s', id);
end

function assert_eq(a, b)
  if ~isequal(a, b)
    error('probe:test', 'mismatch: %s vs %s', mat2str(a), mat2str(b));
  end
end
