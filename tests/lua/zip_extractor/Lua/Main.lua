-- ZipExtractor from Lua in the real host: the bootstrap's extractor copies a folder and extracts
-- an archive with progress and Done; an archive with a climbing entry name ends in one Failed
-- call with the error text, and nothing lands outside the target.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local here = Application.dataPath
local out = Application.temporaryCachePath .. "/zip_extractor"
local calls = {}
local extractor

local function wait() end

function Main()
  T.run("zip_extractor", {
    function()
      extractor = ZipExtractor.Instance
      T.check(extractor ~= nil, "the bootstrap object carries an extractor")
      T.check(ZipExtractor.Instance == extractor, "the same extractor every time")
      extractor:SetReportInterval(-1)
      extractor:SetCallback(function(status, arg) calls[#calls + 1] = status .. ":" .. tostring(arg) end)
      extractor:Extract(here .. "/pack.zip", out, here .. "/Lua")
    end,
    wait, wait, wait, wait, wait, wait, wait,
    function()
      T.eq(calls[#calls], ZipExtractStatus.Done .. ":nil", "Done comes last")
      T.eq(calls[1], ZipExtractStatus.Progress .. ":20", "the copied script counts first: 1 of 5")
      T.eq(GameUtility.ReadText(out .. "/data/b.txt"), "B", "an extracted file")
      T.check(GameUtility.FileExists(out .. "/Main.lua"), "the copied script")
      T.check(GameUtility.DirectoryExists(out .. "/empty"), "a folder entry")
      calls = {}
      extractor:Extract(here .. "/bad.zip", out .. "/bad", nil)
    end,
    wait, wait,
    function()
      T.eq(#calls, 1, "one call")
      T.check(calls[1]:find("^" .. ZipExtractStatus.Failed .. ":") ~= nil, "it is Failed")
      T.check(calls[1]:find("../escape.txt", 1, true) ~= nil, "it names the entry")
      T.check(not GameUtility.FileExists(out .. "/escape.txt"), "nothing climbed out")
      T.check(not GameUtility.FileExists(out .. "/bad/fine.txt"), "nothing was written")
    end,
  })
end
