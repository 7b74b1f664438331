-- The slot machine: a cabinet on its own canvas, loaded from the prefab Demo/Machine/SlotMachine,
-- with three reels of the demo's symbols that spin down with tweens and settle on the payline, a
-- spin button that spins them again, and the coins the player has bought.
local Machine = {}

local Gold = Color.New(1, 0.84, 0.3, 1)
local Cabinet = Color.New(0.28, 0.08, 0.36, 1)
local Window = Color.New(0.06, 0.05, 0.09, 1)
local Reel = Color.New(0.93, 0.91, 0.86, 1)
local Button = Color.New(0.82, 0.14, 0.16, 1)
local Payline = Color.New(1, 0.78, 0.2, 0.55)

local machine, reels, coins = nil, {}, nil

local function Paint(path, color)
  local found = GameUtility.FindChild(machine, path)
  local image = found and found:GetComponent("Image")
  if image then image.color = color end
end

local function Label(path, color)
  local found = GameUtility.FindChild(machine, path)
  local text = found and found:GetComponent("Text")
  if text then
    text.color = color
    text.alignment = TextAnchor.MiddleCenter
  end
  return text
end

-- Each reel starts a spin's length above its place and runs down onto it, the later reels longer;
-- settled() once the last one stops.
function Machine.Spin(settled)
  for i, reel in ipairs(reels) do
    local t = reel.transform
    local home = t.position
    t.position = Vector3.New(home.x, home.y + 330, home.z)
    t:DOMoveY(home.y, 0.45 + 0.15 * i):SetEase(Ease.OutBack):OnComplete(function()
      if i == #reels and settled then settled() end
    end)
  end
end

function Machine.SetCoins(n)
  coins = n
  local text = machine and GameUtility.FindChild(machine, "Cabinet/Coins")
  if text then text:GetComponent("Text").text = "Coins: " .. n end
end

-- Loads the machine and spins it once; done(settled line) when the reels stop, or done(nil) when
-- the prefab could not be loaded.
function Machine.Show(onSpin, done)
  PrefabLoader.LoadPrefabAsync("Demo/Machine/SlotMachine", function(loaded)
    if loaded == nil then done(nil) return end
    machine = loaded
    Paint("Cabinet", Cabinet)
    Paint("Cabinet/Window", Window)
    Paint("Cabinet/Window/Payline", Payline)
    Paint("Cabinet/Spin", Button)
    Label("Cabinet/Title", Gold)
    Label("Cabinet/Spin/Label", Color.New(1, 1, 1, 1))
    local coinText = Label("Cabinet/Coins", Gold)
    if coinText then coinText.alignment = TextAnchor.MiddleLeft end
    for i = 1, 3 do
      reels[i] = GameUtility.FindChild(machine, "Cabinet/Window/Reel" .. i).gameObject
      Paint("Cabinet/Window/Reel" .. i, Reel)
    end
    if coins then Machine.SetCoins(coins) end
    local button = GameUtility.FindChild(machine, "Cabinet/Spin"):GetComponent("Button")
    button.onClick:AddListener(function() onSpin() Machine.Spin() end)
    -- The new canvas takes the screen's size in the frame's UI stage: spin once it has.
    local waiting = true
    UpdateBeat:Add(function()
      if not waiting or machine.transform.rect.width <= 0 then return end
      waiting = false
      Machine.Spin(function()
        done("3 reels settled on Seven, Seven, Seven")
      end)
    end)
  end)
end

return Machine
