#pragma once
// Brings the content that the application carries up to date at start-up. The application ships
// its script bundles, asset bundles and manifest as one zip archive among the streaming assets
// (PackagePaths::PackageFileName). On the first start, and whenever the application's version is
// newer than the one recorded at the last installation, the installer empties its update folders,
// extracts the package into the content folder under the data root, records the version in the
// version file and points the package root there; otherwise it points the package root at the
// recorded content folder at once. It runs on the main thread, as a coroutine that extracts for
// about 200 ms between frames and shows its progress on its own display.
//
// Safety: every entry name is checked before anything is written (see ZipEntryGuard.h), the
// extracted files and folders are flushed to the disk, and the version file is written last,
// replacing the old one atomically, so a failure, a crash or a power cut during extraction leaves
// no version file and the next start extracts again. A version file whose folder lies outside the
// data root, or names a folder that is gone, is treated as no version file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <string_view>

#include "core/startup/ContentInstaller.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace content {

class ZipReader;

class PackageInstaller : public engine::Behaviour, public core::ContentInstaller {
 public:
  static constexpr std::string_view kTypeName = "PackageInstaller";
  std::string_view TypeName() const override { return kTypeName; }

  // The progress display, set in the scene.
  engine::Ref<engine::GameObject> ProgressRoot;
  engine::Ref<engine::Image> ProgressFill;
  engine::Ref<engine::GameObject> ProgressFrame;
  engine::Ref<engine::Text> ProgressLabel;

  // Percentage of entries extracted; the outcome. The installer's own handlers subscribe in Awake.
  engine::Event<int32_t> ProgressChanged;
  engine::Event<bool> Finished;

  void Awake() override;
  // Shows the cached loading image on this object's image.
  void Start() override;

  // The start-up sequence's call (once per process): installs when needed, else switches the
  // package root and calls back with true at once.
  void StartInstall(std::function<void(bool)> done) override;
  // The streaming-assets folder in resources mode, else the content folder.
  std::string ContentRoot() const;
  // Never in the editor or in resources mode; otherwise when no readable version file records a
  // version at least as new as the application's.
  bool NeedsExtraction();
  void StartExtraction();

  // Local time in milliseconds. The progress throttle does not use it: it reads a monotonic
  // clock, so a change of the wall clock neither stalls nor floods the display.
  static int64_t NowMs();
  // The throttle's clock in milliseconds (tests step it by hand).
  void SetThrottleClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

  // True when `application` is newer than `recorded`: parts compared as decimal numbers, left
  // to right, over the shorter of the two; a part that is not a decimal 32-bit number reads as 0.
  static bool IsNewerVersion(std::string_view application, std::string_view recorded);
  static int32_t VersionPart(std::string_view part);

  // What a version file records; `folder` is none when the member is missing or no text.
  struct VersionRecord {
    std::string version;
    std::optional<std::string> folder;
  };
  // The record in a version file's text; none when the text is no JSON object with a text version.
  static std::optional<VersionRecord> ParseVersionRecord(std::string_view text);
  // True when `folder` (a version file's, relative to the data root) names a folder strictly
  // inside `dataRoot` by its text: not rooted, not climbing out, not the root itself, no NUL.
  static bool IsFolderUnderRoot(std::string_view dataRoot, std::string_view folder);

  // Called with each extracted file and folder once it is flushed to the disk (tests watch the
  // order against the version file).
  void SetFlushObserver(std::function<void(const std::filesystem::path&)> observer) {
    flushObserver_ = std::move(observer);
  }

  const std::string& UpdateDir() const { return updateDir_; }
  const std::string& OldDir() const { return oldDir_; }
  const std::string& ContentDir() const { return contentDir_; }
  const std::string& ContentFolderName() const { return contentFolderName_; }
  const std::string& VersionFile() const { return versionFile_; }
  const std::string& FallbackVersionFile() const { return fallbackVersionFile_; }

 private:
  engine::Coroutine ExtractPackage();
  engine::Coroutine ExtractEntries(ZipReader& reader, int32_t total);
  void WriteVersionFile();
  void Fail(const std::string& why);
  void OnProgress(int32_t percent);
  void OnFinished(bool ok);

  std::string updateDir_, oldDir_, contentDir_, contentFolderName_, versionFile_, fallbackVersionFile_;
  std::function<void(bool)> doneCallback_;
  std::function<int64_t()> clock_;
  std::function<void(const std::filesystem::path&)> flushObserver_;
};

}  // namespace content
