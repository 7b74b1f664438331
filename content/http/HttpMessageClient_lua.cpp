// HttpMessageClient for scripts: `HttpMessageClient.Instance`, the message and text operations
// with ':', the byte helpers with '.'. Payloads travel as Lua strings; a nil payload is empty.
#include "content/http/HttpLuaClasses.h"
#include "content/http/HttpMessageClient.h"
#include "content/http/HttpMessageWire.h"
#include "content/http/HttpRoutine.h"
#include "luakit/Binder.h"

namespace content {

namespace {
using luakit::ScriptFunctionRef;
using luakit::ScriptValue;
using Client = HttpMessageClient;

// A dead reference gives an empty std::function, so the client holds no callback at all. A live
// one is captured by copy and asked again at call time, because the reply comes on a later frame
// and the script function may be gone by then; that reply is then passed over silently.
Client::ReplyCallback Reply(ScriptFunctionRef f) {
  if (!f.IsAlive()) return nullptr;
  return [f](int32_t id, const std::string& payload, int32_t seq) {
    // Both numbers go to the script as doubles, which hold every int32 exactly.
    if (f.IsAlive()) f.Call({ScriptValue(static_cast<double>(id)), ScriptValue(payload), ScriptValue(static_cast<double>(seq))});
  };
}
// Same two liveness checks as Reply, for the id and code of a failed message.
Client::ErrorCallback Error(ScriptFunctionRef f) {
  if (!f.IsAlive()) return nullptr;
  return [f](int32_t id, int32_t code) {
    if (f.IsAlive()) f.Call({ScriptValue(static_cast<double>(id)), ScriptValue(static_cast<double>(code))});
  };
}
// Serves the text callbacks of the GET and the form post, both success and error, and the client's
// net error callback.
Client::TextCallback Text(ScriptFunctionRef f) {
  if (!f.IsAlive()) return nullptr;
  return [f](const std::string& text) {
    if (f.IsAlive()) f.Call({ScriptValue(text)});
  };
}
}  // namespace

// Registers the client and HttpRoutine, the type that GetTextRoutine and PostFormRoutine return.
// The lambdas turn script arguments into the client's own types: each script function passes
// through Reply, Error or Text, so the client never handles a script reference itself.
void RegisterHttpMessageClient(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  // Start takes a behaviour to run on or, without an argument, uses the coroutine host. Both forms
  // discard the coroutine handle, so the script gets no return value.
  luakit::Class<HttpRoutine>(state, "HttpRoutine")
      .ReadOnly("IsStarted", &HttpRoutine::IsStarted)
      .Method("Start", [](HttpRoutine& r, engine::Behaviour& owner) { r.Start(owner); })
      .Method("Start", [](HttpRoutine& r) { r.Start(); });
  luakit::Class<Client>(state, "HttpMessageClient")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return Client::Instance(); })
      .Static("AttachToBootstrap", [] { return Client::AttachToBootstrap(); })
      .Static("AddToSceneRoot", [] { return Client::AddToSceneRoot(); })
      .Static("IntToBigEndian", [](int32_t v) { return IntToBigEndian(v); })
      .Static("BigEndianToInt", [](const std::string& bytes) { return BigEndianToInt(bytes); })
      .ReadOnly("SlotCount", [](const Client&) { return Client::SlotCount; })
      .Method("Setup", [](Client& c, std::string url, ScriptFunctionRef reply) { c.Setup(std::move(url), Reply(reply)); })
      .Method("Configure", [](Client& c, std::string url, double userId, std::string token, ScriptFunctionRef reply,
                              ScriptFunctionRef error) {
        // userId arrives as a double, the number type the client's Configure takes, and the client
        // keeps it as an int64.
        c.Configure(std::move(url), userId, std::move(token), Reply(reply), Error(error));
      })
      .Method("SetToken", [](Client& c, std::string token) { c.SetToken(std::move(token)); })
      .Method("SetReplyCallback", [](Client& c, ScriptFunctionRef f) { c.SetReplyCallback(Reply(f)); })
      .Method("SetNetErrorCallback", [](Client& c, ScriptFunctionRef f) { c.SetNetErrorCallback(Text(f)); })
      .Method("Send", [](Client& c, int32_t id, std::optional<std::string> payload, int32_t seq) {
        // With a nil payload the message still counts: its encoded body is just the 4 id bytes.
        c.Send(id, payload.value_or(""), seq);
      })
      .Method("GetText", [](Client& c, std::string url, std::optional<std::string> unused, ScriptFunctionRef ok,
                            ScriptFunctionRef error) { c.GetText(std::move(url), unused.value_or(""), Text(ok), Text(error)); })
      .Method("GetTextRoutine", [](Client& c, std::string url, ScriptFunctionRef ok, ScriptFunctionRef error) {
        // The script shares ownership of the wrapped routine. The callbacks are bound here, but
        // the routine runs only after the script calls Start on the result.
        return std::make_shared<HttpRoutine>(c.GetTextRoutine(std::move(url), Text(ok), Text(error)));
      })
      .Method("PostForm", [](Client& c, std::string url, std::string fields, ScriptFunctionRef ok,
                             ScriptFunctionRef error) { c.PostForm(std::move(url), std::move(fields), Text(ok), Text(error)); })
      .Method("PostFormRoutine", [](Client& c, std::string url, std::string fields, ScriptFunctionRef ok,
                                    ScriptFunctionRef error) {
        return std::make_shared<HttpRoutine>(c.PostFormRoutine(std::move(url), std::move(fields), Text(ok), Text(error)));
      });
}

}  // namespace content
