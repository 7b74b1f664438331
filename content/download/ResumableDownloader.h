#pragma once
// Downloads one file at a time for the scripts into a temporary file beside the target and
// continues an interrupted download from where that file ends. The transfer runs on the web
// client's own thread; its progress, completion and failures become DownloadEvent records that
// Update hands to one callback, one event per frame, on the main thread.
//
// A resumed request carries If-Range with the validator of the first response (kept in a small
// file beside the temporary file), so a file that changed on the server is downloaded again
// instead of being spliced; a 206 is appended only when it continues the temporary file of the
// same version, a 200 rewrites it, and a 416 that says the temporary file is already whole
// completes the download (DecideDownloadReply). A download finishes only when the file holds the
// whole entity; a short one fails and keeps its temporary file for the next start. A transfer
// that stalls fails (the web limits' stall time-out).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "content/download/DownloadReply.h"
#include "engine/Behaviour.h"
#include "engine/web/WebClient.h"

namespace content {

enum class DownloadEventKind : int32_t { Finished = 0, Failed = 1, Progress = 2 };

enum class DownloadErrorCode : int32_t { NoTargetPath = 1, TransferFailed = 2, StartFailed = 4, Cancelled = 5 };

struct DownloadEvent {
  DownloadEventKind Kind = DownloadEventKind::Finished;
  // Finished: none; Failed: the code; Progress: the percentage.
  std::variant<std::monostate, DownloadErrorCode, int32_t> Value;
  bool operator==(const DownloadEvent&) const = default;
};

// The web client with a resume offset, used once by the next request and then reset to 0, and
// the validator sent with it as If-Range.
class ResumableWebClient : public engine::WebClient {
 public:
  ~ResumableWebClient() override;

  // Main thread, before a download starts: the offset to resume at (0: from the start), the
  // validator the temporary file began with, and the two files' paths.
  void SetResume(int64_t offset, std::string validator, std::string tempPath, std::string validatorPath);
  int64_t ResumeOffset() const { return resumeOffset_; }
  // Download thread, once the transfer has ended: the decision on its final response (none when
  // no response came).
  const std::optional<DownloadDecision>& Decision() const { return decision_; }

 protected:
  void CreateRequest(engine::WebClientRequest& request) override;
  engine::WebWriteMode OnResponse(const engine::WebClientRequest& request,
                                  const engine::WebResponseHead& head) override;

 private:
  int64_t resumeOffset_ = 0;
  std::string validator_;      // of the response the temporary file began with; may be empty
  std::string validatorPath_;  // where a new response's validator is kept
  std::string tempPath_;
  std::optional<DownloadDecision> decision_;  // download thread
};

class ResumableDownloader : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ResumableDownloader";
  std::string_view TypeName() const override { return kTypeName; }
  using Callback = std::function<void(const DownloadEvent&)>;

  // The static reference; on first use a new downloader on the bootstrap object. Null without one.
  static ResumableDownloader* Instance();
  // A new downloader on the first root object of the active scene (the static reference does
  // not change); null when the scene has no object.
  static ResumableDownloader* AddToSceneRoot();
  static void ResetInstance();  // tests: forget the instance of an earlier player

  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  // Downloads url into target (resuming its temporary file). No target (nil or empty): Failed
  // NoTargetPath.
  // A download already running: Failed StartFailed, and the running one goes on unchanged.
  void Start(const std::string& url, const std::optional<std::string>& target);
  using engine::Behaviour::Start;  // the engine's start message keeps its name

  const std::string& TargetPath() const { return targetPath_; }
  const std::string& TempPath() const { return tempPath_; }
  bool IsRunning() const;
  size_t PendingEvents() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The client's progress notification (download thread): queued when it rose by 2 or more.
  void OnProgress(const engine::WebProgress& progress);

 private:
  void OnCompleted(const engine::WebCompletion& completion);
  void Complete();  // moves the temporary file into place; queues Finished or a failure
  void PostFailure(DownloadErrorCode code);
  void Queue(DownloadEvent event, bool endsRun = false);

  std::unique_ptr<ResumableWebClient> client_;
  Callback callback_;
  std::string targetPath_, tempPath_, validatorPath_;
  int64_t startOffset_ = 0;
  int32_t lastPercent_ = 0;

  mutable std::mutex eventsMutex_;  // held only while one event is added or taken
  std::deque<DownloadEvent> events_;
  bool running_ = false;  // under eventsMutex_

  static engine::Ref<ResumableDownloader> instance_;
};

}  // namespace content
