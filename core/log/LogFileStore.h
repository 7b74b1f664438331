#pragma once
// The game log's rolling files: one folder under the data root, one line appended per message
// (open, append, close), a new file once the current one is above 2 MiB, at most five files kept.
// Every append runs under the game log's lock; file errors never reach the caller.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class LogFileStore {
 public:
  static constexpr int MaxFiles = 5;
  static constexpr std::uintmax_t MaxFileBytes = 2'097'152;
  using Now = std::function<std::chrono::system_clock::time_point()>;

  // The store of the run, in DefaultFolder(); made on first use.
  static std::shared_ptr<LogFileStore> Instance();
  // The log folder under the data root; empty when there is no data root yet (no player, or an
  // empty path), and then every line is dropped rather than written somewhere unexpected.
  static std::string DefaultFolder();
  // Is this a name the store gives its files (prefix, creation time, extension)?
  static bool IsLogFileName(std::string_view name);

  // Creates the folder when it is missing; a failure is logged and the store is made anyway.
  explicit LogFileStore(std::string folder, Now now = &std::chrono::system_clock::now);
  LogFileStore(const LogFileStore&) = delete;
  LogFileStore& operator=(const LogFileStore&) = delete;

  // Appends the text and a line break to the current file; an empty text writes nothing.
  void AppendLine(std::string_view text) noexcept;

  const std::string& Folder() const { return folder_; }
  std::string CurrentPath() const;
  // The store's files as full paths, greatest (newest) name first.
  std::vector<std::string> ListFiles() const;

 private:
  std::vector<std::string> ListOrCreateFolder() const;
  std::string NewFile();
  std::string FileNameFor(std::chrono::system_clock::time_point t) const;

  const std::string folder_;
  const Now now_;
  std::string currentPath_;  // guarded by GameLog::LogLock()
};

}  // namespace core
