function test_shadowcast_host_errors()
  % An error of an interpreter function the module calls (here rng with a NaN
  % seed) ends the call through the module's own error path: it reaches the
  % caller with an identifier, and the next calls work as before, many times over.
  for k = 1:20
    try
      shadowcast_mex(0, 0, 0, 1, 100, 2, 1.7, 1, NaN, 1);
      error('shadowcast:test', 'a NaN seed was accepted by rng');
    catch err
      if ~strcmp(err.identifier, 'EMLRT:runTime:HostFunctionError')
        error('shadowcast:test', 'unexpected error %s: %s', err.identifier, err.message);
      end
    end
  end
  a = shadowcast_mex(0, 0, 0, 1, 2000, 4, 1.7, 1, 1, 1);
  if ~(abs(a - pi * 2.7^2) < 0.2 * pi * 2.7^2)
    error('shadowcast:test', 'area after the failed calls: %g', a);
  end
end
