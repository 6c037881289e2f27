function test_probe_memory()
  % Output blocks handed to the host are released by the host: 300 calls that
  % each return 1.2 MB must not grow the process by anything like 350 MB.
  v = rand(150000, 1);
  [~, ~, x] = probe_mex(0, 0, v);
  clear x
  r0 = rss_kb();
  for k = 1:300
    [~, ~, x] = probe_mex(0, 0, v);
  end
  growth = rss_kb() - r0;
  if growth > 50000
    error('probe:test', 'process grew by %d kB over 300 calls', growth);
  end
end

function r = rss_kb()
  s = fileread('/proc/self/status');
  t = regexp(s, 'VmRSS:\s*(\d+)', 'tokens');
  r = str2double(t{1}{1});
end
