-- The UI's controls from a script: a button's onClick, a toggle group's onValueChanged and a
-- scroll bar's value, played with pointer input through the event system, and the listeners'
-- add and remove calls; GrayToggle:SetEnabled greys out a button.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local canvas, button, toggles, group, bar, gray

-- A rect with its lower-left corner at (x, y) of the canvas.
local function rect(name, x, y, w, h)
  local go = GameObject.New(name)
  local rt = go:AddComponent("RectTransform")
  rt:SetParent(canvas.transform)
  rt.anchorMin = Vector2.New(0, 0)
  rt.anchorMax = Vector2.New(0, 0)
  rt.pivot = Vector2.New(0, 0)
  rt.anchoredPosition = Vector2.New(x, y)
  rt.sizeDelta = Vector2.New(w, h)
  go:AddComponent("Image")
  return go
end

local clicks, other = 0, 0
local function onClick() clicks = clicks + 1 end

function Main()
  T.run("ui_controls", {
    function()
      GameObject.New("EventSystem"):AddComponent("EventSystem")
      canvas = GameObject.New("Canvas")
      canvas:AddComponent("Canvas")
      local go = rect("Button", 100, 100, 200, 80)
      button = go:AddComponent("Button")
      button.onClick:AddListener(onClick)
      button.onClick:AddListener(function() other = other + 1 end)
      gray = go:AddComponent("GrayToggle")
      group = GameObject.New("Group"):AddComponent("ToggleGroup")
      toggles = {}
      for i = 1, 2 do
        local t = rect("Toggle" .. i, 400 + 100 * i, 100, 80, 80):AddComponent("Toggle")
        t.group = group
        t.onValueChanged:AddListener(function(on) T.note(i .. ":" .. tostring(on)) end)
        toggles[i] = t
      end
      bar = rect("Bar", 100, 300, 200, 20):AddComponent("Scrollbar")
      bar.onValueChanged:AddListener(function(v) T.note("bar " .. v) end)
      Input.SetMousePosition(Vector3.New(150, 130, 0))
      Input.Press(KeyCode.Mouse0)
    end,
    function() Input.Release(KeyCode.Mouse0) end,
    function() end,
    function()
      T.eq(clicks, 1, "a tap on the button calls its listener")
      T.eq(other, 1, "every listener runs")
      button.onClick:RemoveListener(onClick)
      T.eq(T.take(), "1:true", "the group turned its first toggle on when it started")
      Input.SetMousePosition(Vector3.New(650, 130, 0))
      Input.Press(KeyCode.Mouse0)
    end,
    function() Input.Release(KeyCode.Mouse0) end,
    function() end,
    function()
      T.eq(T.take(), "1:false,2:true", "a tap on the second toggle switches the group")
      T.eq(toggles[2].isOn, true, "isOn reads the state")
      T.eq(group:AnyTogglesOn(), true, "AnyTogglesOn")
      T.eq(#group:ActiveToggles(), 1, "ActiveToggles")
      T.check(toggles[1].group == group, "group reads back")
      toggles[1]:SetIsOnWithoutNotify(true)
      T.eq(T.take(), "", "SetIsOnWithoutNotify raises nothing")
      T.eq(toggles[2].isOn, false, "and turns the others off")
      group.allowSwitchOff = true
      group:SetAllTogglesOff()
      T.eq(T.take(), "1:false", "SetAllTogglesOff")
      bar.numberOfSteps = 3
      bar.value = 0.4
      T.eq(bar.value, 0.5, "the value snaps to the steps")
      bar:SetValueWithoutNotify(1)
      T.eq(T.take(), "bar 0.5", "the bar's listener gets the value")
      bar.size = 2
      T.eq(bar.size, 1, "the size is clamped")
      button.onClick:AddListener(function() error("a listener fails on purpose") end)
      button.onClick:AddListener(function() other = other + 10 end)
      button.onClick:Invoke()
      T.eq(clicks .. "/" .. other, "1/12", "RemoveListener took only that function; a failing listener stops no other")
      button.onClick:RemoveAllListeners()
      gray:SetEnabled(false)
      T.eq(button.enabled, false, "GrayToggle disables the button")
      button.interactable = false
      T.eq(button.interactable, false, "interactable")
      local hits = EventSystem.RaycastAll(Vector2.New(150, 130))
      T.eq(#hits, 1, "one graphic under the button's point")
      T.check(hits[1] == button.gameObject, "and it is the button's")
    end,
  })
end
