#include "content/download/DownloadWorker.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "content/download/DownloadReply.h"
#include "content/settings/ContentSettings.h"
#include "core/utility/MainThreadQueue.h"
#include "engine/Debug.h"
#include "engine/web/WebClient.h"

namespace content {

namespace fs = std::filesystem;
using engine::Debug;
using namespace settings;

namespace {
std::mutex& QueueLock() {
  static std::mutex lock;
  return lock;
}
std::deque<WorkerCommand>& Commands() {
  static std::deque<WorkerCommand> commands;
  return commands;
}
std::mutex& InstanceLock() {
  static std::mutex lock;
  return lock;
}
engine::Ref<DownloadWorker>& InstanceRef() {
  static engine::Ref<DownloadWorker> instance;
  return instance;
}

// The thread-side client that writes a reply only when it can hold the whole file and remembers
// what it expected, so that the completion can tell a whole file from a short one.
class EntityWebClient : public engine::WebClient {
 public:
  ~EntityWebClient() override {
    CancelAsync();
    Wait();  // before decision_, which the download thread writes, goes away
  }
  // Download thread, once the transfer has ended: whether the file holds the whole entity.
  bool HoldsWholeEntity(const std::string& path) const {
    std::error_code ec;
    const auto size = static_cast<int64_t>(fs::file_size(path, ec));
    return decision_ && !ec && DownloadHoldsWholeEntity(*decision_, size);
  }

 protected:
  void CreateRequest(engine::WebClientRequest& request) override {
    decision_.reset();
    engine::WebClient::CreateRequest(request);
  }
  engine::WebWriteMode OnResponse(const engine::WebClientRequest&, const engine::WebResponseHead& head) override {
    decision_ = DecideDownloadReply({head.status, head.Header("content-range"), head.Header("content-length"), ""}, {});
    if (decision_->action == DownloadAction::Fail) throw engine::WebRequestSetupError(decision_->reason);
    return engine::WebWriteMode::Rewrite;
  }

 private:
  std::optional<DownloadDecision> decision_;
};

std::string FormatRate(double kilobytesPerSecond) {
  char number[64];
  std::snprintf(number, sizeof number, "%.1f", kilobytesPerSecond);
  std::string text(kRateFormat);
  if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, number);
  return text;
}
}  // namespace

DownloadWorker::DownloadWorker() = default;

DownloadWorker::~DownloadWorker() { StopThread(); }

DownloadWorker* DownloadWorker::Instance() {
  std::lock_guard lock(InstanceLock());
  return InstanceRef().get();
}

size_t DownloadWorker::PendingCommands() {
  std::lock_guard lock(QueueLock());
  return Commands().size();
}

void DownloadWorker::ClearCommands() {
  std::lock_guard lock(QueueLock());
  Commands().clear();
}

void DownloadWorker::Post(WorkerCommand command, WorkerProgressHandler handler) {
  WorkerProgressHandler old;
  {
    std::lock_guard lock(QueueLock());
    old = std::exchange(handler_, std::move(handler));
    Commands().push_back(std::move(command));
  }
}

void DownloadWorker::Awake() {
  {
    std::lock_guard lock(InstanceLock());
    if (InstanceRef().get()) Debug::LogError(kWorkerDuplicate);
    self_ = engine::Ref<DownloadWorker>::FromRaw(this);
    InstanceRef() = self_;
  }
  core::MainThreadQueue::EnsureInstance();  // the notices' way to the main thread
}

void DownloadWorker::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { ThreadMain(); });
}

void DownloadWorker::ThreadMain() {
  while (!stop_.load()) {
    {
      std::lock_guard lock(QueueLock());
      if (!Commands().empty()) {
        WorkerCommand command = std::move(Commands().front());
        Commands().pop_front();
        try {
          Run(command);
        } catch (const std::exception& e) {
          Debug::LogError(std::string(kWorkerCommandFailed) + e.what());
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void DownloadWorker::Run(const WorkerCommand& command) {
  if (command.Name == kPrepareCommand)
    Prepare(command.Arguments);
  else if (command.Name == kDownloadCommand)
    DownloadFile(command.Arguments);
  // Any other name: nothing, without a line.
}

void DownloadWorker::Prepare(const std::vector<std::string>& arguments) {
  Debug::Log(std::string(kWorkerPrepared) + std::to_string(arguments.size()));
  SendNotice({std::string(kDownloadCommand), ""});
}

void DownloadWorker::DownloadFile(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) throw WorkerArgumentsError(std::string(kWorkerMissingArguments));
  const std::string url = arguments[0];
  const std::string target = arguments[1];
  const std::string temp = target + std::string(kWorkerTempSuffix);
  {
    std::lock_guard lock(downloadMutex_);
    currentPath_ = target;
    if (!rateRunning_) {
      rateRunning_ = true;
      rateStart_ = std::chrono::steady_clock::now();
    }
  }
  std::erase_if(clients_, [](const auto& c) { return !c->IsBusy(); });  // finished transfers
  auto client = std::make_unique<EntityWebClient>();
  EntityWebClient* entity = client.get();
  auto whole = std::make_shared<std::atomic<bool>>(false);  // reached 100% of a known length
  client->SetProgressHandler([this, whole](const engine::WebProgress& p) {
    double seconds;
    {
      std::lock_guard lock(downloadMutex_);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - rateStart_).count();
    }
    const double rate = seconds > 0 ? static_cast<double>(p.received) / 1024.0 / seconds : 0.0;
    SendNotice({std::string(kRateNotice), FormatRate(rate)});
    if (p.percentage == 100 && p.received == p.total) {
      std::lock_guard lock(downloadMutex_);
      rateRunning_ = false;
      rateStart_ = std::chrono::steady_clock::now();
      whole->store(true);
    }
  });
  client->SetCompletedHandler([this, whole, temp, target, entity](const engine::WebCompletion& c) {
    std::error_code ec;
    std::string error = c.error;
    if (error.empty() && !entity->HoldsWholeEntity(temp)) error = std::string(kWorkerShortDownload);
    if (error.empty()) fs::rename(temp, target, ec);  // into place only once complete
    if (!error.empty() || ec) {
      fs::remove(temp, ec);
      Debug::LogWarning(std::string(kWorkerDownloadFailed) + target + ": " + (error.empty() ? ec.message() : error));
      return;
    }
    if (whole->load()) SendNotice({std::string(kDownloadCommand), target});
  });
  client->DownloadFileAsync(url, temp);
  clients_.push_back(std::move(client));
}

void DownloadWorker::SendNotice(TaskNotice notice) {
  core::MainThreadQueue::Enqueue([self = self_, notice = std::move(notice)] {
    auto worker = self.lock();
    if (!worker) return;
    WorkerProgressHandler handler;
    {
      std::lock_guard lock(QueueLock());
      handler = worker->handler_;
    }
    if (handler) handler(notice);  // outside the lock: the handler may post again
  });
}

void DownloadWorker::StopThread() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  clients_.clear();  // cancels the transfers; each removes its temporary file
}

void DownloadWorker::OnDestroy() {
  StopThread();
  Debug::Log(kWorkerStopped);
  std::lock_guard lock(InstanceLock());
  if (InstanceRef().get() == this || !InstanceRef().get()) InstanceRef() = nullptr;
}

}  // namespace content
