#include "content/ResumableDownloader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/ContentSettings.h"
#include "core/startup/AppBootstrap.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"

namespace content {

namespace fs = std::filesystem;
using engine::Debug;
using namespace settings;

engine::Ref<ResumableDownloader> ResumableDownloader::instance_;

namespace {
// "bytes 100-199/200" -> 100; "bytes */200" -> the length 200 as `length`. -1 when absent.
struct ContentRange {
  int64_t first = -1;
  int64_t length = -1;
};
ContentRange ParseContentRange(const std::string& value) {
  ContentRange r;
  std::string v = value;
  if (v.rfind("bytes", 0) == 0) v = v.substr(5);
  v.erase(0, v.find_first_not_of(' '));
  try {
    size_t slash = v.find('/');
    if (slash == std::string::npos) return r;
    std::string range = v.substr(0, slash), length = v.substr(slash + 1);
    if (length != "*" && !length.empty()) r.length = std::stoll(length);
    if (range != "*" && !range.empty()) r.first = std::stoll(range.substr(0, range.find('-')));
  } catch (const std::exception&) {
    return {};
  }
  return r;
}

// The validator a resumed request may carry: the ETag, else the Last-Modified date.
std::string ValidatorOf(const engine::WebResponseHead& head) {
  std::string etag = head.Header("etag");
  return etag.empty() ? head.Header("last-modified") : etag;
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}
}  // namespace

// ---- ResumableWebClient ----

ResumableWebClient::~ResumableWebClient() {
  CancelAsync();
  Wait();  // before the members the download thread reads go away
}

void ResumableWebClient::SetResume(int64_t offset, std::string validator, std::string tempPath,
                                   std::string validatorPath) {
  resumeOffset_ = offset;
  validator_ = std::move(validator);
  tempPath_ = std::move(tempPath);
  validatorPath_ = std::move(validatorPath);
}

void ResumableWebClient::CreateRequest(engine::WebClientRequest& request) {
  Debug::Log(std::string(kDownloaderRequest) + request.url);
  engine::WebClient::CreateRequest(request);
  if (resumeOffset_ > 0) {
    Debug::Log(std::string(kDownloaderResume) + std::to_string(resumeOffset_));
    request.rangeFrom = resumeOffset_;
    if (!validator_.empty()) request.headers.emplace_back("If-Range", validator_);
    resumeOffset_ = 0;
  }
}

engine::WebWriteMode ResumableWebClient::OnResponse(const engine::WebClientRequest& request,
                                                    const engine::WebResponseHead& head) {
  if (head.status == 206 && request.rangeFrom >= 0) {
    // Appended only when it continues this temporary file of the same version of the file.
    const ContentRange range = ParseContentRange(head.Header("content-range"));
    const std::string validator = ValidatorOf(head);
    const bool sameVersion = validator_.empty() || validator.empty() || validator == validator_;
    if (range.first != request.rangeFrom || !sameVersion) {
      RemoveQuietly(tempPath_);
      RemoveQuietly(validatorPath_);
      throw engine::WebRequestSetupError(std::string(kDownloaderChanged) + request.url);
    }
    return engine::WebWriteMode::Append;
  }
  if (head.status >= 200 && head.status < 300) {
    // The file starts again: keep the validator of the response it starts with.
    const std::string validator = ValidatorOf(head);
    if (validator.empty()) {
      RemoveQuietly(validatorPath_);
    } else {
      std::ofstream out(validatorPath_, std::ios::binary | std::ios::trunc);
      out << validator;
    }
    return engine::WebWriteMode::Rewrite;
  }
  return engine::WebWriteMode::Skip;
}

// ---- ResumableDownloader ----

ResumableDownloader* ResumableDownloader::Instance() {
  if (auto* d = instance_.get()) return d;
  auto* bootstrap = core::AppBootstrap::Instance();
  if (!bootstrap || !bootstrap->gameObject()) return nullptr;
  instance_ = bootstrap->gameObject()->AddComponent<ResumableDownloader>();
  return instance_.get();
}

ResumableDownloader* ResumableDownloader::AddToSceneRoot() {
  auto* player = engine::Player::TryInstance();
  if (!player) return nullptr;
  auto roots = player->RootObjects(engine::SceneManager::GetActiveScene().handle);
  if (roots.empty()) return nullptr;
  return roots.front()->AddComponent<ResumableDownloader>().get();
}

void ResumableDownloader::ResetInstance() { instance_ = nullptr; }

void ResumableDownloader::Awake() {
  client_ = std::make_unique<ResumableWebClient>();
  client_->SetProgressHandler([this](const engine::WebProgress& p) { OnProgress(p); });
  client_->SetCompletedHandler([this](const engine::WebCompletion& c) { OnCompleted(c); });
}

bool ResumableDownloader::IsRunning() const {
  std::lock_guard lock(eventsMutex_);
  return running_;
}

size_t ResumableDownloader::PendingEvents() const {
  std::lock_guard lock(eventsMutex_);
  return events_.size();
}

void ResumableDownloader::Start(const std::string& url, const std::optional<std::string>& target) {
  if (!client_) Awake();
  if (IsRunning()) {
    // Refused before anything changes: the running download keeps its paths.
    Debug::LogWarning(kDownloaderBusy);
    Queue({DownloadEventKind::Failed, DownloadErrorCode::StartFailed});
    return;
  }
  client_->Wait();  // the last transfer's thread has ended its completion; nothing else runs now
  targetPath_ = target.value_or("");
  lastPercent_ = 0;
  tempPath_ = targetPath_ + std::string(kDownloadTempSuffix);
  validatorPath_ = tempPath_ + std::string(kDownloadValidatorSuffix);
  if (!target) {
    Debug::LogWarning(kDownloaderNoTarget);
    PostFailure(DownloadErrorCode::NoTargetPath);
    return;
  }
  try {
    // A text that is no URI at all does not start; a URI of another scheme fails the transfer.
    if (url.find("://") == std::string::npos) throw std::invalid_argument("Invalid URI: " + url);
    std::error_code ec;
    const bool resumable = fs::is_regular_file(tempPath_, ec);
    startOffset_ = resumable ? static_cast<int64_t>(fs::file_size(tempPath_)) : 0;
    std::string validator = startOffset_ > 0 && fs::exists(validatorPath_, ec) ? ReadSmallFile(validatorPath_) : "";
    if (startOffset_ == 0) RemoveQuietly(validatorPath_);
    client_->SetResume(startOffset_, std::move(validator), tempPath_, validatorPath_);
    {
      std::lock_guard lock(eventsMutex_);
      running_ = true;
    }
    client_->DownloadFileAsync(url, tempPath_);
  } catch (const std::exception& e) {
    {
      std::lock_guard lock(eventsMutex_);
      running_ = false;
    }
    Debug::LogWarning(std::string(kDownloaderStartFailed) + e.what());
    PostFailure(DownloadErrorCode::StartFailed);
  }
}

void ResumableDownloader::OnProgress(const engine::WebProgress& progress) {
  if (progress.percentage - lastPercent_ < 2) return;
  lastPercent_ = progress.percentage;
  Queue({DownloadEventKind::Progress, static_cast<int32_t>(progress.percentage)});
}

void ResumableDownloader::OnCompleted(const engine::WebCompletion& c) {
  if (c.cancelled) {
    Debug::Log(kDownloaderCancelled);
    PostFailure(DownloadErrorCode::Cancelled);
    return;
  }
  if (c.error.empty()) {
    Complete();
    return;
  }
  if (c.status == 416 && startOffset_ > 0) {
    // Nothing left to send: whole when the server's length is the temporary file's.
    const ContentRange range = ParseContentRange(c.head.Header("content-range"));
    if (range.length == startOffset_) {
      Debug::Log(std::string(kDownloaderComplete) + tempPath_);
      Complete();
      return;
    }
    // A temporary file the server's file cannot continue: the next start begins again.
    RemoveQuietly(tempPath_);
    RemoveQuietly(validatorPath_);
  }
  Debug::LogWarning(std::string(kDownloaderFailed) + c.error);
  PostFailure(DownloadErrorCode::TransferFailed);
}

void ResumableDownloader::Complete() {
  std::error_code ec;
  fs::rename(tempPath_, targetPath_, ec);  // replaces the target in one step
  if (ec) {
    Debug::LogWarning(std::string(kDownloaderReplaceFailed) + ec.message());
    PostFailure(DownloadErrorCode::TransferFailed);
    return;
  }
  RemoveQuietly(validatorPath_);
  Queue({DownloadEventKind::Finished, std::monostate{}}, true);
}

void ResumableDownloader::PostFailure(DownloadErrorCode code) {
  Debug::LogWarning(std::string(kDownloaderFailure) + std::to_string(static_cast<int>(code)));
  Queue({DownloadEventKind::Failed, code}, true);
}

void ResumableDownloader::Queue(DownloadEvent event, bool endsRun) {
  std::lock_guard lock(eventsMutex_);
  events_.push_back(std::move(event));
  if (endsRun) running_ = false;
}

void ResumableDownloader::Update() {
  DownloadEvent event;
  {
    std::lock_guard lock(eventsMutex_);
    if (events_.empty()) return;
    event = std::move(events_.front());
    events_.pop_front();
  }
  if (callback_) callback_(event);
}

void ResumableDownloader::OnDestroy() {
  Debug::Log(kDownloaderDestroyed);
  callback_ = nullptr;  // the Cancelled event that follows reaches nobody
  client_.reset();      // cancels the transfer and waits for its thread
  if (instance_.get() == this) instance_ = nullptr;
}

}  // namespace content
