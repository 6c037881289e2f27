function test_spintrace_contract()
  % spintrace_mex in the real host: one rr x rr upper-triangular output for any
  % nargout up to 1, the host's checks and the module's own refusals with their
  % identifiers, and the same bits for every thread count.
  args = lj_case();
  om = spintrace_mex(args{:});
  assert_true(isequal(size(om), [2 2]), 'output is rr x rr');
  assert_true(om(2, 1) == 0 && all(om([1 3 4]) > 0), 'upper triangle only');
  spintrace_mex(args{:});
  assert_true(isequal(ans, om), 'nargout 0 returns the same matrix');

  expect_error(@() spintrace_mex(args{1:36}), 'EMLRT:runTime:WrongNumberOfInputs');
  try
    [a, b] = spintrace_mex(args{:});
    error('spintrace:test', 'two outputs were accepted');
  catch err
    assert_true(strcmp(err.identifier, 'EMLRT:runTime:TooManyOutputArguments'), err.identifier);
  end
  expect_error(@() spintrace_mex(with(args, 10, [0; 0]){:}), 'EMLRT:runTime:SizeMismatch');
  expect_error(@() spintrace_mex(with(args, 8, zeros(101, 1)){:}), 'EMLRT:runTime:SizeMismatch');
  expect_error(@() spintrace_mex(with(args, 1, 1i){:}), 'EMLRT:runTime:ComplexMismatch');
  expect_error(@() spintrace_mex(with(args, 7, single(100)){:}), 'EMLRT:runTime:ClassMismatch');

  expect_error(@() spintrace_mex(with(args, 1, -1){:}), 'spintrace:badCount:itn');
  expect_error(@() spintrace_mex(with(args, 4, 2){:}), 'spintrace:indexOutOfRange:ihold');
  expect_error(@() spintrace_mex(with(args, 2, 5){:}), 'spintrace:countExceedsLength:inp');
  expect_error(@() spintrace_mex(with(args, 20, 2){:}), 'spintrace:countExceedsLength:inatom');
  expect_error(@() spintrace_mex(with(args, 12, [0 1]){:}), 'spintrace:lengthMismatch:fz');
  expect_error(@() spintrace_mex(with(args, 5, 2){:}), 'spintrace:outOfRange:cmin');
  expect_error(@() spintrace_mex(with(args, 20, 0){:}), 'spintrace:startDistanceNotFound:sw1');

  for n = [-1 0 1 4 nproc()]
    assert_true(isequal(spintrace_mex(with(args, 32, n){:}), om), sprintf('Numthreads %d', n));
  end
  assert_true(isequal(spintrace_mex(with(args, 31, 7.9){:}), om), 'seed 7.9 is seed 7');
  assert_true(~isequal(spintrace_mex(with(args, 31, 8){:}), om), 'seed 8 draws other numbers');
  assert_true(isequal(size(spintrace_mex(with(args, 37, 0){:})), [0 0]), 'rr 0: empty');
end

function args = lj_case()
  % One Lennard-Jones atom (epsilon/k = 100 K, sigma = 3 angstrom) at T* = 1.
  kB = 1.380649e-23; eps = 100 * kB; sigma = 3e-10; mu = 4 * 1.66053907e-27;
  n = 3;
  J = diag(2 * (0:n-1) + 1) + diag(1:n-1, 1) + diag(1:n-1, -1);
  [V, D] = eig(J);
  [x, k] = sort(diag(D));
  w = V(1, k)' .^ 2;
  c6 = 4 * eps * sigma^6; c12 = 4 * eps * sigma^12;
  args = {1, n, 20, 1, 1e-5, kB, 100, x, mu, 0, 0, 0, w, 1e-5, 0, 0, zeros(1, 0), 0, ...
          0, 1, 0, c6, c12, 6 * c6, 12 * c12, 1.5, 1e-13, 1e-18, 100, 3, 7, 4, 0, 0, 0, 0, 2};
end

function args = with(args, k, value)
  args{k} = value;
end

function expect_error(fn, id)
  try
    fn();
  catch err
    assert_true(strcmp(err.identifier, id), sprintf('expected %s, got %s: %s', id, ...
                err.identifier, err.message));
    return;
  end
  error('spintrace:test', 'expected error %s', id);
end

function assert_true(c, what)
  if ~c
    error('spintrace:test', 'failed: %s', what);
  end
end
