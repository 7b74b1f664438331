/*
 * Unpacks the content package into the data folder when the content there is missing or outdated,
 * then points the package root at it and loads scene 1. Awake must run first, since it sets the
 * paths and subscribes the default handlers. StartInstall asks NeedsExtraction; with current
 * content it answers the caller at once. Otherwise StartExtraction clears the folders and starts a
 * coroutine that unpacks entry by entry, giving up frames and raising ProgressChanged. The version
 * file is written last, and Finished brings the outcome to OnFinished, which calls the stored
 * callback.
 */
#include "content/install/PackageInstaller.h"

#include <charconv>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "content/install/ApplicationVersion.h"
#include "content/install/PackagePaths.h"
#include "content/install/TargetFolder.h"
#include "content/install/ZipEntryGuard.h"
#include "content/install/ZipReader.h"
#include "content/settings/ContentSettings.h"
#include "core/files/GameUtility.h"
#include "core/json/JsonCodec.h"
#include "core/json/JsonParser.h"
#include "core/log/CompositeFormat.h"
#include "core/settings/BuildFlags.h"
#include "core/startup/AppBootstrap.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/assets/Sprite.h"

namespace content {

namespace fs = std::filesystem;
using engine::Debug;
using namespace settings;

namespace {
constexpr int64_t kReportIntervalMs = 201;  // a report (and a frame) once this much time has passed

// The platform's join, then '/' as the separator of every stored path.
std::string Join(const std::string& a, std::string_view b) {
  // An absolute b replaces a altogether, as path's operator/ does, so a folder name read from a
  // file needs its own check against the root.
  std::string joined = (fs::path(a) / fs::path(b)).string();
  for (char& c : joined)
    if (c == static_cast<char>(fs::path::preferred_separator)) c = PackagePaths::Separator;
  return joined;
}

// A steady clock, so changes to the system time can't disturb the report interval.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The number need not be a percentage: ExtractEntries also passes its entry count.
std::string Formatted(std::string_view format, int32_t percent) {
  core::FormatArg arg(percent);
  return core::CompositeFormat(format, std::span(&arg, 1));
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// An empty file gives an empty string, not nullopt: inserting nothing sets the fail bit of the
// text stream only, and just the file's bad bit is tested.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// True when `dir`, its links resolved, still lies strictly inside the data root.
bool ResolvesUnder(const std::string& root, const std::string& dir) {
  std::error_code ec;
  // weakly_canonical accepts a path whose end does not exist, so a missing folder can pass here
  // and is reported as missing by NeedsExtraction. A symbolic link that leads out of the root
  // fails.
  fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  fs::path real = fs::weakly_canonical(dir, ec);
  return !ec && IsInsideFolder(realRoot, real) && real.lexically_normal() != realRoot.lexically_normal();
}

// The parts are views into the given text, which must outlive them. Empty parts are kept: "1.2."
// gives "1", "2" and "", and an empty text gives one empty part.
std::vector<std::string_view> SplitVersion(std::string_view version) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}
}  // namespace

// --- version comparison ------------------------------------------------------------------------

int32_t PackageInstaller::VersionPart(std::string_view part) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!part.empty() && isSpace(part.front())) part.remove_prefix(1);
  while (!part.empty() && isSpace(part.back())) part.remove_suffix(1);
  // from_chars accepts no plus sign, so one is removed by hand.
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  int32_t value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, 10);
  // A part that isn't wholly a number in int32 range counts as 0 rather than failing: " 7 " gives
  // 7, but "3b", "" and "4294967296" give 0.
  if (part.empty() || error != std::errc() || end != part.data() + part.size()) return 0;
  return value;
}

bool PackageInstaller::IsNewerVersion(std::string_view application, std::string_view recorded) {
  auto app = SplitVersion(application);
  auto rec = SplitVersion(recorded);
  for (size_t i = 0; i < std::min(app.size(), rec.size()); ++i) {
    int32_t a = VersionPart(app[i]), r = VersionPart(rec[i]);
    if (a > r) return true;
    if (r > a) return false;
  }
  return false;
}

