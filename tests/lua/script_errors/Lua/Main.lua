-- A script error after start-up is logged and the run goes on: an update handler raises once in
-- one frame and keeps being called in the frames after it. The host then ends the run with exit
-- status 1 and the number of script errors (the case runner checks the status).
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local calls, raisedAt = 0, nil

local function flaky()
  calls = calls + 1
  if calls == 2 then
    raisedAt = Time.frameCount
    error("flaky handler gave up once")
  end
end

function Main()
  UpdateBeat:Add(flaky)
  T.run("script_errors", {
    function() end,
    function() end,
    function() end,
    function()
      T.check(raisedAt ~= nil, "the handler raised")
      T.check(calls >= 4, "the handler was called again after its error (calls: " .. calls .. ")")
      UpdateBeat:Remove(flaky)
    end,
  })
end
