// ResumableDownloader for scripts: `ResumableDownloader.Instance`, `:SetCallback(fn)` and
// `:Start(url, target)`; the callback gets (kind, value) with the numbers of DownloadEventKind
// and DownloadErrorCode (value nil for Finished).
#include "content/download/DownloadLuaClasses.h"
#include "content/download/ResumableDownloader.h"
#include "luakit/Binder.h"

namespace content {

namespace {
using luakit::ScriptFunctionRef;
using luakit::ScriptValue;

// The number means nothing without the kind: a 2 is TransferFailed in a Failed event but two
// percent in a Progress event. Finished holds monostate, matches neither test and becomes nil.
ScriptValue ValueOf(const DownloadEvent& e) {
  if (auto* code = std::get_if<DownloadErrorCode>(&e.Value)) return ScriptValue(static_cast<double>(*code));
  if (auto* percent = std::get_if<int32_t>(&e.Value)) return ScriptValue(static_cast<double>(*percent));
  return ScriptValue();
}

// A function that is not alive gives a null callback, which Update skips, so setting one removes
// the previous handler.
ResumableDownloader::Callback Wrap(ScriptFunctionRef f) {
  if (!f.IsAlive()) return nullptr;
  return [f](const DownloadEvent& e) {
    // Tested again at each call, because the function may have gone since it was set.
    if (f.IsAlive()) f.Call({ScriptValue(static_cast<double>(e.Kind)), ValueOf(e)});
  };
}
}  // namespace

void RegisterResumableDownloader(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Enum<DownloadEventKind>(state, "DownloadEventKind")
      .Value("Finished", DownloadEventKind::Finished)
      .Value("Failed", DownloadEventKind::Failed)
      .Value("Progress", DownloadEventKind::Progress);
  luakit::Enum<DownloadErrorCode>(state, "DownloadErrorCode")
      .Value("NoTargetPath", DownloadErrorCode::NoTargetPath)
      .Value("TransferFailed", DownloadErrorCode::TransferFailed)
      .Value("StartFailed", DownloadErrorCode::StartFailed)
      .Value("Cancelled", DownloadErrorCode::Cancelled);
  luakit::Class<ResumableDownloader>(state, "ResumableDownloader")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return ResumableDownloader::Instance(); })
      .Static("AddToSceneRoot", [] { return ResumableDownloader::AddToSceneRoot(); })
      .Method("SetCallback", [](ResumableDownloader& d, ScriptFunctionRef f) { d.SetCallback(Wrap(std::move(f))); })
      .Method("Start", [](ResumableDownloader& d, std::optional<std::string> url, std::optional<std::string> target) {
        // A nil url becomes an empty text, which has no "://" and ends as StartFailed. A nil
        // target is passed on as it is; Start tests it first, so two nils give NoTargetPath.
        d.Start(url.value_or(""), target);
      });
}

}  // namespace content
