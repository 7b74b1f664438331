#pragma once
// The game's logger. Host code logs through it at one of four levels (to the engine's console);
// installed as the engine's log handler, it also appends every engine log line to the rolling
// log files and passes the line on, unchanged, to the handler that was installed before it.
// Logged exceptions only go on to that handler.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/log/LogSink.h"
#include "engine/Debug.h"

namespace core {

class GameLog : public engine::ILogHandler {
 public:
  // The logger of the run; the first call captures the engine's current handler as the one to
  // pass lines on to and makes the file store.
  static std::shared_ptr<GameLog> Instance();
  // Makes the logger the engine's log handler.
  static void Install(const std::shared_ptr<GameLog>& logger);
  // The one lock every log-file append runs under.
  static std::mutex& LogLock();
  // Engine log type -> level: Error 8, Assert 8, Warning 2, Log 4, any other type 1.
  static int32_t LevelOf(engine::LogType type);

  // A logger over its own store and previous handler (null: the engine's default handler).
  GameLog(std::shared_ptr<engine::ILogHandler> previous, std::shared_ptr<LogFileStore> store);

  void Log(int32_t level, std::string_view message);
  void Debug(std::string_view message) { Log(1, message); }
  void Warning(std::string_view message) { Log(2, message); }
  void Info(std::string_view message) { Log(4, message); }
  void Error(std::string_view message) { Log(8, message); }

  // The engine's log-handler entries. The message arrives as text, never as a format.
  void LogMessage(engine::LogType type, std::string_view message,
                  const engine::Object* context) override;
  void LogException(const std::exception& error, const engine::Object* context) override;

  ConsoleLogSink ConsoleSink;
  FileLogSink FileSink;
  const std::shared_ptr<engine::ILogHandler>& PreviousHandler() const { return previous_; }

 private:
  std::shared_ptr<engine::ILogHandler> previous_;
};

}  // namespace core
