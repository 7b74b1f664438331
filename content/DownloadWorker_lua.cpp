// DownloadWorker for scripts: `DownloadWorker.Instance`, `:Post(command, fn)` with a
// `WorkerCommand.New(name, {arguments...})`; the handler gets a TaskNotice (`.Name`, `.Detail`).
// The command names and the rate notice's name are the constants `DownloadWorker.PrepareCommand`,
// `DownloadWorker.DownloadCommand` and `DownloadWorker.RateNotice`.
#include "content/ContentLuaClasses.h"
#include "content/ContentSettings.h"
#include "content/DownloadWorker.h"
#include "luakit/Binder.h"

namespace content {

void RegisterDownloadWorker(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<TaskNotice>(state, "TaskNotice")
      .Constructor<>()
      .Constructor<std::string, std::string>()
      .Variable("Name", &TaskNotice::Name)
      .Variable("Detail", &TaskNotice::Detail);
  luakit::Class<WorkerCommand>(state, "WorkerCommand")
      .Constructor<>()
      .Constructor<std::string>()
      .Constructor<std::string, std::vector<std::string>>()
      .Variable("Name", &WorkerCommand::Name)
      .Variable("Arguments", &WorkerCommand::Arguments);
  luakit::Class<DownloadWorker>(state, "DownloadWorker")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return DownloadWorker::Instance(); })
      .Constant("PrepareCommand", luakit::ScriptValue(std::string(settings::kPrepareCommand)))
      .Constant("DownloadCommand", luakit::ScriptValue(std::string(settings::kDownloadCommand)))
      .Constant("RateNotice", luakit::ScriptValue(std::string(settings::kRateNotice)))
      .Method("Post", [](DownloadWorker& w, const WorkerCommand& command, WorkerProgressHandler handler) {
        w.Post(command, std::move(handler));
      });
}

}  // namespace content
