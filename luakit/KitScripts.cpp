#include "luakit/KitScripts.h"

namespace luakit {

// Event: listeners called in the order they were added, each as listener(obj, ...) when added
// with an object and listener(...) otherwise. Listeners may be added or removed while the
// event runs: an added one runs from the next time, a removed one no longer runs. A listener's
// error is reported (luakit.reporterror) and the others still run.
//
// UpdateBeat, LateUpdateBeat and FixedUpdateBeat are raised each frame by the looper through
// luakit.Update(deltaTime, unscaledDeltaTime), luakit.LateUpdate() and
// luakit.FixedUpdate(fixedDeltaTime).
const char* const kStartupScript = R"lua(
local setmetatable, type, error, xpcall, pcall, tostring = setmetatable, type, error, xpcall, pcall, tostring
local traceback, report = debug.traceback, luakit.reporterror

local Event = {}
Event.__index = Event

function Event.New(name)
  return setmetatable({ name = name or "event", list = {}, running = 0, dirty = false }, Event)
end

-- The error object's own conversion may fail too: there is a line either way.
local function errorText(e)
  local ok, text = pcall(tostring, e)
  if ok and type(text) == "string" then return text end
  local why = type(text) == "string" and text or type(text)
  if ok then why = "it returned a " .. why end
  return "(error object is a " .. type(e) .. " value; its __tostring failed: " .. why .. ")"
end

local function onError(e)
  report(errorText(e), traceback("", 2))
  return e
end

function Event:Add(func, obj)
  if type(func) ~= "function" then error("Event:Add needs a function, got " .. type(func), 2) end
  local handle = { func = func, obj = obj }
  local list = self.list
  list[#list + 1] = handle
  return handle
end

function Event:AddListener(handle)
  local list = self.list
  handle.removed = nil
  list[#list + 1] = handle
  return handle
end

local function compact(self)
  if self.running > 0 or not self.dirty then return end
  local kept = {}
  for _, h in ipairs(self.list) do
    if not h.removed then kept[#kept + 1] = h end
  end
  self.list = kept
  self.dirty = false
end

function Event:Remove(func, obj)
  for _, h in ipairs(self.list) do
    if not h.removed and h.func == func and h.obj == obj then
      h.removed = true
      self.dirty = true
      break
    end
  end
  compact(self)
end

function Event:RemoveListener(handle)
  if handle and not handle.removed then
    handle.removed = true
    self.dirty = true
  end
  compact(self)
end

function Event:Count()
  local n = 0
  for _, h in ipairs(self.list) do
    if not h.removed then n = n + 1 end
  end
  return n
end

function Event:Clear()
  for _, h in ipairs(self.list) do h.removed = true end
  self.dirty = true
  compact(self)
end

function Event:__call(...)
  local list = self.list
  local n = #list
  self.running = self.running + 1
  for i = 1, n do
    local h = list[i]
    if not h.removed then
      if h.obj ~= nil then
        xpcall(h.func, onError, h.obj, ...)
      else
        xpcall(h.func, onError, ...)
      end
    end
  end
  self.running = self.running - 1
  compact(self)
end

_G.Event = Event
_G.UpdateBeat = Event.New("Update")
_G.LateUpdateBeat = Event.New("LateUpdate")
_G.FixedUpdateBeat = Event.New("FixedUpdate")

function luakit.Update(deltaTime, unscaledDeltaTime)
  UpdateBeat(deltaTime, unscaledDeltaTime)
end

function luakit.LateUpdate()
  LateUpdateBeat()
end

function luakit.FixedUpdate(fixedDeltaTime)
  FixedUpdateBeat(fixedDeltaTime)
end
)lua";

}  // namespace luakit
