-- Chapter 2, "Lantern Street". The trail of the Marlowe lens leads to
-- Bruno's stall by the lamp, where Bruno stands before his counter; Vesperin
-- and Anna watch it from the bench until he gives himself away.

function CreateChapter(df)
  return df.Chapter(0, 1, "s00c01_new_chapter_title",
    {
      df.Character("vesperin", "name_vesperin"),
      df.Character("anna", "name_anna"),
      df.Character("bruno", "name_bruno"),
    },
    { df.Location("street", { "street" }) },
    { df.KeyPointPage(0, "s00c01_kp_stall", {}) },
    df.Newspaper("gazette", "s00c01_paper_title", "s00c01_paper_article", "s00c01_paper_author"),
    {})
end

function CreateInvestigation(df)
  return df.Investigation(1, {
    df.Mission(0, "s00c01_mission_1", {}, Steps(df, 1), 1, { "shelf_2" }, {}),
    df.Mission(1, "s00c01_mission_2", { 0 }, Steps(df, 2), 2, { "optic_4" }, {}),
    df.Mission(2, "s00c01_new_mission_3", { 1 }, Steps(df, 1), 1, { "book_2", "optic_3" }, {}),
  })
end

function CreateInteractiveEnvironment(df)
  local early = df.InvestigationRestrictionUnion("||", {
    df.InvestigationRestriction(0, "="),
    df.InvestigationRestriction(1, "<"),
  })
  return df.InteractiveEnvironment({
    df.InteractiveLocation("street", {
      df.InteractiveObject("street_lamp", {
        { df.InteractiveAction(function() Print("The lamp flickers.") end, early, {}, false) },
      }),
    }),
  })
end

function PrepareLocation()
  ChangeLocation("street")
end

function StartInvestigation()
  Video("lantern_street")
  ShowChapterTitle()
  ShowLocationCaption("s00c01_caption", "s00c01_caption_time")
  -- Bruno minds his stall all morning: his place is before its counter.
  MoveTo("bruno", "street_stall_keeper", 0)
  Parallel(function()
    Walk("vesperin", "street_bench_end", 1, true)
    Sequence(function()
      Walk("anna", "street_bench", 1, true)
      SetState("anna", "idle")
    end)
  end)
  CameraTo("anna", 0.6, 0, false)
  Conversation({
    { "anna", "default", "c01_open_1", "vesperin" },
    { "vesperin", "thinking", "c01_open_2", "anna" },
    { "bruno", "laugh", "c01_open_3", "vesperin" },
  })
  Print("Lantern Street: the stake-out begins")
end

function InvestigationStarted()
  MoveCamera("vesperin", 1, 0, 0, false)
end

function ApplyMission1Action0()
  Walk("vesperin", "street_crossing", 1, true)
  -- Bruno's van drives off: the street keeps it gone after a restart.
  SetActive("car", false)
  Conversation({
    { "vesperin", "surprised", "c01_m1_1", "anna" },
    { "anna", "worried", "c01_m1_2", "vesperin" },
  })
end

function ApplyMission2Action0()
  SetState("street_lamp", "off")
  Play("anna_f", "Wave_f", 0)
  Conversation({ { "bruno", "angry", "c01_m2_1", "vesperin" } })
end

function ApplyMission2Action1()
  -- Up to Bruno's stall: the detective before it, Anna at its side.
  WalkTogether("vesperin", "street_stall_front", "anna", "street_stall_side")
  Conversation({ { "vesperin", "default", "c01_m2_2", "bruno" } })
end

function ApplyMission3Action0()
  Conversation({
    { "bruno", "default", "c01_m3_1", "vesperin" },
    { "vesperin", "smile", "c01_m3_2", "anna" },
    { "anna", "happy", "c01_m3_3", "vesperin" },
  })
  SetState("street_lamp", "on")
  InvestigationCompleted()
end
