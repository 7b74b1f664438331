-- A purchase from Lua through IAPBridge: the result documents reach the callback as JSON texts
-- ("1" for a second buy while the first is pending, "0" with the receipt and the order, "4" for a
-- declined payment, "3" for an unknown product), and a finished purchase is not reported again.
local kit = assert(io.open(Application.dataPath .. "/../lib/TestKit.lua"))
local T = assert(loadstring(kit:read("*a"), "@TestKit.lua"))()
kit:close()
local cjson = require("cjson")

local results = {}
local bridge

local function wait() end

function Main()
  T.run("purchase", {
    function()
      bridge = IAPBridge.Instance
      T.check(bridge ~= nil, "the host sets up a purchase bridge")
      bridge:SetCallback(function(json)
        T.eq(type(json), "string", "the callback gets the JSON text")
        results[#results + 1] = cjson.decode(json)
      end)
    end,
    function()
      T.check(bridge:CanMakePayment(), "payments are allowed")
      bridge:Buy("coins.100", "order-lua-1")
      bridge:Buy("coins.100", "order-lua-2")
    end,
    wait, wait, wait, wait,
    function()
      T.eq(#results, 2, "two documents")
      T.eq(results[1].response, "1", "the second buy waits for the first request")
      T.eq(results[1].orderId, "order-lua-2", "the refused order")
      local bought = results[2]
      T.eq(bought.response, "0", "purchased")
      T.eq(bought.productId, "coins.100", "product")
      T.eq(bought.orderId, "order-lua-1", "order from the payment")
      T.check(type(bought.transactionId) == "string" and #bought.transactionId > 0, "a transaction id")
      T.check(type(bought.receipt) == "string" and #bought.receipt > 0, "a receipt")
      bridge:Finish(bought.productId, bought.orderId)
      bridge:CheckTransactions()
      bridge:Buy("coins.declined", "order-lua-3")
    end,
    wait, wait, wait, wait,
    function()
      T.eq(#results, 3, "the finished purchase is not reported again")
      T.eq(results[3].response, "4", "declined")
      T.eq(results[3].error, "3", "with the store's error code")
      bridge:Buy("coins.unknown", "order-lua-4")
    end,
    wait, wait,
    function()
      T.eq(#results, 4, "one more document")
      T.eq(results[4].response, "3", "unknown product")
      T.eq(results[4].productId, "coins.unknown", "its id")
    end,
  })
end
