/*
 * Drops entries whose level the sink's mask leaves out, then passes the message to the matching
 * engine call or, if a store is set, to the log files.
 */
#include "core/log/LogSink.h"

#include "core/log/LogFileStore.h"
#include "engine/Debug.h"

namespace core {

void ConsoleLogSink::Write(const LogEntry& entry) {
  if (!Accepts(entry.Level)) return;
  if (entry.Level == 2)
    engine::Debug::LogWarning(entry.Message);
  else if (entry.Level == 8)
    engine::Debug::LogError(entry.Message);
  else
    engine::Debug::Log(entry.Message);
}

void FileLogSink::Write(const LogEntry& entry) {
  if (Accepts(entry.Level) && Store) Store->AppendLine(entry.Message);
}

}  // namespace core
