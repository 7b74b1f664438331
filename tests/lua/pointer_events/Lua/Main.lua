-- Pointer, drag and drop events raised on objects reach the bound tables' functions as
-- (self, eventData), with eventData the engine's PointerEventData; a forwarder without a
-- LuaComponent fails in each event and the run goes on.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local seen = {}

local ButtonView = T.class("ButtonView")
local function pointer(name)
  return function(self, eventData)
    seen[name] = eventData
    T.note(name .. "(" .. tostring(rawequal(self, T.instances[1])) .. ")")
  end
end
ButtonView.OnPointerEnter = pointer("enter")
ButtonView.OnPointerExit = pointer("exit")
ButtonView.OnPointerDown = pointer("down")
ButtonView.OnPointerUp = pointer("up")
function ButtonView:OnPointerClick(eventData)
  seen.click = eventData
  T.note("click(" .. type(eventData) .. "," .. eventData.clickCount .. "," .. tostring(eventData.pointerPress == self)
    .. "," .. eventData.position.x .. ")")
  eventData:Use()
end

local DropOnly = T.class("DropOnly")
function DropOnly:OnDrop(eventData) T.note("drop(" .. tostring(eventData.dragging) .. ")") end

T.recordingClass("CardView", { "OnInitializePotentialDrag", "OnBeginDrag", "OnDrag", "OnEndDrag" })

local function bound(name, className, forwarder)
  local go = T.inactive(name)
  LuaComponent.Add(go, className)
  go:AddComponent(forwarder)
  go:SetActive(true)
  return go
end

function Main()
  T.run("pointer_events", {
    function()
      local button = bound("Button", "ButtonView", "LuaPointerHandler")
      local data = PointerEventData.New()
      data.position = Vector2.New(10, 20)
      EventSystem.Click(button, data)
      T.eq(T.take(), "down(true),up(true),click(userdata,1,true,10)", "a click calls down, up, then click")
      T.check(seen.click == data, "the script gets the very event data object")
      T.check(data.used, "a change the script made is seen by the caller")
      T.eq(data.pointerPress, nil, "the press ends with the click")
      EventSystem.Execute(button, "PointerEnter", data)
      EventSystem.Execute(button, PointerEventType.PointerExit)
      T.eq(T.take(), "enter(true),exit(true)", "enter and exit, by name and by number")
      T.check(seen.exit ~= data and type(seen.exit) == "userdata", "a missing data object is a new one")
      local ok, message = pcall(EventSystem.Execute, button, "PointerTap")
      T.check(not ok and tostring(message):find("unknown pointer event", 1, true), "an unknown event name is an error")
    end,
    function()
      local slot = bound("Slot", "DropOnly", "LuaDropHandler")
      T.eq(EventSystem.Execute(slot, "PointerEnter"), true, "the drop handler takes enter events")
      EventSystem.Execute(slot, "Drop")
      EventSystem.Execute(slot, "PointerExit")
      T.eq(T.take(), "drop(false)", "a table with only OnDrop gets drops; enter and exit do nothing")
      local card = bound("Card", "CardView", "LuaDragHandler")
      local data = PointerEventData.New()
      EventSystem.Drag(card, slot, Vector2.New(30, 40), data)
      T.eq(T.take(), "OnInitializePotentialDrag:userdata,OnBeginDrag:userdata,OnDrag:userdata,drop(true),"
        .. "OnEndDrag:userdata", "a drag calls the drag functions around the drop")
      T.eq(data.delta.y, 40, "the drag's delta")
    end,
    function()
      local bare = GameObject.New("Bare")
      bare:AddComponent("LuaPointerHandler")
      EventSystem.Click(bare)
      T.eq(T.take(), "", "no table, no calls")
      T.check(GameObject.Find("Bare") ~= nil, "the object lives on")
    end,
  })
end
