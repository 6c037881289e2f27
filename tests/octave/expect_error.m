% expect_error(f, id, word): calls f, which must raise the error `id` (any
% identifier when id is empty) with a message that contains `word`.
function expect_error(f, id, word)
  try
    f();
  catch err
    if ~isempty(id) && ~strcmp(err.identifier, id)
      error('expected %s, got %s: %s', id, err.identifier, err.message);
    end
    if isempty(strfind(err.message, word))
      error('message should name %s: %s', word, err.message);
    end
    return;
  end
  error('no error raised (expected %s)', id);
end
