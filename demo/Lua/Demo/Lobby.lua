-- The lobby list: a TableView of slot machines on its own canvas, loaded from the prefab
-- Demo/Lobby/LobbyList. Its LuaTableViewSource asks this script for the rows: RowCount,
-- RowHeight (featured machines are taller) and FillCell (the machine's name and bet).
local Lobby = {}

local Machines = {
  { name = "Lucky Sevens", bet = 10, featured = true },
  { name = "Golden Coins", bet = 20 },
  { name = "Fruit Fiesta", bet = 5 },
  { name = "Diamond Rush", bet = 50, featured = true },
  { name = "Cherry Bells", bet = 10 },
  { name = "Pharaoh's Gold", bet = 25 },
  { name = "Wild West", bet = 15 },
  { name = "Ocean Pearls", bet = 10 },
  { name = "Dragon Fortune", bet = 100, featured = true },
  { name = "Star Jackpot", bet = 30 },
  { name = "Lucky Clover", bet = 5 },
  { name = "Royal Crown", bet = 40 },
}
Lobby.Machines = Machines

local LobbyList = {}
LobbyList.__index = LobbyList

function LobbyList:RowCount() return #Machines end

function LobbyList:RowHeight(row)
  return Machines[row + 1].featured and 160 or 110
end

-- `cell` is the cell's TableViewCell (the template carries no LuaComponent).
function LobbyList:FillCell(row, cell)
  local machine = Machines[row + 1]
  local title = GameUtility.FindChild(cell.gameObject, "Title")
  local text = title and title:GetComponent("Text")
  if text then text.text = string.format("%s  -  bet %d", machine.name, machine.bet) end
  local image = cell.gameObject:GetComponent("Image")
  if image then image.color = machine.featured and Color.New(0.95, 0.75, 0.2, 1) or Color.New(0.2, 0.35, 0.6, 1) end
end

-- The demo has no class system of its own: the LobbyList component's table is made here, and
-- any other class is left to a CreateInstance defined before.
local previous = CreateInstance
function CreateInstance(name, go)
  if name == "LobbyList" then return setmetatable({ gameObject = go }, LobbyList) end
  if previous then return previous(name, go) end
  return nil
end

-- Loads the lobby and fills it; done(table view) once the rows are shown (nil when the prefab
-- could not be loaded).
function Lobby.Show(done)
  PrefabLoader.LoadPrefabAsync("Demo/Lobby/LobbyList", function(lobby)
    if lobby == nil then done(nil) return end
    local list = GameUtility.FindChild(lobby, "MachineList").gameObject
    local tv = list:GetComponent("TableView")
    list:GetComponent("Image").color = Color.New(0.08, 0.1, 0.16, 1)
    tv.DataSource = list:GetComponent("LuaTableViewSource")
    -- The new canvas takes the screen's size in the frame's UI stage: fill the list once it has.
    local waiting = true
    UpdateBeat:Add(function()
      if not waiting or list.transform.rect.height <= 0 then return end
      waiting = false
      tv:ReloadData()
      done(tv)
    end)
  end)
end

return Lobby
