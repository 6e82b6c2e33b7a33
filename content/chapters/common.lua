-- Common code of the sample story: small helpers over the commands that
-- every chapter may call. It runs once, before the first chapter.

-- A conversation. Each line is {speaker, expression, text key, listener};
-- the expression defaults to "default" and the listener to nobody.
function Conversation(lines)
  StartDialog()
  for _, line in ipairs(lines) do
    Say(line[1], line[2] or "default", line[3], line[4] or "", "", "", "", false, true)
  end
  EndDialog()
end

-- Two characters set off together; the group ends when both have arrived.
function WalkTogether(a, pointA, b, pointB)
  Parallel(function()
    Walk(a, pointA, 1, true)
    Walk(b, pointB, 1, true)
  end)
end

-- The steps of a mission: the first a plain one, the rest as given.
function Steps(df, count)
  local steps = { df:SimpleAction() }
  for i = 2, count do steps[i] = df.SimpleAction() end
  return steps
end
