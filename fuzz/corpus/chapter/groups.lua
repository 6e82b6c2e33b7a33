-- Groups inside groups, and functions that issue groups.
local function Inner() Parallel(function() Delay(0.1) Print("inner") end) end
local depth = 0
local function Nest()
  depth = depth + 1
  if depth < 3 then Sequence(Nest) end
  Delay(0)
end
function StartInvestigation()
  Sequence(function() Inner() Inner() end)
  Parallel(function() Sequence(Inner) Delay(0.2) end)
  Nest()
end
