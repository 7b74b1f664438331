-- A Lua class instantiated by CreateInstance for a LuaComponent: its lifecycle calls in the
-- engine's order, SendLuaMessage, calls by name, the push rule, and the refused and failed binds.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local Base = T.class("Base")
function Base:onTap(arg) T.note("onTap(" .. tostring(self.isWidget) .. "," .. tostring(arg) .. ")") end
function Base:a(arg) T.note("a(" .. tostring(arg) .. ")") end
function Base:b() T.note("b()") end
function Base:sum(x, y) return x + y, "sum" end

local Widget = T.recordingClass("Widget",
  { "Awake", "OnEnable", "Start", "LateStart", "OnDisable", "OnDestroy", "Dispose" }, Base)
Widget.isWidget = true

local go, comp, widget

function Main()
  T.run("lua_component", {
    function()
      go = T.inactive("Widget One")
      comp = LuaComponent.Add(go, "Widget")
      T.eq(T.take(), "", "nothing is called before the object wakes")
      T.eq(#T.created, 0, "no instance before the object wakes")
      go:SetActive(true)
      T.eq(T.take(), "Awake,OnEnable", "waking calls Awake, then OnEnable")
      widget = T.instances[1]
      T.eq(T.created[1], "Widget", "CreateInstance got the class name")
      T.check(widget ~= nil and widget.gameObject == go, "CreateInstance got the game object")
      T.eq(GameObject.Find("Widget One"), widget, "the bound object reaches scripts as its table")
      T.eq(comp.Table, widget, "comp.Table is the instance")
      T.eq(comp:GetTable(), widget, "comp:GetTable() is the instance")
      T.eq(comp.LuaClassName, "Widget", "the class name")
    end,
    function()
      T.eq(T.take(), "Start,LateStart", "Start, then LateStart, before the first update")
      comp:SendLuaMessage("onTap;7")
      T.eq(T.take(), "onTap(true,7)", "onTap;7 calls onTap(self, '7')")
      comp:SendLuaMessage("onTap")
      T.eq(T.take(), "", "onTap alone calls nothing")
      comp:SendLuaMessage("a;b;c")
      T.eq(T.take(), "a(b)", "a;b;c calls a(self, 'b')")
      comp:SendLuaMessage("nothing;1")
      T.eq(T.take(), "", "a missing function is skipped")
      go:SendMessage("SendLuaMessage", "onTap;8")
      T.eq(T.take(), "onTap(true,8)", "the engine's message by name")
      local total, label = comp:CallLuaArgs("sum", 2, 3)
      T.eq(total, 5, "CallLuaArgs returns the results")
      T.eq(label, "sum", "CallLuaArgs returns every result")
      T.eq(select("#", comp:CallLuaArgs("nothing")), 0, "CallLuaArgs of a missing function returns nothing")
      T.eq(type(comp:FindFunction("onTap")), "function", "FindFunction finds inherited functions")
      T.eq(comp:FindFunction("isWidget"), nil, "FindFunction of a field that is not a function")
      comp:CallLua("b")
      T.eq(T.take(), "b()", "CallLua")
      comp:Bind("Base")
      T.eq(comp.Table, widget, "a second Bind is refused")
      T.eq(#T.created, 1, "a refused Bind creates nothing")
      go:SetActive(false)
      T.eq(T.take(), "OnDisable", "deactivating")
      go:SetActive(true)
      T.eq(T.take(), "OnEnable", "activating again (Awake and Start run once)")
      Object.Destroy(go)
      T.eq(T.take(), "", "Destroy takes effect at the end of the frame")
    end,
    function()
      T.eq(T.take(), "OnDisable,OnDestroy,Dispose", "destruction calls OnDisable, OnDestroy, Dispose")
      T.eq(GameObject.Find("Widget One"), nil, "a destroyed object reads as nil")
      local before = #T.created
      GameObject.New("Nameless"):AddComponent("LuaComponent")
      T.eq(#T.created, before, "an empty class name never reaches Lua")
      local unknown = LuaComponent.Add(GameObject.New("Unknown"), "NoSuchClass")
      T.eq(T.created[#T.created], "NoSuchClass", "CreateInstance was asked")
      T.eq(unknown.Table, nil, "an unknown class leaves the component unbound")
      unknown:SendLuaMessage("onTap;1")
      unknown:CallLua("Awake")
      T.eq(T.take(), "", "an unbound component is silent")
      T.eq(type(GameObject.Find("Unknown")), "userdata", "an unbound object reaches scripts as itself")
    end,
  })
end
