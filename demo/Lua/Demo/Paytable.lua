-- A small module the demo requires: the pay for three matching symbols.
local Paytable = { Cherry = 20, Bell = 50, Seven = 250 }

function Paytable.Pay(a, b, c)
  if a == b and b == c then return Paytable[a] or 0 end
  return 0
end

return Paytable
