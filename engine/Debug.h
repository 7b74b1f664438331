#pragma once
// The engine's log: five log types and one replaceable handler that every line goes through.
// Messages are passed as arguments, never as a format, so no text can break a log call.
#include <exception>
#include <memory>
#include <string_view>

namespace engine {

class Object;

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class ILogHandler {
 public:
  virtual ~ILogHandler() = default;
  virtual void LogMessage(LogType type, std::string_view message, const Object* context) = 0;
  virtual void LogException(const std::exception& error, const Object* context) = 0;
};

// Writes "Type: message" lines to standard output.
class ConsoleLogHandler : public ILogHandler {
 public:
  void LogMessage(LogType type, std::string_view message, const Object* context) override;
  void LogException(const std::exception& error, const Object* context) override;
};

class Debug {
 public:
  static void Log(std::string_view message, const Object* context = nullptr);
  static void LogWarning(std::string_view message, const Object* context = nullptr);
  static void LogError(std::string_view message, const Object* context = nullptr);
  static void LogAssertion(std::string_view message, const Object* context = nullptr);
  static void LogException(const std::exception& error, const Object* context = nullptr);
  static void LogMessage(LogType type, std::string_view message, const Object* context = nullptr);

  // The current handler (never null; the stderr handler by default). Safe from any thread.
  static std::shared_ptr<ILogHandler> GetLogHandler();
  // Null restores the default handler.
  static void SetLogHandler(std::shared_ptr<ILogHandler> handler);
};

const char* LogTypeName(LogType type);

}  // namespace engine
