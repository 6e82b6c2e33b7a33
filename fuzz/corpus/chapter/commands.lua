function CreateChapter(df)
  return df:Chapter(0, 3, "t", {df:Character("vesperin", "v"), df:Character("anna", "a")}, {df:Location("office", {"office"})}, {}, nil, {})
end
function CreateInvestigation(df)
  return df:Investigation(2, {df:Mission(0, "m1", {}, {df:SimpleAction(), df:ActionWithTimer(5, "k")}, 2, {"optic_1"}, {}),
                              df:Mission(1, "m2", {0}, {df:Action(3, 0, "n")}, 1, {"book_1"}, {df:Speech({"s"})})})
end
function CreateInteractiveEnvironment(df)
  return df:InteractiveEnvironment({df:InteractiveLocation("office", {df:InteractiveObject("cabinet",
    {{df:InteractiveAction(function() Print("x") end, df:InvestigationRestrictionUnion("or", {df:InvestigationRestriction(1, ">")}), {"anna"}, true)}})})})
end
function PrepareLocation() SetupLocation(function() SetActive("lamp", true) end) ChangeLocation("office") end
function StartInvestigation()
  local t = {}
  for i = 1, 10 do t[#t + 1] = string.format("%d:%s", i, string.rep("a", i)) end
  Print(table.concat(t, ","))
  Print(string.gsub("door=open", "(%w+)=(%w+)", "%2=%1"))
  Print(bit32.band(0xff, 0x0f), math.floor(2.5), tostring(nil))
  StartDialog()
  Say("vesperin", "default", "k1", "anna", "", "", "", false, true)
  EndDialog()
  Parallel(function() Walk("vesperin", "office_desk", 1, true) Walk("anna", "office_door", 2, false) end)
  Sequence(function() SetTo("anna", "office_desk") Delay(0.5) Play("anna", "idle", 0) end)
  MoveCamera("vesperin", 1, 1, 1, "linear")
  SetState("lamp", "right")
  Delay(1)
end
function InvestigationStarted() SetActive("lamp", false) end
function ApplyMission1Action0() Walk("vesperin", "office_door", 1, true) end
function ApplyMission1Action1() InvestigationCompleted() end
function ApplyMission2Action0() ChangeLocation("street") PlayLevel(false) end