// Without a readable version string there is no record, and the caller extracts again. A missing
// or non-string folder only leaves that field empty, and the caller then assumes the default
// folder.
std::optional<PackageInstaller::VersionRecord> PackageInstaller::ParseVersionRecord(std::string_view text) {
  core::JsonValue value;
  try {
    value = core::JsonCodec::DeserializeOrNull(text);
  } catch (const core::JsonParseError&) {
    return std::nullopt;
  }
  if (!value.IsMap()) return std::nullopt;
  const core::JsonValue* version = value.AsMap().Find(PackagePaths::VersionKey);
  if (!version || !version->IsString()) return std::nullopt;
  VersionRecord record{version->AsString(), std::nullopt};
  const core::JsonValue* folder = value.AsMap().Find(PackagePaths::FolderKey);
  if (folder && folder->IsString()) record.folder = folder->AsString();
  return record;
}

// Works on the path text alone, without touching the disk; ResolvesUnder covers links. With root
// /data/app, the folder "a/../.." normalises to /data and is refused, as is an absolute path
// elsewhere.
bool PackageInstaller::IsFolderUnderRoot(std::string_view dataRoot, std::string_view folder) {
  if (folder.find('\0') != std::string_view::npos) return false;
  fs::path root = fs::path(dataRoot).lexically_normal();
  fs::path full = (fs::path(dataRoot) / fs::path(folder)).lexically_normal();
  // Normalising can leave a trailing slash, so an empty folder or "." yields /data/app/. Without
  // the trim that would differ from /data/app and the root itself would be accepted.
  auto trimmed = [](fs::path p) { return !p.has_filename() && p.has_parent_path() ? p.parent_path() : p; };
  return IsInsideFolder(root, full) && trimmed(full) != trimmed(root);
}

