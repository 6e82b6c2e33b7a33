-- String patterns of every kind, on short subjects: the harness grows
-- the subjects and the patterns.
function StartInvestigation()
  local s = ("a"):rep(20)
  Print(string.find(s, ("a*"):rep(3) .. "b"))
  Print(string.find(s, ".-.-b"))
  Print(string.match("key=value", "^(%w+)=(%w*)$"))
  for w in string.gmatch("one two three", "%a+") do Print(w) end
  Print(string.gsub(s, "(a)(a?)", "%2%1", 5))
  Print(string.find(s, "%f[%w]a+", 1, false), string.find(s, "aa", 1, true))
  Print(string.rep("ab", 3, ","), string.format("%5.2f|%q|%x", 1.5, "x\n", 255))
end
