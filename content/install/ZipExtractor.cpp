/*
 * Copies an optional folder and then extracts a zip archive into the same target, as a coroutine
 * that gives up the frame whenever a progress report falls due. Extract stores the arguments and
 * starts the routine; progress, failure, refusal and completion all reach the caller through Call.
 * The running_ flag admits one extraction at a time per component and keeps the stored paths
 * unchanged while the routine reads them.
 */
#include "content/install/ZipExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "content/install/PackageInstaller.h"
#include "content/install/ZipReader.h"
#include "core/startup/AppBootstrap.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"

namespace content {

namespace fs = std::filesystem;
using engine::Debug;
using namespace settings;

engine::Ref<ZipExtractor> ZipExtractor::instance_;

namespace {
// A monotonic clock, so a change of the wall clock does not disturb the report interval.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every file under `folder`, sorted, so that the copy order does not depend on the file system.
std::vector<fs::path> ListFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) throw ZipReadError("cannot list " + folder.string() + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // A failed increment sets ec and turns the iterator into the end one, so the loop can finish
  // normally after an error; this test catches it.
  if (ec) throw ZipReadError("cannot list " + folder.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());
  return files;
}

// The file's place under the target, relative: `source` is replaced only where it leads the path.
std::string CopyDestination(const fs::path& file, const fs::path& source) {
  // Works on the text alone: "/src/a/b.txt" under "/src" gives "a/b.txt". A result that is empty
  // or starts with ".." means the file is not below the source.
  fs::path relative = file.lexically_relative(source);
  if (relative.empty() || *relative.begin() == "..")
    throw ZipWriteError("the file " + file.string() + " does not lie in " + source.string());
  return relative.generic_string();
}

// Copies through the target, which follows no link inside it, replacing an existing file.
void CopyOne(const fs::path& file, const std::string& relative, TargetFolder& target) {
  fs::path destination = target.path() / relative;
  auto failed = [&](const std::string& why) {
    return ZipWriteError("cannot copy " + file.string() + " to " + destination.string() + ": " + why);
  };
  // The source is opened before the target file is created, so an unreadable source does not
  // truncate an existing file.
  int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw failed(std::strerror(errno));
  // Stays -1 until CreateFile succeeds, which tells the handler below whether there is a
  // descriptor to close.
  int out = -1;
  try {
    out = target.CreateFile(relative);
    std::array<char, 64 * 1024> buffer;
    for (;;) {
      ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw failed(std::strerror(errno));
      if (got == 0) break;
      // A write may take less than it was given: if 40000 of 65536 bytes go out, the next round
      // writes the remaining 25536 from offset 40000.
      for (ssize_t done = 0; done < got;) {
        ssize_t n = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failed(std::strerror(errno));
        done += n;
      }
    }
    struct stat st{};
    // The mask drops the file type bits, so 0100755 becomes 0755. A failure here is not reported;
    // the file then keeps the mode it had.
    if (::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);  // the source's permissions, as a copy keeps them
    target.Written(out, relative);
  } catch (...) {
    ::close(in);
    if (out >= 0) ::close(out);
    throw;
  }
  ::close(in);
  // Some file systems report a delayed write error only on close, so the success path checks it.
  if (::close(out) != 0) throw failed(std::strerror(errno));
}
}  // namespace

// --- instances ---------------------------------------------------------------------------------

ZipExtractor* ZipExtractor::Instance() {
  if (auto* current = instance_.get()) return current;
  auto* bootstrap = core::AppBootstrap::Instance();
  if (!bootstrap) return nullptr;
  instance_ = bootstrap->gameObject()->AddComponent<ZipExtractor>();
  return instance_.get();
}

// Adds a new component on each successful call and leaves instance_ alone, so it does not share
// running_ with the one from Instance.
ZipExtractor* ZipExtractor::AddToSceneRoot() {
  auto* player = engine::Player::TryInstance();
  if (!player) return nullptr;
  auto roots = player->RootObjects(engine::SceneManager::GetActiveScene().handle);
  if (roots.empty()) return nullptr;
  return roots.front()->AddComponent<ZipExtractor>().get();
}

