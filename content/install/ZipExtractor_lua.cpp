// ZipExtractor for scripts: the extractor, its callback as a Lua function (status first; the
// percentage for Progress, the error text for Failed and Refused) and the status table.
#include "content/install/InstallLuaClasses.h"
#include "content/install/ZipExtractor.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"

namespace content {

namespace {
engine::Ref<ZipExtractor> RefOf(ZipExtractor* z) { return z ? engine::Ref<ZipExtractor>::FromRaw(z) : engine::Ref<ZipExtractor>(); }

// Nil (or nothing) clears the callback; any other value that is no function is an argument error.
void SetLuaCallback(ZipExtractor& z, luakit::LuaFunction value) {
  if (!value.function.IsAlive()) {
    z.SetCallback(nullptr);
    return;
  }
  z.SetCallback([fn = std::move(value.function)](ZipExtractStatus status, int32_t percent, const std::string& error) {
    if (!fn.IsAlive()) return;
    luakit::ScriptValues args{luakit::ScriptValue(status)};
    if (status == ZipExtractStatus::Progress) args.emplace_back(percent);
    if (status == ZipExtractStatus::Failed || status == ZipExtractStatus::Refused) args.emplace_back(error);
    try {
      fn.Call(args);
    } catch (const luakit::ScriptError&) {
      // reported by the kit's error hook; the extraction goes on
    }
  });
}
}  // namespace

void RegisterZipExtractor(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Enum<ZipExtractStatus>(state, "ZipExtractStatus")
      .Value("Done", ZipExtractStatus::Done)
      .Value("Failed", ZipExtractStatus::Failed)
      .Value("Progress", ZipExtractStatus::Progress)
      .Value("Refused", ZipExtractStatus::Refused);
  luakit::Class<ZipExtractor>(state, "ZipExtractor")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return RefOf(ZipExtractor::Instance()); })
      .Static("AddToSceneRoot", [] { return RefOf(ZipExtractor::AddToSceneRoot()); })
      .Static("NowMs", [] { return static_cast<double>(ZipExtractor::NowMs()); })
      // NaN, infinities and numbers past the 32-bit range are refused; others are truncated.
      .Method("SetReportInterval", [](ZipExtractor& z, luakit::LuaInt32 ms) { z.SetReportInterval(ms.value); })
      .Method("SetCallback", &SetLuaCallback)
      .Method("Extract", [](ZipExtractor& z, std::string zip, std::string target, std::optional<std::string> from) {
        z.Extract(std::move(zip), std::move(target), from.value_or(""));
      })
      .Method("Extract", [](ZipExtractor& z, std::string zip, std::string target) {
        z.Extract(std::move(zip), std::move(target), "");
      });
}

}  // namespace content
