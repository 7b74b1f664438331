/*
 * Carries one download from a leftover temporary file to the finished target. Start runs on the
 * main thread, takes the resume offset and validator from disk and passes them to the client
 * through SetResume. On the download thread CreateRequest turns them into a range request,
 * OnResponse picks how the body is written, and OnCompleted checks the result before Complete
 * renames the file. The two threads meet in events_ and running_, both under eventsMutex_; the
 * paths have no lock, so Start changes them only after waiting for the previous transfer's thread.
 */
#include "content/download/ResumableDownloader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/settings/ContentSettings.h"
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
// The validator a resumed request may carry: the ETag, else the Last-Modified date.
std::string ValidatorOf(const engine::WebResponseHead& head) {
  std::string etag = head.Header("etag");
  return etag.empty() ? head.Header("last-modified") : etag;
}

// A file that cannot be opened gives an empty text, not an error; the request then goes out
// without If-Range.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The error_code overload keeps a missing or locked file from throwing, so a cleanup cannot change
// the outcome of the step that asked for it.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}
}  // namespace

// ---- ResumableWebClient ----

ResumableWebClient::~ResumableWebClient() {
  // Cancelling first keeps the wait short. Leaving both to the base destructor would be too late:
  // by then this class's members and overrides are gone.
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
  // A transfer that gets no response must not show the decision of the run before it: OnCompleted
  // tests for Finish ahead of the error text and would rename a partial file.
  decision_.reset();
  Debug::Log(std::string(kDownloaderRequest) + request.url);
  engine::WebClient::CreateRequest(request);
  if (resumeOffset_ > 0) {
    Debug::Log(std::string(kDownloaderResume) + std::to_string(resumeOffset_));
    // The offset equals the size of the temporary file, which is also the index of the first
    // missing byte: with 1000 bytes on disk (0 to 999) the request starts at 1000.
    request.rangeFrom = resumeOffset_;
    if (!validator_.empty()) request.headers.emplace_back("If-Range", validator_);
    resumeOffset_ = 0;
  }
}

