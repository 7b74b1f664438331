#pragma once
// Installs content for the scripts: into one target folder it first copies every file of an
// optional source folder tree, then extracts a zip archive, reporting progress at most once per
// report interval and a completion call at the end. It runs as a coroutine on its own component
// on the main thread, doing as much work per frame as fits into the interval. It knows nothing
// of Lua: the binding (ZipExtractor_lua.cpp) turns the callback into a script function.
//
// Safety: the archive's entry names all pass the entry guard (ZipEntryGuard.h) before anything
// is written, and a failure (an unreadable archive, an unsafe entry, a file that cannot be read
// or written) ends the work with one Failed call carrying the error text, never in silence. An
// Extract while one runs gets one Refused call, so Done and Failed always end the running one.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "content/settings/ContentSettings.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace content {

// The first argument of every callback.
enum class ZipExtractStatus : int32_t {
  Done = 0,      // no further argument
  Failed = 1,    // the error text
  Progress = 2,  // the percentage of items done
  Refused = 3,   // an Extract while one runs, with the error text; the running one goes on
};

class ZipExtractor : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ZipExtractor";
  std::string_view TypeName() const override { return kTypeName; }

  // (status, percentage for Progress, error text for Failed and Refused).
  using Callback = std::function<void(ZipExtractStatus, int32_t percent, const std::string& error)>;

  // The extractor added to the bootstrap object on first use; null without a bootstrap.
  static ZipExtractor* Instance();
  // A new extractor on the first root object of the active scene (Instance does not change);
  // null when the scene has no object.
  static ZipExtractor* AddToSceneRoot();

  void SetReportInterval(int32_t milliseconds) { reportIntervalMs_ = milliseconds; }
  int32_t reportInterval() const { return reportIntervalMs_; }
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  // Copies copyFrom's files (when it is not empty) into target, then extracts the archive there.
  void Extract(std::string zipPath, std::string targetFolder, std::string copyFromFolder);
  bool running() const { return running_; }

  // Local time in milliseconds. The report check reads a monotonic clock instead.
  static int64_t NowMs();
  void SetThrottleClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

  const std::string& zipPath() const { return zipPath_; }
  const std::string& targetFolder() const { return targetFolder_; }
  const std::string& copyFromFolder() const { return copyFromFolder_; }

 private:
  engine::Coroutine ExtractRoutine();
  bool ReportDue(int32_t count, int32_t total);
  void Call(ZipExtractStatus status, int32_t percent = 0, const std::string& error = {});

  static engine::Ref<ZipExtractor> instance_;
  Callback callback_;
  std::string zipPath_, targetFolder_, copyFromFolder_;
  int32_t reportIntervalMs_ = settings::kExtractorReportIntervalMs;
  int64_t lastReport_ = 0;
  bool running_ = false;
  std::function<int64_t()> clock_;
};

}  // namespace content
