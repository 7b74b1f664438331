-- The demo's start script on the device path: the start-up screen runs it once the content is
-- installed and calls Run(self, true); it starts the same game the editor path starts with Main.
local Start = {}

function Start:Run(onDevice)
  print("demo | start          device path, Run(" .. tostring(onDevice) .. ")")
  require("Main")
  Main()
end

return Start
