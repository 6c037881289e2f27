function run_examples()
  % Runs every module example found next to this file, in a fixed order.
  names = {'orbitsweep_example', 'orbitdrift_example', 'spintrace_example', 'shadowcast_example', ...
           'molecule_example'};
  ran = 0;
  for k = 1:numel(names)
    if exist([names{k} '.m'], 'file') == 2
      fprintf('--- %s\n', names{k});
      feval(names{k});
      ran = ran + 1;
    end
  end
  if ran == 0
    error('examples:none', 'no module example found');
  end
end
