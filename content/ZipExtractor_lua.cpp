// ZipExtractor for scripts: the extractor, its callback as a Lua function (status first; the
// percentage for Progress, the error text for Failed) and the status table.
#include "content/ContentLuaClasses.h"
#include "content/ZipExtractor.h"
#include "luakit/Binder.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"

namespace content {

namespace {
engine::Ref<ZipExtractor> RefOf(ZipExtractor* z) { return z ? engine::Ref<ZipExtractor>::FromRaw(z) : engine::Ref<ZipExtractor>(); }

void SetLuaCallback(ZipExtractor& z, luakit::ScriptValue value) {
  if (!value.IsFunction()) {
    z.SetCallback(nullptr);
    return;
  }
  z.SetCallback([fn = value.ToFunction()](ZipExtractStatus status, int32_t percent, const std::string& error) {
    if (!fn.IsAlive()) return;
    luakit::ScriptValues args{luakit::ScriptValue(status)};
    if (status == ZipExtractStatus::Progress) args.emplace_back(percent);
    if (status == ZipExtractStatus::Failed) args.emplace_back(error);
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
      .Value("Progress", ZipExtractStatus::Progress);
  luakit::Class<ZipExtractor>(state, "ZipExtractor")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return RefOf(ZipExtractor::Instance()); })
      .Static("AddToSceneRoot", [] { return RefOf(ZipExtractor::AddToSceneRoot()); })
      .Static("NowMs", [] { return static_cast<double>(ZipExtractor::NowMs()); })
      .Method("SetReportInterval", [](ZipExtractor& z, double ms) { z.SetReportInterval(static_cast<int32_t>(ms)); })
      .Method("SetCallback", &SetLuaCallback)
      .Method("Extract", [](ZipExtractor& z, std::string zip, std::string target, std::optional<std::string> from) {
        z.Extract(std::move(zip), std::move(target), from.value_or(""));
      })
      .Method("Extract", [](ZipExtractor& z, std::string zip, std::string target) {
        z.Extract(std::move(zip), std::move(target), "");
      });
}

}  // namespace content
