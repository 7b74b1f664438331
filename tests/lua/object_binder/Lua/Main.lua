-- LuaObjectBinder puts scene objects into the bound table: object entries when the component
-- wakes (an empty name takes the target's name; a missing component type is one error line),
-- component entries at the binder's Start; then the binder removes itself.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

T.class("Panel")
T.class("LabelView")

local button, label, labelView, first, second

function Main()
  T.run("object_binder", {
    function()
      button = GameObject.New("Button")
      label = GameObject.New("Label")
      local holder = T.inactive("Holder")
      local binder = holder:AddComponent("LuaObjectBinder")
      binder:AddObjectBinding("", "", button)
      binder:AddObjectBinding("caption", "", label)
      binder:AddObjectBinding("labelTransform", "Transform", label)
      binder:AddObjectBinding("missing", "LuaPointerHandler", label)
      binder:AddObjectBinding("nobody", "", nil)
      T.eq(binder.ObjectCount, 5, "five entries")
      LuaComponent.Add(holder, "Panel")
      holder:SetActive(true)
      first = T.instances[1]
      T.eq(first.Button, button, "an empty name binds under the target's name")
      T.eq(first.caption, label, "a named entry binds under its name")
      T.eq(first.labelTransform, label.transform, "a component type binds the target's component")
      T.eq(first.missing, nil, "a component the target lacks binds nothing")
      T.eq(first.nobody, nil, "an entry without a target binds nothing")
      first.holder = holder
    end,
    function()
      T.eq(first.holder:GetComponent("LuaObjectBinder"), nil, "without component entries the binder is gone")
      local labelComponent = LuaComponent.Add(label, "LabelView")
      labelView = T.instances[2]
      local holder = T.inactive("Second")
      local binder = holder:AddComponent("LuaObjectBinder")
      binder:AddComponentBinding("", button.transform)
      binder:AddComponentBinding("view", labelComponent)
      LuaComponent.Add(holder, "Panel")
      holder:SetActive(true)
      second = T.instances[3]
      T.eq(second.Button, nil, "component entries wait for the binder's Start")
      T.check(holder:GetComponent("LuaObjectBinder") ~= nil, "the binder stays for its Start")
      second.holder = holder
    end,
    function()
      T.eq(second.Button, button, "a component entry binds its object under the component's name")
      T.eq(second.view, labelView, "a bound object binds as its table")
      T.eq(second.holder:GetComponent("LuaObjectBinder"), nil, "the binder is gone after its Start")
    end,
  })
end
