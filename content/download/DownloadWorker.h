#pragma once
// Runs named commands on a background thread of its own: the main thread posts commands into a
// queue that every worker shares, and the thread takes them one at a time. A preparation
// command announces readiness; a download command downloads one file with the thread-side web
// client. What the worker has to say (ready, transfer rate, done) reaches the handler of the
// last posted command as TaskNotice records, through MainThreadQueue, so always on the main
// thread and in the order they were sent.
//
// A download goes to a temporary name beside the target and is renamed into place only once it
// is complete (it holds the whole entity: DecideDownloadReply); a failed, short, stalled or
// cancelled one is removed, so the target never holds a partial file.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class WebClient;
}

namespace content {

struct WorkerCommand {
  std::string Name;
  std::vector<std::string> Arguments;
  WorkerCommand() = default;
  explicit WorkerCommand(std::string name, std::vector<std::string> arguments = {})
      : Name(std::move(name)), Arguments(std::move(arguments)) {}
};

struct TaskNotice {
  std::string Name;
  std::string Detail;
  TaskNotice() = default;
  TaskNotice(std::string name, std::string detail) : Name(std::move(name)), Detail(std::move(detail)) {}
  bool operator==(const TaskNotice&) const = default;
};

using WorkerProgressHandler = std::function<void(const TaskNotice&)>;

// A download command with fewer than two arguments.
class WorkerArgumentsError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class DownloadWorker : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "DownloadWorker";
  std::string_view TypeName() const override { return kTypeName; }

  DownloadWorker();
  ~DownloadWorker() override;

  // The worker whose Awake ran last; null when none (nothing makes one on demand).
  static DownloadWorker* Instance();
  // Commands waiting for a worker thread (shared by every worker).
  static size_t PendingCommands();
  static void ClearCommands();  // tests: forget commands of an earlier run

  // Any thread: the handler becomes the notice handler and the command joins the shared queue.
  void Post(WorkerCommand command, WorkerProgressHandler handler);

  void Awake() override;
  void Start() override;  // starts the worker thread
  void OnDestroy() override;

 private:
  void ThreadMain();
  void Run(const WorkerCommand& command);
  void Prepare(const std::vector<std::string>& arguments);
  void DownloadFile(const std::vector<std::string>& arguments);
  void SendNotice(TaskNotice notice);
  void StopThread();

  WorkerProgressHandler handler_;  // under the shared queue lock
  std::thread thread_;
  std::atomic<bool> stop_{false};

  // The latest download command's target and rate clock (worker and transfer threads).
  std::mutex downloadMutex_;
  std::string currentPath_;
  bool rateRunning_ = false;
  std::chrono::steady_clock::time_point rateStart_;

  std::vector<std::unique_ptr<engine::WebClient>> clients_;  // worker thread; after it, OnDestroy
  engine::Ref<DownloadWorker> self_;
};

}  // namespace content
