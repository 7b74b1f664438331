#pragma once
// One log message with its level, and the sinks the game log hands messages to. Levels are bit
// values (1 debug, 2 warning, 4 info, 8 error); a sink takes a message when its mask shares a bit
// with the message's level.
#include <cstdint>
#include <memory>
#include <string>

namespace core {

class LogFileStore;

struct LogEntry {
  int32_t Level = 0;
  std::string Message;
};

class LogSink {
 public:
  static constexpr int32_t kAllLevels = 15;
  explicit LogSink(int32_t mask = kAllLevels) : Mask(mask) {}
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
  bool Accepts(int32_t level) const { return (Mask & level) != 0; }

  int32_t Mask;
};

// To the engine's console calls: level 2 as a warning, 8 as an error, anything else as a plain log.
class ConsoleLogSink : public LogSink {
 public:
  void Write(const LogEntry& entry) override;
};

// To the rolling log files.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(std::shared_ptr<LogFileStore> store) : Store(std::move(store)) {}
  void Write(const LogEntry& entry) override;

  std::shared_ptr<LogFileStore> Store;
};

}  // namespace core
