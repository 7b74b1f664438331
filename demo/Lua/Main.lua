-- The demo game's main script: shows the host at work, then quits after a second of frames (more
-- when its lobby list is not up by then).
local cjson = require("cjson")
local Paytable = require("Demo.Paytable")
local Lobby = require("Demo.Lobby")
local Machine = require("Demo.Machine")

-- The game's texts: key -> language code -> text. The localizer shapes the Arabic ones.
LocalizedTexts = {
  welcome = { ar = "مرحبا بكم", en = "Welcome" },
}

local purchaseSettled = false  -- the purchase's result has come (or there is no store)

local function Step(title, value)
  print(string.format("demo | %-14s %s", title, tostring(value)))
end

function Main()
  Step("host", "platform " .. Application.platform .. ", editor " .. tostring(BuildFlags.IsEditor))

  local spin = { reels = { "Seven", "Seven", "Seven" }, bet = 10 }
  local text = cjson.encode(spin)
  Step("json", text .. " -> bet " .. cjson.decode(text).bet)

  local packed = struct.pack("<I2i4", 7, -1000)
  Step("struct", #packed .. " bytes -> " .. table.concat({ struct.unpack("<I2i4", packed) }, ", ", 1, 2))

  pb.load("demo.proto")
  local result = pb.new("demo.SpinResult")
  result.spin_id = 42
  result.win = Paytable.Pay(spin.reels[1], spin.reels[2], spin.reels[3])
  for i, name in ipairs(spin.reels) do
    local symbol = result.symbols:add()
    symbol.reel = i
    symbol.name = name
  end
  local wire = pb.serializeToString(result)
  local back = pb.new("demo.SpinResult")
  pb.parseFromString(back, wire)
  Step("protobuf", #wire .. " bytes -> win " .. back.win .. ", " .. back.symbols:len() .. " symbols")

  local rules = GameUtility.ReadText(Application.dataPath .. "/Lua/Demo/paytable.txt")
  Step("file", rules:gsub("%s+$", ""))
  Step("md5", GameUtility.StringMd5(rules))
  Step("signature", RequestSigner.Sha1Hex("spin:" .. result.spin_id))

  -- The slot machine on the right of the screen: its reels spin down and settle.
  local machineSettled = false
  Machine.Show(function()
    if GameAudio.Instance then GameAudio.Instance:PlayEffect("spin") end
  end, function(settled)
    Step("machine", settled or "not loaded")
    machineSettled = true
  end)

  -- A purchase from the demo catalogue: the result document is logged (the receipt by its size),
  -- and a purchase is finished once it is delivered.
  local shop = IAPBridge.Instance
  if shop then
    shop:SetCallback(function(json)
      local doc = cjson.decode(json)
      local shown = json:gsub('"receipt" : "[^"]*"', '"receipt" : "<' .. #(doc.receipt or "") .. ' base64 characters>"')
      Step("purchase", (shown:gsub("%s+", " ")))
      PlayerPrefs.SetString("demoPurchase", doc.response)
      if doc.response == "0" then
        shop:Finish(doc.productId, doc.orderId)
        Machine.SetCoins(1000)
      end
      purchaseSettled = true
    end)
    shop:Buy("demo.coins.1000", "demo-order-" .. os.time())
  else
    purchaseSettled = true
  end
  -- A prefab by resource path: from demo/Resources in the editor, from its bundle on a device.
  PrefabLoader.LoadPrefabAsync("Demo/Reels/ReelStrip", function(strip)
    if strip == nil then Step("prefab", "not loaded") return end
    local top = GameUtility.FindChild(strip, "Top")
    Step("prefab", strip.name .. " with " .. strip.transform.childCount .. " symbols, top sprite "
      .. tostring(top:GetComponent("Image") ~= nil))
    -- The reel spins down with a tween on game time and settles with a small overshoot.
    strip.transform:DOMoveY(-300, 0.5):SetEase(Ease.OutBack):OnComplete(function()
      Step("tween", "reel strip settled at y " .. strip.transform.position.y)
    end)
  end)

  -- The lobby list: a table view of the machines, filled from a Lua source; scrolled once.
  local lobbyTable, lobbyFrame
  local lobbySettled = false  -- shown and scrolled, or known to be missing
  Lobby.Show(function(tv)
    if tv == nil or tv.IsEmpty then Step("lobby", "no rows shown") lobbySettled = true return end
    local shown = tv.VisibleRange
    Step("lobby", #Lobby.Machines .. " machines, rows " .. shown.start .. " to " .. shown:Last() .. " shown")
    tv.ScrollPosition = tv:RowPosition(5, true)
    lobbyFrame = Time.frameCount
    lobbyTable = tv
  end)
  local lobbyReported = false

  -- Sound: the lobby music loops, a spin sound plays over it; `--audio-out FILE` writes them.
  local audio = GameAudio.Instance
  if audio then
    audio:PlayMusic("bgm_lobby")
    Step("music", "bgm_lobby, volume " .. audio:GetVolume() .. ", music on " .. tostring(audio:IsMusicOn()))
  end

  local frames, shotFrame = 0, nil
  UpdateBeat:Add(function()
    frames = frames + 1
    if frames == 10 and audio then
      audio:PlayEffect("spin")
      Step("sound", "spin over the music, playing " .. tostring(audio.Source.isPlaying))
    end
    if frames == 1 and TextLocalizer.Instance then
      Step("text", TextLocalizer.Instance:GetText("welcome") .. " (" .. TextLocalizer.Instance.Language .. ")")
    end
    if lobbyTable and not lobbyReported and Time.frameCount > lobbyFrame then
      lobbyReported = true
      local shown = lobbyTable.VisibleRange
      Step("lobby", "scrolled to row 5: rows " .. shown.start .. " to " .. shown:Last() .. " shown")
      lobbySettled = true
    end
    -- The screen as it drew, saved at the end of this frame: at frame 29, or once the lobby list is
    -- up, the reels have settled and the coins are bought (under --fast the frames can outrun the
    -- loading of the bundles).
    if not shotFrame and frames >= 29 and lobbySettled and machineSettled and purchaseSettled then
      GameObject.New("Screenshot"):AddComponent("ScreenshotSaver"):Capture()
      shotFrame = frames
    end
    if shotFrame and frames == shotFrame + 1 then
      Step("frames", frames .. " frames at " .. Application.targetFrameRate .. " fps; quitting")
      PlayerPrefs.SetInt("demoFrames", frames)
      Application.Quit()
    end
  end)
end
