-- GameUtility's device operations and ManagerAccess in the real host, with the phone stand-ins
-- the executable installs: the device id kept in the keychain, the version with the bundle
-- version of this folder's Info.plist, script calls by name, the echo order and type lookups.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

Game = {}
function Game.Twice(n, label) return n * 2, label end

function Main()
  T.run("device_utility", {
    function()
      local id = GameUtility.GetDeviceId(true)
      T.check(#id >= 10, "a device id of 10 characters or more: " .. id)
      T.eq(GameUtility.GetDeviceId(true), id, "the same id again")
      T.eq(GameUtility.GetVersionString(), "1.0.0.45", "application version and bundle version")
      T.eq(Application.version, GameUtility.GetVersionString(), "scripts read the full version")
      T.eq(GameUtility.InfoPlistValue("CFBundleName"), "Reels", "an Info.plist value")
      T.eq(GameUtility.InfoPlistValue("Missing"), nil, "a missing Info.plist value")
      T.eq(type(GameUtility.IsNetworkReachable), "boolean", "reachability is a variable")
    end,
    function()
      local r = GameUtility.CallScriptFunction("Game", "Twice", 21, "x")
      T.eq(r[1], 42, "first result")
      T.eq(r[2], "x", "second result")
      T.eq(GameUtility.CallScriptFunction("Game", "Missing"), nil, "a missing function")
      ManagerAccess.EchoText("abc", function(t) T.note("text " .. t) end)
      ManagerAccess.EchoBytes("a\0b", function(b) T.note("bytes " .. #b) end)
      T.eq(T.take(), "text abc,bytes 3", "echo calls")
      T.eq(ManagerAccess.FindType("ScriptHost").Name, "ScriptHost", "a host type")
      T.eq(ManagerAccess.FindType("Transform"), nil, "an engine type is not the host's")
      T.eq(ManagerAccess.GetScriptHost(), ScriptHost.Instance, "the script host")
      -- The executable fills the bundle manager and prefab loader hooks.
      GameUtility.SetKeepList({ "lua" })
      GameUtility.PreloadBundles({ "lobby" })
      GameUtility.ReleaseBundle("lobby")
      GameUtility.LoadBundle("lobby", function(...) T.note("loaded " .. select("#", ...)) end)
      GameUtility.CleanupMemory()
      GameUtility.ShareText("Play with me", "https://example.invalid/invite")
      GameUtility.CollectGarbage()
      ManagerAccess.Vibrate()
    end,
    function() end,
    function()
      T.eq(T.take(), "loaded 0", "a bundle load calls back without arguments")
    end,
  })
end
