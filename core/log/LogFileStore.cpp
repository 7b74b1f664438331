#include "core/log/LogFileStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "core/files/GameUtility.h"
#include "core/log/GameLog.h"
#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

namespace fs = std::filesystem;

namespace {
// Digits of the time part: yyyyMMdd_HHmmss_fff.
constexpr std::string_view kTimeShape = "dddddddd_dddddd_ddd";

// One write call per line so that a line is never split; retries only on a short write.
bool AppendBytes(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT) {
    // The folder was removed while we run: make it again rather than lose every later line.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) return false;
  bool ok = true;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}
}  // namespace

std::shared_ptr<LogFileStore> LogFileStore::Instance() {
  // Never destroyed: threads may still log while the process exits.
  static auto* store =
      new std::shared_ptr<LogFileStore>(std::make_shared<LogFileStore>(DefaultFolder()));
  return *store;
}

std::string LogFileStore::DefaultFolder() {
  std::string root;
  try {
    root = GameUtility::DataRoot();
  } catch (const std::exception&) {
    return {};
  }
  if (root.empty()) return {};
  return (fs::path(root) / settings::kLogFolder).string();
}

bool LogFileStore::IsLogFileName(std::string_view name) {
  const auto prefix = settings::kLogFilePrefix;
  const auto ext = settings::kLogFileExtension;
  if (name.size() != prefix.size() + kTimeShape.size() + ext.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(ext)) return false;
  std::string_view time = name.substr(prefix.size(), kTimeShape.size());
  for (size_t i = 0; i < kTimeShape.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(time[i])) != 0;
    if (kTimeShape[i] == 'd' ? !digit : time[i] != kTimeShape[i]) return false;
  }
  return true;
}

LogFileStore::LogFileStore(std::string folder, Now now)
    : folder_(std::move(folder)), now_(std::move(now)) {
  if (folder_.empty()) return;
  try {
    fs::create_directories(folder_);
  } catch (const std::exception& e) {
    engine::Debug::Log(e.what());
  }
}

std::string LogFileStore::CurrentPath() const {
  std::lock_guard lock(GameLog::LogLock());
  return currentPath_;
}

std::vector<std::string> LogFileStore::ListFiles() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (it->is_regular_file(typeEc) && IsLogFileName(it->path().filename().string()))
      out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

std::vector<std::string> LogFileStore::ListOrCreateFolder() const {
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    fs::create_directories(folder_, ec);
    return {};
  }
  return ListFiles();
}

std::string LogFileStore::FileNameFor(std::chrono::system_clock::time_point t) const {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[64];
  size_t n =
      std::strftime(buf, sizeof buf, std::string(settings::kLogFileTimeFormat).c_str(), &local);
  std::snprintf(buf + n, sizeof buf - n, "_%03d", static_cast<int>(ms));
  return std::string(settings::kLogFilePrefix) + buf + std::string(settings::kLogFileExtension);
}

std::string LogFileStore::NewFile() {
  std::string path = (fs::path(folder_) / FileNameFor(now_())).string();
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
      throw fs::filesystem_error("cannot create log file", path,
                                 std::error_code(errno, std::generic_category()));
    ::close(fd);
  }
  // Keep the newest MaxFiles; the file just made is never the one deleted, even when the clock
  // went back and its name is not the greatest. An old file that cannot be deleted stays: the
  // line still goes to the new file.
  auto files = ListOrCreateFolder();
  std::erase(files, path);
  while (files.size() > static_cast<size_t>(MaxFiles - 1)) {
    fs::remove(files.back(), ec);
    files.pop_back();
  }
  return path;
}

void LogFileStore::AppendLine(std::string_view text) noexcept {
  if (text.empty() || folder_.empty()) return;
  try {
    std::lock_guard lock(GameLog::LogLock());
    if (!currentPath_.empty()) {
      std::error_code ec;
      auto size = fs::file_size(currentPath_, ec);
      if (!ec && size > MaxFileBytes) currentPath_ = NewFile();
    }
    if (currentPath_.empty()) {
      auto files = ListOrCreateFolder();
      currentPath_ = files.empty() ? NewFile() : files.front();
    }
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    AppendBytes(currentPath_, line);
  } catch (...) {
    // The line is lost; logging goes on and the next line tries again.
  }
}

}  // namespace core
