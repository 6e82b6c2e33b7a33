-- Chapter 1, "The Missing Lens". Anna's shop has lost the lens of a famous
-- camera the day before it was to be sold; she brings the case to
-- Vesperin's office. Three missions: hear her out, search the office with
-- her, and name the thief.

function CreateChapter(df)
  return df:Chapter(0, 0, "s00c00_chapter_title",
    {
      df:Character("vesperin", "name_vesperin"),
      df:Character("anna", "name_anna"),
      df:Character("pennyworth", "name_pennyworth"),
    },
    { df:Location("office", { "office" }) },
    { df:KeyPointPage(0, "s00c00_kp_visit", {}), df:KeyPointPage(1, "s00c00_kp_lens", { 0 }) },
    df:Newspaper("gazette", "s00c00_paper_title", "s00c00_paper_article", "s00c00_paper_author"),
    {
      df:ReturningNotificationsKeyPoint(1, {
        df:ReturningNotification("s00c00_back_title", "s00c00_back_text"),
      }),
    })
end

function CreateInvestigation(df)
  return df:Investigation(1, {
    -- The board tutorial's merges make the first mission's cost.
    df:Mission(0, "s00c00_mission_1", {}, Steps(df, 1), 1, { "optic_3" },
      { df:Speech({ "c00_m1_hint" }) }),
    df:Mission(1, "s00c00_mission_2", { 0 },
      { df:SimpleAction(), df:ActionWithTimer(600, "s00c00_m2_hurry") }, 2, { "optic_2", "book_1" }, {}),
    df:Mission(2, "s00c00_mission_3", { 1 }, { df:Action(3, 0, "s00c00_m3_next") }, 1, { "optic_4" }, {}),
  })
end

function CreateInteractiveEnvironment(df)
  local afterTheSearch = df.InvestigationRestrictionUnion("and", {
    df:InvestigationRestriction(2, ">="),
  })
  return df:InteractiveEnvironment({
    df:InteractiveLocation("office", {
      df:InteractiveObject("cabinet", {
        { df:InteractiveAction(function() Print("The cabinet is locked.") end, afterTheSearch, { "vesperin" }, false) },
        {},
        { df:InteractiveAction(function() Print("Only old case files.") end, nil, {}, true) },
      }),
    }),
  })
end

function PrepareLocation()
  -- Once the office has loaded, its lamp is lit for the evening.
  SetupLocation(function()
    SetState("lamp", "on")
  end)
  ChangeLocation("office")
end

function StartInvestigation()
  ChapterText("s00c00_intro")
  ShowChapterTitle()
  ShowLocationCaption("s00c00_caption", "s00c00_caption_time")
  SetTo("anna", "office_door")
  Sequence(function()
    Walk("anna", "office_center", 1, true)
    Parallel(function()
      Walk("vesperin", "office_desk", 1, true)
      Sequence(function()
        Delay(0.5)
        Play("anna", "Wave", 0)
      end)
    end)
  end)
  MoveCamera("anna", 1, 0, 0, false)
  Conversation({
    { "anna", "worried", "c00_open_1", "vesperin" },
    { "vesperin", "default", "c00_open_2", "anna" },
    { "anna", "worried", "c00_open_3", "vesperin" },
    { "vesperin", "thinking", "c00_open_4", "anna" },
    { "pennyworth", "default", "c00_open_5" },
  })
  -- To the board: serving Anna's order opens the first step.
  PlayLevel(false)
end

function InvestigationStarted()
  -- The restore entries have put everyone back and the camera keeps its
  -- stored view; Anna only needs to stand at ease.
  Play("anna", "Idle", 0)
end

function ApplyMission1Action0()
  Conversation({
    { "vesperin", "smile", "c00_m1_1", "anna" },
    { "anna", "happy", "c00_m1_2", "vesperin" },
  })
  Walk("vesperin", "office_cabinet", 1, true)
  SetState("cabinet", "open")
  Play("vesperin", "Talk", 0.5)
  Conversation({ { "vesperin", "surprised", "c00_m1_3", "anna" } })
end

function ApplyMission2Action0()
  WalkTogether("vesperin", "office_window", "anna", "office_desk")
  SetupAnim("vesperin", "Talk", {})
  Conversation({
    { "anna", "default", "c00_m2_1", "vesperin" },
    { "vesperin", "thinking", "c00_m2_2", "anna" },
  })
  ResetAnim("vesperin")
end

function ApplyMission2Action1()
  -- Anna joins the detective at the window, on a spot of her own beside him,
  -- and the butler comes up to the desk with his news.
  WalkTogether("anna", "office_window_side", "pennyworth", "office_desk_side")
  Conversation({
    { "pennyworth", "smile", "c00_m2_3" },
    { "vesperin", "default", "c00_m2_4" },
  })
  ApplyAnim("vesperin")
  Delay(1)
end

function ApplyMission3Action0()
  Walk("vesperin", "office_center", 1, true)
  Conversation({
    { "vesperin", "smile", "c00_m3_1", "anna" },
    { "anna", "angry", "c00_m3_2", "vesperin" },
    { "vesperin", "default", "c00_m3_3", "anna" },
  })
  SetState("cabinet", "closed")
  InvestigationCompleted()
end
