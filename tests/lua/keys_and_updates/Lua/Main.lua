-- BackKeyHandler: Escape and Menu released in one frame call OnBackKey, then OnMenuKey, in that
-- frame. LuaUpdateHandler: Update, then LateUpdate, every frame; a table with neither is quiet.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local ScreenView = T.class("ScreenView")
function ScreenView:OnBackKey() T.note("back@" .. Time.frameCount) end
function ScreenView:OnMenuKey() T.note("menu@" .. Time.frameCount) end

-- Per frame: "U" for Update, then "L" for LateUpdate.
local Ticker = T.class("Ticker")
function Ticker:Update()
  self.frames = self.frames or {}
  self.frames[Time.frameCount] = (self.frames[Time.frameCount] or "") .. "U"
end
function Ticker:LateUpdate()
  self.frames = self.frames or {}
  self.frames[Time.frameCount] = (self.frames[Time.frameCount] or "") .. "L"
end
T.class("Quiet")

local ticker, releaseFrame

local function bound(name, className, component)
  local go = T.inactive(name)
  LuaComponent.Add(go, className)
  go:AddComponent(component)
  go:SetActive(true)
  return go
end

function Main()
  T.run("keys_and_updates", {
    function()
      bound("Screen", "ScreenView", "BackKeyHandler")
      bound("Ticker", "Ticker", "LuaUpdateHandler")
      bound("Quiet", "Quiet", "LuaUpdateHandler")
      ticker = T.instances[2]
      Input.Press(KeyCode.Escape)
      Input.Press(KeyCode.Menu)
    end,
    function()
      Input.Release(KeyCode.Menu)
      Input.Release(KeyCode.Escape)
      releaseFrame = Time.frameCount + 1  -- releases take effect when the next frame starts
    end,
    function() end,
    function()
      T.eq(T.take(), "back@" .. releaseFrame .. ",menu@" .. releaseFrame, "both keys in one frame, back first")
      Input.Press(KeyCode.Menu)
      Input.Release(KeyCode.Menu)
    end,
    function() end,
    function()
      T.eq(T.take(), "menu@" .. (Time.frameCount - 1), "the menu key alone")
      local full = 0
      for frame = releaseFrame - 1, Time.frameCount - 1 do
        T.eq(ticker.frames[frame], "UL", "Update, then LateUpdate, in frame " .. frame)
        full = full + 1
      end
      T.check(full >= 4, "the ticker ran in every frame")
      T.eq(T.instances[3].frames, nil, "a table with neither function is left alone")
    end,
  })
end
