#include "engine/Debug.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
// Never destroyed: threads (error reports, downloads) may still log while the process exits.
std::mutex& HandlerMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::shared_ptr<ILogHandler>& HandlerSlot() {
  static auto* handler = new std::shared_ptr<ILogHandler>(std::make_shared<ConsoleLogHandler>());
  return *handler;
}
}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void ConsoleLogHandler::LogMessage(LogType type, std::string_view message, const Object*) {
  std::string line = std::string(LogTypeName(type)) + ": " + std::string(message) + "\n";
  // Standard output, as `lua` and LÖVE print; flushed so lines interleave with native ones in order.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void ConsoleLogHandler::LogException(const std::exception& error, const Object* context) {
  LogMessage(LogType::Exception, error.what(), context);
}

std::shared_ptr<ILogHandler> Debug::GetLogHandler() {
  std::lock_guard lock(HandlerMutex());
  return HandlerSlot();
}

void Debug::SetLogHandler(std::shared_ptr<ILogHandler> handler) {
  std::lock_guard lock(HandlerMutex());
  HandlerSlot() = handler ? std::move(handler) : std::make_shared<ConsoleLogHandler>();
}

void Debug::LogMessage(LogType type, std::string_view message, const Object* context) {
  GetLogHandler()->LogMessage(type, message, context);
}
void Debug::Log(std::string_view m, const Object* c) { LogMessage(LogType::Log, m, c); }
void Debug::LogWarning(std::string_view m, const Object* c) { LogMessage(LogType::Warning, m, c); }
void Debug::LogError(std::string_view m, const Object* c) { LogMessage(LogType::Error, m, c); }
void Debug::LogAssertion(std::string_view m, const Object* c) { LogMessage(LogType::Assert, m, c); }
void Debug::LogException(const std::exception& e, const Object* c) { GetLogHandler()->LogException(e, c); }

}  // namespace engine
