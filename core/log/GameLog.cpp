/*
 * Sends log text down two separate paths: host calls go to the console sink, while engine lines go
 * to the file sink first and then to the handler kept in previous_. Exceptions bypass both sinks.
 */
#include "core/log/GameLog.h"

#include "core/log/LogFileStore.h"

namespace core {

std::shared_ptr<GameLog> GameLog::Instance() {
  // Never destroyed: threads may still log while the process exits.
  static auto* logger = new std::shared_ptr<GameLog>(
      std::make_shared<GameLog>(engine::Debug::GetLogHandler(), LogFileStore::Instance()));
  return *logger;
}

void GameLog::Install(const std::shared_ptr<GameLog>& logger) {
  if (logger) engine::Debug::SetLogHandler(logger);
}

std::mutex& GameLog::LogLock() {
  // Never freed, so a thread that logs during process exit still locks a live mutex.
  static auto* lock = new std::mutex;
  return *lock;
}

int32_t GameLog::LevelOf(engine::LogType type) {
  // Indexed by the numeric value of the type, so the order must match the engine's enum: value 3
  // gives level 4.
  static constexpr int32_t kLevels[4] = {8, 8, 2, 4};
  auto index = static_cast<unsigned>(type);
  // The unsigned cast turns a negative type into a huge index, so one comparison guards both ends
  // of the table.
  return index > 3 ? 1 : kLevels[index];
}

GameLog::GameLog(std::shared_ptr<engine::ILogHandler> previous, std::shared_ptr<LogFileStore> store)
    : FileSink(std::move(store)), previous_(std::move(previous)) {
  // Passing lines on to another game log would write them twice (or forever, to itself).
  if (auto* other = dynamic_cast<GameLog*>(previous_.get())) previous_ = other->previous_;
  // Keeps previous_ non-null, which LogMessage and LogException rely on.
  if (!previous_) previous_ = std::make_shared<engine::ConsoleLogHandler>();
}

void GameLog::Log(int32_t level, std::string_view message) {
  ConsoleSink.Write(LogEntry{level, std::string(message)});
}

void GameLog::LogMessage(engine::LogType type, std::string_view message,
                         const engine::Object* context) {
  FileSink.Write(LogEntry{LevelOf(type), std::string(message)});
  previous_->LogMessage(type, message, context);
}

void GameLog::LogException(const std::exception& error, const engine::Object* context) {
  previous_->LogException(error, context);
}

}  // namespace core