int64_t PackageInstaller::NowMs() {
  // The clock's 100-nanosecond ticks divided by 10,000, in local time.
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto utcMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // tm_gmtoff is in seconds east of UTC: two hours ahead adds 7200 * 1000 ms. The result jumps
  // when the local offset changes.
  return utcMs + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

// --- start-up ----------------------------------------------------------------------------------

void PackageInstaller::Awake() {
  // Entry names are read as UTF-8 (ZipReader takes them as stored): the package's code page.
  std::string root = core::GameUtility::DataRoot();
  updateDir_ = Join(root, PackagePaths::UpdateFolderName);
  oldDir_ = Join(root, PackagePaths::OldFolderName);
  contentDir_ = Join(updateDir_, PackagePaths::ContentSubfolderName);
  contentFolderName_ = std::string(PackagePaths::DefaultContentFolder);
  versionFile_ = Join(updateDir_, PackagePaths::VersionFileName);
  fallbackVersionFile_ = Join(updateDir_, PackagePaths::FallbackVersionFileName);
  // A clock set before Awake is kept.
  if (!clock_) clock_ = SteadyMs;
  ProgressChanged.Subscribe([this](int32_t percent) { OnProgress(percent); });
  Finished.Subscribe([this](bool ok) { OnFinished(ok); });
}

void PackageInstaller::Start() {
  auto* bootstrap = core::AppBootstrap::Instance();
  if (!bootstrap || !bootstrap->CachedImage) {
    Debug::Log(std::string(kInstallerNoImage));
    return;
  }
  auto image = gameObject()->GetComponent<engine::Image>();
  if (!image) return;
  auto texture = bootstrap->CachedImage;
  // The size must be read before the texture is moved into Create.
  engine::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  image->sprite = engine::Sprite::Create(std::move(texture), rect, {0.5f, 0.5f}, 100);
}

// done is stored only for the extraction path, where OnFinished calls it frames later or on an
// early failure. With current content it is called directly, and neither Finished nor a scene load
// takes place.
void PackageInstaller::StartInstall(std::function<void(bool)> done) {
  Debug::Log(std::string(kInstallerStart));
  if (NeedsExtraction()) {
    doneCallback_ = std::move(done);
    StartExtraction();
    return;
  }
  Debug::Log(std::string(kInstallerCurrent) + ContentRoot());
  core::GameUtility::SetPackageRoot(ContentRoot());
  if (done) done(true);
}

std::string PackageInstaller::ContentRoot() const {
  return core::BuildFlags::ResourcesMode ? engine::Application::streamingAssetsPath() : contentDir_;
}

// Returning false may also redirect contentDir_ and contentFolderName_ to the recorded folder,
// which ContentRoot then reports. On every true path both keep their values from Awake, so
// extraction goes to the default place.
bool PackageInstaller::NeedsExtraction() {
  if (core::BuildFlags::IsEditor() || core::BuildFlags::ResourcesMode) return false;
  std::error_code ec;
  const bool defaultContentThere = fs::is_directory(contentDir_, ec);  // before it is made below
  core::GameUtility::EnsureDirectory(updateDir_);
  core::GameUtility::EnsureDirectory(contentDir_);
  std::optional<std::string> text;
  // The fallback is read only when the main file doesn't exist. A main file that exists but can't
  // be read leads to extraction.
  if (Exists(versionFile_)) text = ReadWholeFile(versionFile_);
  else if (Exists(fallbackVersionFile_)) text = ReadWholeFile(fallbackVersionFile_);
  if (!text) return true;
  auto record = ParseVersionRecord(*text);
  if (!record) return true;
  if (IsNewerVersion(ApplicationVersionString(), record->version)) return true;
  const std::string root = core::GameUtility::DataRoot();
  std::string folder = record->folder.value_or(std::string(PackagePaths::DefaultContentFolder));
  std::string dir = Join(root, folder);
  // The folder name comes from a file on disk, so it must pass both the textual and the
  // link-resolving check before it is used.
  if (!IsFolderUnderRoot(root, folder) || !ResolvesUnder(root, dir)) {
    Debug::LogWarning(std::string(kInstallerFolderOutside) + folder);
    return true;
  }
  // EnsureDirectory has just created contentDir_, so testing that folder now would always find it.
  // For the same folder the answer noted earlier counts; other folders are tested directly.
  bool there = fs::equivalent(dir, contentDir_, ec) ? defaultContentThere : fs::is_directory(dir, ec);
  if (!there) {
    Debug::LogWarning(std::string(kInstallerFolderMissing) + dir);
    return true;
  }
  contentFolderName_ = std::move(folder);
  contentDir_ = std::move(dir);
  return false;
}

// --- extraction --------------------------------------------------------------------------------

void PackageInstaller::StartExtraction() {
  Debug::Log(std::string(kInstallerExtraction));
  if (core::BuildFlags::IsEditor()) return;
  std::error_code ec;
  fs::remove_all(oldDir_, ec);
  // This removes the version file too, so an extraction cut short leaves no record and the next
  // start extracts again.
  fs::remove_all(updateDir_, ec);
  core::GameUtility::EnsureDirectory(updateDir_);
  core::GameUtility::EnsureDirectory(contentDir_);
  StartCoroutine(ExtractPackage());
}

engine::Coroutine PackageInstaller::ExtractPackage() {
  std::string path = Join(engine::Application::streamingAssetsPath(), PackagePaths::PackageFileName);
  Debug::Log(std::string(kInstallerPackage) + path);
  std::unique_ptr<ZipReader> reader;
  std::string error;
  try {
    reader = std::make_unique<ZipReader>(path);  // counts the entries and checks every name
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!reader) {
    Fail(error);
    co_return;
  }
  // The reader lives in this coroutine's frame, which stays alive while it waits, so the reference
  // held by ExtractEntries remains valid.
  co_await ExtractEntries(*reader, static_cast<int32_t>(reader->count()));
}

engine::Coroutine PackageInstaller::ExtractEntries(ZipReader& reader, int32_t total) {
  Debug::Log(std::string(kInstallerEntries));
  std::unique_ptr<TargetFolder> target;
  try {
    target = std::make_unique<TargetFolder>(contentDir_, TargetFolder::Durability::Flushed, flushObserver_);
  } catch (const std::exception& e) {
    Fail(e.what());
    co_return;
  }
  int32_t count = 0;
  int64_t lastReport = clock_();
  for (size_t i = 0; i < reader.count(); ++i) {
    Debug::Log(std::string(kInstallerEntry) + reader.name(i));
    std::string error;
    try {
      reader.ExtractTo(i, *target);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!error.empty()) {
      Fail(error);
      co_return;
    }
    ++count;
    int64_t now = clock_();
    // Entries are unpacked back to back within one frame until the interval has passed; only then
    // does the coroutine report and yield.
    if (now - lastReport < kReportIntervalMs) continue;
    lastReport = now;
    // 37 of 120 entries give 3700 / 120 = 30. The product is 64-bit because count * 100 would
    // overflow int32 above 21,474,836 entries. total is not zero here, as the loop runs only when
    // there are entries. Reports depend on time, so 100 may never be reported.
    int32_t percent = static_cast<int32_t>(static_cast<int64_t>(count) * 100 / total);
    if (ProgressChanged.size() > 0) ProgressChanged.Raise(percent);
    co_await engine::NextFrame{};
  }
  try {
    target->Flush();  // the content is on the disk before the version file says it is there
  } catch (const std::exception& e) {
    Fail(e.what());
    co_return;
  }
  try {
    WriteVersionFile();
  } catch (const std::exception& e) {
    Fail(std::string("cannot write the version file ") + versionFile_ + ": " + e.what());
    co_return;
  }
  Debug::Log(Formatted(kInstallerDone, count));
  if (Finished.size() > 0) Finished.Raise(true);
}

// Records the running version and the folder relative to the data root, the two values
// NeedsExtraction reads back on the next start. The atomic write keeps a half-written record from
// appearing under the final name.
void PackageInstaller::WriteVersionFile() {
  core::JsonMap record;
  record.Set(std::string(PackagePaths::VersionKey), ApplicationVersionString());
  record.Set(std::string(PackagePaths::FolderKey), contentFolderName_);
  engine::WriteFileAtomically(versionFile_, core::JsonCodec::Serialize(record));
}

// Callers return right after this, so Finished is raised once per extraction.
void PackageInstaller::Fail(const std::string& why) {
  Debug::LogError(std::string(kInstallerFailed) + why);
  if (Finished.size() > 0) Finished.Raise(false);
}

// --- default handlers --------------------------------------------------------------------------

void PackageInstaller::OnProgress(int32_t percent) {
  Debug::Log(std::string(kInstallerProgress));
  // The progress objects are weak references and each is optional. Frame and label are switched on
  // only together with an inactive root.
  if (auto root = ProgressRoot.lock(); root && !root->activeSelf()) {
    root->SetActive(true);
    if (auto frame = ProgressFrame.lock()) frame->SetActive(true);
    if (auto label = ProgressLabel.lock()) label->gameObject()->SetActive(true);
  }
  Debug::Log(Formatted(kInstallerProgressLine, percent));
  if (auto fill = ProgressFill.lock()) fill->SetFillAmount(static_cast<float>(percent) / 100.0f);
  if (auto label = ProgressLabel.lock()) label->text = Formatted(kInstallerProgressLabel, percent);
}

void PackageInstaller::OnFinished(bool ok) {
  if (ok) {
    // The root is set before the scene load is requested, so the new scene's objects find it in
    // place.
    core::GameUtility::SetPackageRoot(ContentRoot());
    engine::SceneManager::LoadScene(1);
  } else {
    Debug::Log(std::string(kInstallerFinishedBad));
  }
  // The exchange empties the member before the call, so the callback runs once, and one that calls
  // StartInstall again can store a new callback without losing it.
  if (auto done = std::exchange(doneCallback_, nullptr)) done(ok);
}

}  // namespace content