int64_t ZipExtractor::NowMs() { return PackageInstaller::NowMs(); }  // the same local-time clock

// --- extraction --------------------------------------------------------------------------------

void ZipExtractor::Extract(std::string zipPath, std::string targetFolder, std::string copyFromFolder) {
  Debug::Log(std::string(kExtractorStart) + targetFolder);
  if (running_) {
    // Two routines would write the same folder at once; the running one goes on.
    Call(ZipExtractStatus::Refused, 0, "an extraction is already running");
    return;
  }
  zipPath_ = std::move(zipPath);
  targetFolder_ = std::move(targetFolder);
  copyFromFolder_ = std::move(copyFromFolder);
  if (!clock_) clock_ = SteadyMs;
  // Set before the start because the routine clears it at its end; set afterwards, it could stay
  // on after a routine that had already finished.
  running_ = true;
  StartCoroutine(ExtractRoutine());
}

// True means that a report went out and the caller should yield a frame, so one interval sets both
// the report rate and the length of a work slice. Work that ends within the interval sends no
// progress at all.
bool ZipExtractor::ReportDue(int32_t count, int32_t total) {
  int64_t now = clock_();
  if (now - lastReport_ <= reportIntervalMs_) return false;
  lastReport_ = now;
  // Multiplied in 64 bits, since counts above 21474836 times 100 overflow 32. With 50 of 200 done
  // it gives 25.
  int32_t percent = total > 0 ? static_cast<int32_t>(static_cast<int64_t>(count) * 100 / total) : 100;
  Call(ZipExtractStatus::Progress, percent);
  return true;
}

void ZipExtractor::Call(ZipExtractStatus status, int32_t percent, const std::string& error) {
  if (status == ZipExtractStatus::Failed) Debug::LogError(std::string(kExtractorFailed) + error);
  if (status == ZipExtractStatus::Refused) Debug::LogWarning(std::string(kExtractorRefused) + error);
  if (callback_) callback_(status, percent, error);
}

engine::Coroutine ZipExtractor::ExtractRoutine() {
  std::unique_ptr<TargetFolder> target;
  std::unique_ptr<ZipReader> reader;
  std::vector<fs::path> files;
  // Exceptions are turned into this text inside each try block and acted on after it.
  std::string error;
  try {
    // The archive is opened and the source listed before the target is made, so a failure in
    // either creates no folder.
    reader = std::make_unique<ZipReader>(zipPath_);  // counts the entries and checks every name
    if (!copyFromFolder_.empty()) files = ListFiles(copyFromFolder_);
    // The default durability is Plain, so Written queues nothing and no flush follows.
    target = std::make_unique<TargetFolder>(targetFolder_);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    // Cleared before the callback, which may therefore start the next extraction itself.
    running_ = false;
    Call(ZipExtractStatus::Failed, 0, error);
    co_return;
  }
  // Copies and entries share one scale: with 30 files and 70 entries, the copying ends at 30
  // percent.
  const int32_t total = static_cast<int32_t>(reader->count() + files.size());
  int32_t count = 0;
  lastReport_ = clock_();

  for (const fs::path& file : files) {
    try {
      CopyOne(file, CopyDestination(file, copyFromFolder_), *target);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!error.empty()) break;
    ++count;
    if (ReportDue(count, total)) co_await engine::NextFrame{};
  }

  if (error.empty()) {
    // The interval starts afresh for the second phase.
    lastReport_ = clock_();
    for (size_t i = 0; i < reader->count(); ++i) {
      Debug::Log(std::string(kExtractorEntry) + reader->name(i));
      try {
        reader->ExtractTo(i, *target);
      } catch (const std::exception& e) {
        error = e.what();
      }
      if (!error.empty()) break;
      ++count;
      if (ReportDue(count, total)) co_await engine::NextFrame{};
    }
  }
  // Released before the final callback, so the reader is already gone when the caller hears the
  // outcome.
  reader.reset();
  running_ = false;
  if (!error.empty()) {
    // What was copied or extracted before the failure stays in the target; nothing here removes
    // it.
    Call(ZipExtractStatus::Failed, 0, error);
    co_return;
  }
  Call(ZipExtractStatus::Done);
}

}  // namespace content
