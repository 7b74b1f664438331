-- Animation from scripts: a prefab with an Animator (its controller a resource), a skeleton and
-- its player; the animator's Lua bridge calling the object's table when a state is entered and
-- left; the player's Play and its error; tweens, sequences and kills on game time.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()

local ReelView = T.class("ReelView")
function ReelView:OnAnimatorStateEnter() T.note("enter " .. self.gameObject.name) end
function ReelView:OnAnimatorStateExit() T.note("exit " .. self.gameObject.name) end

local reel, go, animator, moved, sequenced, sequence
local function wait() end

function Main()
  Application.targetFrameRate = 8 -- 0.125 s frames
  T.run("animation", {
    function()
      PrefabLoader.LoadPrefabAsync("Demo/Reel", function(view) reel = view end)
    end,
    wait, wait,
    function()
      T.check(reel ~= nil, "the prefab loaded with its table")
      go = reel.gameObject
      animator = go:GetComponent("Animator")
      T.check(animator ~= nil, "the animator came with the prefab")
      T.check(animator:GetCurrentAnimatorStateInfo(0):IsName("Idle"), "it starts in the default state")
      T.eq(animator:GetFloat("Speed"), 0.5, "parameters start at their defaults")
      T.eq(animator:HasState("Spin"), true, "the controller's states")
      animator:SetTrigger("Spin")

      local player = go:GetComponent("SpineAnimationPlayer")
      local entry = player:Play(1, "win", false)
      T.eq(entry.AnimationName, "win", "Play returns the track entry")
      T.eq(entry.TrackIndex, 1, "on the track asked for")
      T.eq(entry.Loop, false, "with the loop flag asked for")
      local ok, err = pcall(player.Play, player, 0, "dance", false)
      T.check(not ok and tostring(err):find("Animation not found: dance", 1, true), "an unknown name: " .. tostring(err))

      go.transform.position = Vector3.New(0, 0, 0)
      go.transform:DOMoveX(100, 0.5):SetEase(Ease.Linear):OnComplete(function() moved = (moved or 0) + 1 end)
    end,
    wait,
    function()
      T.eq(T.take(), "enter Reel(Clone)", "the bridge told the table the state was entered")
      T.check(math.abs(go.transform.position.x - 25) < 1e-3, "a quarter of the way after two frames: " .. go.transform.position.x)
    end,
    wait, wait, wait,
    function()
      T.eq(moved, 1, "OnComplete ran once")
      T.eq(go.transform.position.x, 100, "the move ended at its end value")
      local scale = go.transform:DOScale(2, 1)
      T.eq(DOTween.IsTweening(go.transform), true, "the transform is tweening")
      T.eq(DOTween.Kill(go.transform), 1, "Kill by target ends its tween")
      T.eq(scale:IsActive(), false, "the killed tween is no longer active")
      sequence = DOTween.Sequence()
      sequence:Append(go.transform:DOMoveY(40, 0.25):SetEase(Ease.Linear)):AppendInterval(0.25)
      sequence:OnComplete(function() sequenced = true end)
      T.eq(sequence:Duration(), 0.5, "a sequence lasts as long as its parts")
    end,
    wait, wait, wait, wait,
    function()
      T.eq(sequenced, true, "the sequence completed")
      T.eq(go.transform.position.y, 40, "its move ran")
      T.eq(T.take(), "exit Reel(Clone)", "the bridge told the table the state was left")
      T.check(animator:GetCurrentAnimatorStateInfo(0):IsName("Idle"), "back in Idle after the exit time")
      local t = go.transform:DOMoveX(0, 1):SetLoops(-1, LoopType.Yoyo)
      T.eq(DOTween.KillAll(true), 1, "KillAll ends every tween")
      T.eq(t:IsComplete(), true, "completing it first")
    end,
  })
end
