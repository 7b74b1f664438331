-- PrefabLoader in the editor: prefabs from the engine's resources (prefabs/<path>), the instance
-- or its LuaComponent table handed to the function, preloads, releases (nothing to give back
-- here) and the one-after-the-other rule.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

T.class("CoinView")
local got = {}
local function keep(key) return function(v) got[key] = v; T.note(key) end end

function Main()
  T.run("prefab_loader", {
    function()
      T.check(PrefabLoader.Instance ~= nil, "the start-up added the loader")
      T.eq(PrefabLoader.UseResources, true, "the editor reads resources")
      PrefabLoader.LoadPrefabAsync("Demo/Coin", keep("coin"))
      PrefabLoader.LoadPrefabAsync("Demo/CoinView", keep("view"))
      PrefabLoader.LoadPrefabAsync("Demo/Missing", keep("missing"))
    end,
    function() end,
    function() end,
    function()
      T.eq(T.take(), "coin,view,missing", "loads deliver in the order asked")
      T.eq(got.coin.name, "Coin(Clone)", "the copy keeps the engine's name in resources mode")
      T.check(GameUtility.FindChild(got.coin, "Shine") ~= nil, "children come with the copy")
      T.eq(got.coin:GetComponent("Image") ~= nil, true, "components come with the copy")
      T.eq(getmetatable(got.view), T.classes.CoinView, "a LuaComponent root delivers its table")
      T.eq(got.missing, nil, "a missing prefab delivers nil")
      T.eq(PrefabLoader.IsBusy, false, "nothing is pending")
      PrefabLoader.Preload("Demo/Coin", keep("pre"))
      PrefabLoader.Preload("Demo/Missing", keep("preMissing"))
      T.eq(got.pre, true, "a preload of a prefab answers true")
      T.eq(got.preMissing, false, "a preload of a missing prefab answers false")
      PrefabLoader.ReleaseByPath("Demo/Coin")
      T.take()
    end,
  })
end
