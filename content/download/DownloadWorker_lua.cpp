// DownloadWorker for scripts: `DownloadWorker.Instance`, `:Post(command, fn)` with a
// `WorkerCommand.New(name, {arguments...})` (any values but nil, kept as their texts: "2", "1.5",
// "True"); the handler gets a TaskNotice (`.Name`, `.Detail`).
// The command names and the rate notice's name are the constants `DownloadWorker.PrepareCommand`,
// `DownloadWorker.DownloadCommand` and `DownloadWorker.RateNotice`.
#include "content/download/DownloadLuaClasses.h"
#include "content/download/DownloadWorker.h"
#include "content/settings/ContentSettings.h"
#include "luakit/Binder.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace content {

namespace {
// A command's arguments are a list of values; the commands read each one's text (and their
// count), so each is kept as its text form. A nil has none.
std::vector<std::string> ArgumentTexts(const std::vector<luakit::ScriptValue>& values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].IsNil()) throw std::invalid_argument("WorkerCommand argument #" + std::to_string(i + 1) + " is nil");
    texts.push_back(values[i].ToText());
  }
  return texts;
}
}  // namespace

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
      .Factory([](std::string name, const std::vector<luakit::ScriptValue>& arguments) {
        return std::make_shared<WorkerCommand>(std::move(name), ArgumentTexts(arguments));
      })
      .Variable("Name", &WorkerCommand::Name)
      .Property(
          "Arguments", [](const WorkerCommand& c) { return c.Arguments; },
          [](WorkerCommand& c, const std::vector<luakit::ScriptValue>& arguments) { c.Arguments = ArgumentTexts(arguments); });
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
