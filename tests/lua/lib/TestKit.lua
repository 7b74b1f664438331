-- The script-level test kit: checks, a tiny class system with the host's CreateInstance, a
-- call recorder, and a runner that plays one step per frame. Each case's Lua/Main.lua loads it:
--   local T = dofile(Application.dataPath .. "/../lib/TestKit.lua")   -- (through io, below)
-- The verdict goes to the engine log: "LUA TEST PASSED: <case>" and Application.Quit() when
-- every check held; "LUA CHECK FAILED: ..." error lines otherwise.
local T = {}

-- The host's localizer looks this table up once the main script has run.
LocalizedTexts = LocalizedTexts or {}

local failures = 0

function T.check(condition, what)
  if not condition then
    failures = failures + 1
    Debug.LogError("LUA CHECK FAILED: " .. tostring(what))
  end
  return condition
end

function T.eq(actual, expected, what)
  return T.check(actual == expected,
    tostring(what) .. ": expected [" .. tostring(expected) .. "], got [" .. tostring(actual) .. "]")
end

-- Classes: T.class(name[, base]); instances inherit through their metatable.
T.classes = {}
T.instances = {}
T.created = {}

function T.class(name, base)
  local c = { className = name }
  c.__index = c
  if base then setmetatable(c, { __index = base }) end
  T.classes[name] = c
  return c
end

-- The host calls this for every LuaComponent that binds; an unknown class gives nothing.
function CreateInstance(className, go)
  T.created[#T.created + 1] = className
  local c = T.classes[className]
  if not c then return nil end
  local instance = setmetatable({ gameObject = go }, c)
  T.instances[#T.instances + 1] = instance
  return instance
end

-- The recorder: T.note(text) appends; T.take() returns everything joined by "," and clears.
local calls = {}
function T.note(text) calls[#calls + 1] = tostring(text) end
function T.take()
  local text = table.concat(calls, ",")
  calls = {}
  return text
end

-- A class whose listed functions note their name and their arguments (userdata as "userdata").
function T.recordingClass(name, functions, base)
  local c = T.class(name, base)
  for _, f in ipairs(functions) do
    c[f] = function(self, ...)
      local parts = { f }
      for i = 1, select("#", ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) == "userdata" and "userdata" or tostring(v)
      end
      T.note(table.concat(parts, ":"))
    end
  end
  return c
end

-- An object made inactive, so that its components get their fields before they wake.
function T.inactive(name)
  local go = GameObject.New(name)
  go:SetActive(false)
  return go
end

-- Runs the steps one per frame (the first in the frame after this call); an error in a step is
-- a failed check. After the last step the verdict is logged and the run quits.
function T.run(caseName, steps)
  local index = 0
  local tick
  tick = function()
    index = index + 1
    local step = steps[index]
    if step == nil then
      UpdateBeat:Remove(tick)
      if failures == 0 then
        Debug.Log("LUA TEST PASSED: " .. caseName)
        Application.Quit()
      else
        Debug.LogError("LUA TEST FAILED: " .. caseName .. " (" .. failures .. " failed checks)")
      end
      return
    end
    local ok, err = xpcall(step, debug.traceback)
    T.check(ok, "step " .. index .. " raised: " .. tostring(err))
  end
  UpdateBeat:Add(tick)
end

return T
