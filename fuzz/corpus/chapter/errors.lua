-- A chapter with mistakes a pack written elsewhere makes.
function CreateChapter(df) return df:Chapter("zero", 1e12, nil, 5, {}, {}, nil, {}) end
function CreateInvestigation(df) return df:Investigation(-1, {df:Mission(0, "m", {}, {}, -5, {42}, {})}) end
function PrepareLocation() ChangeLocation("nowhere") Walk(nil, 3) end
function StartInvestigation() local s = "" for i = 1, 100 do s = s .. i end Say() error("x") end
Walk("top", "level")