engine::WebWriteMode ResumableWebClient::OnResponse(const engine::WebClientRequest& request,
                                                    const engine::WebResponseHead& head) {
  const DownloadReplyHead reply{head.status, head.Header("content-range"), head.Header("content-length"),
                                ValidatorOf(head)};
  // The offset comes from the request because CreateRequest has already reset resumeOffset_; a
  // negative rangeFrom counts as 0. validator_ is still the one that was sent, not the one in this
  // reply.
  decision_ = DecideDownloadReply(reply, {std::max<int64_t>(request.rangeFrom, 0), validator_});
  switch (decision_->action) {
    case DownloadAction::Splice:
      return engine::WebWriteMode::Append;
    case DownloadAction::Restart:
      // The file starts again: keep the validator of the response it starts with.
      if (reply.validator.empty()) {
        // An old validator left here would be paired with the new bytes, and the next resume would
        // name the wrong version.
        RemoveQuietly(validatorPath_);
      } else {
        // Written before the body arrives, so a transfer cut off halfway already has the validator
        // its next resume needs.
        std::ofstream out(validatorPath_, std::ios::binary | std::ios::trunc);
        out << reply.validator;
      }
      return engine::WebWriteMode::Rewrite;
    case DownloadAction::Finish:
      return engine::WebWriteMode::Skip;
    case DownloadAction::Fail:
      break;
  }
  // A failure without discardTemp leaves both files alone, so a later start can still resume from
  // them.
  if (decision_->discardTemp) {
    // Not a prefix of the server's file: the next start begins again.
    RemoveQuietly(tempPath_);
    RemoveQuietly(validatorPath_);
    throw engine::WebRequestSetupError(std::string(kDownloaderChanged) + request.url + " (" + decision_->reason + ")");
  }
  throw engine::WebRequestSetupError(std::string(kDownloaderRefused) + decision_->reason);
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
  // The handlers hold a bare this and run on the download thread. That works because OnDestroy
  // resets the client, and so waits for the thread, while this object still exists.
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
    // Queued without endsRun: the event concerns the refused call, and running_ must stay true for
    // the transfer in progress.
    Queue({DownloadEventKind::Failed, DownloadErrorCode::StartFailed});
    return;
  }
  // running_ turns false inside Queue, while the download thread may still be returning from
  // OnCompleted. Without this wait the paths below could change under it.
  client_->Wait();  // the last transfer's thread has ended its completion; nothing else runs now
  targetPath_ = target.value_or("");
  lastPercent_ = 0;
  // Both names derive from the target alone, so a later start with the same target finds what an
  // interrupted one left.
  tempPath_ = targetPath_ + std::string(kDownloadTempSuffix);
  validatorPath_ = tempPath_ + std::string(kDownloadValidatorSuffix);
  if (!target || target->empty()) {
    Debug::LogWarning(kDownloaderNoTarget);
    PostFailure(DownloadErrorCode::NoTargetPath);
    return;
  }
  try {
    // A text that is no URI at all does not start; a URI of another scheme fails the transfer.
    if (url.find("://") == std::string::npos) throw std::invalid_argument("Invalid URI: " + url);
    std::error_code ec;
    const bool resumable = fs::is_regular_file(tempPath_, ec);
    // This file_size overload throws on failure; the catch below turns that into StartFailed.
    startOffset_ = resumable ? static_cast<int64_t>(fs::file_size(tempPath_)) : 0;
    std::string validator = startOffset_ > 0 && fs::exists(validatorPath_, ec) ? ReadSmallFile(validatorPath_) : "";
    // With no bytes to continue, a leftover validator describes nothing and must not be matched
    // with the next file.
    if (startOffset_ == 0) RemoveQuietly(validatorPath_);
    client_->SetResume(startOffset_, std::move(validator), tempPath_, validatorPath_);
    {
      std::lock_guard lock(eventsMutex_);
      // Set before the transfer starts, since it may end before DownloadFileAsync returns. Set
      // afterwards, it could overwrite the false from Queue and every later Start would be
      // refused.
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
  // Measured from the last queued value: after 0, a 1 is dropped, 2 is queued, 3 is dropped, 5 is
  // queued. A run at 99 does not report 100, so only Finished marks the end.
  if (progress.percentage - lastPercent_ < 2) return;
  lastPercent_ = progress.percentage;
  Queue({DownloadEventKind::Progress, static_cast<int32_t>(progress.percentage)});
}

// The order of the tests matters. Cancellation wins over everything, and Finish comes before the
// error text so that a reply which found the file already whole completes even if the client
// reports an error for it.
void ResumableDownloader::OnCompleted(const engine::WebCompletion& c) {
  if (c.cancelled) {
    Debug::Log(kDownloaderCancelled);
    PostFailure(DownloadErrorCode::Cancelled);
    return;
  }
  const auto& decision = client_->Decision();
  if (decision && decision->action == DownloadAction::Finish) {
    Debug::Log(std::string(kDownloaderComplete) + tempPath_);
    Complete();
    return;
  }
  if (!c.error.empty()) {
    Debug::LogWarning(std::string(kDownloaderFailed) + c.error);
    PostFailure(DownloadErrorCode::TransferFailed);
    return;
  }
  std::error_code ec;
  const auto size = static_cast<int64_t>(fs::file_size(tempPath_, ec));
  // When ec is set, size is meaningless, so it is tested first and logged as 0. An end without an
  // error is not enough: 600 bytes of a 1000-byte entity fail here, and the next Start asks from
  // byte 600.
  if (ec || !decision || !DownloadHoldsWholeEntity(*decision, size)) {
    // A true prefix of the file: kept, and the next start continues it.
    Debug::LogWarning(std::string(kDownloaderShort) + std::to_string(ec ? 0 : size) + " of " +
                      std::to_string(decision ? decision->entitySize : -1) + " bytes");
    PostFailure(DownloadErrorCode::TransferFailed);
    return;
  }
  Complete();
}

void ResumableDownloader::Complete() {
  std::error_code ec;
  fs::rename(tempPath_, targetPath_, ec);  // replaces the target in one step
  if (ec) {
    Debug::LogWarning(std::string(kDownloaderReplaceFailed) + ec.message());
    PostFailure(DownloadErrorCode::TransferFailed);
    return;
  }
  // Removed only after the rename succeeded; a failed rename leaves the temporary file and its
  // validator together for another start.
  RemoveQuietly(validatorPath_);
  Queue({DownloadEventKind::Finished, std::monostate{}}, true);
}

void ResumableDownloader::PostFailure(DownloadErrorCode code) {
  Debug::LogWarning(std::string(kDownloaderFailure) + std::to_string(static_cast<int>(code)));
  Queue({DownloadEventKind::Failed, code}, true);
}

// The closing event and running_ change under one lock, so whoever sees IsRunning turn false can
// rely on the event being queued.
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
  // Called with the lock released: a callback that calls Start reaches IsRunning and Queue, which
  // take the same non-recursive mutex and would deadlock. Without a callback the event is dropped.
  if (callback_) callback_(event);
}

void ResumableDownloader::OnDestroy() {
  Debug::Log(kDownloaderDestroyed);
  callback_ = nullptr;  // the Cancelled event that follows reaches nobody
  // Reset here and not left to member destruction: client_ is declared before the mutex and the
  // queue, so it would be destroyed after them while its thread may still use both.
  client_.reset();      // cancels the transfer and waits for its thread
  // A downloader made by AddToSceneRoot is not the shared one and must leave the reference alone.
  if (instance_.get() == this) instance_ = nullptr;
}

}  // namespace content
