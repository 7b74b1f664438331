#pragma once
// The thread-side web client: downloads one URL into a file on a thread of its own (libcurl's
// easy interface), for the parts of the host that download off the main thread. It reports
// progress and completion on that thread; a subclass may shape the request before it goes out
// (headers, a byte range) and decide from the response head how the file is written. The
// file is opened only once a response worth keeping has arrived, so an error status never
// touches what the file held before. Every transfer obeys the web limits (WebLimits.h): it
// follows at most so many redirects and fails once it has stalled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// DownloadFileAsync while a download of this client still runs.
class WebClientBusyError : public std::logic_error {
 public:
  WebClientBusyError() : std::logic_error("WebClient: a download is already running") {}
};

// A request that cannot be made (not an HTTP URL, a step of the subclass refused it).
class WebRequestSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the request-creation step may shape.
struct WebClientRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  int64_t rangeFrom = -1;  // >= 0: ask for the bytes from this offset to the end
};

// The status line and headers of one response (names in lower case).
struct WebResponseHead {
  long status = 0;
  std::map<std::string, std::string> headers;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

// How the body of a response goes into the file.
enum class WebWriteMode {
  Rewrite,  // from the first byte
  Append,   // after the bytes already there
  Skip,     // not at all (an error status; the file keeps what it held)
};

struct WebProgress {
  int64_t received = 0;  // bytes of the current response so far
  int64_t total = -1;    // the current response's length; -1 when unknown
  int percentage = 0;    // of the current response; 0 while the length is unknown
};

struct WebCompletion {
  bool cancelled = false;
  std::string error;  // empty on success; transport errors, HTTP statuses >= 400, file errors
  long status = 0;
  WebResponseHead head;  // of the final response
  int64_t written = 0;   // body bytes written to the file by this transfer
};

class WebClient {
 public:
  using ProgressHandler = std::function<void(const WebProgress&)>;
  using CompletedHandler = std::function<void(const WebCompletion&)>;

  WebClient();
  // Cancels the running download and waits for its thread (the client's dispose).
  virtual ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Set before a download starts; they run on the download thread.
  void SetProgressHandler(ProgressHandler h) { progress_ = std::move(h); }
  void SetCompletedHandler(CompletedHandler h) { completed_ = std::move(h); }

  // Starts the download of url into path on the client's thread; returns at once. Throws
  // WebClientBusyError while a download runs (which it leaves as it is).
  void DownloadFileAsync(std::string url, std::string path);
  // Asks the running transfer to stop; its completion reports cancelled.
  void CancelAsync();
  bool IsBusy() const { return busy_.load(); }
  // Waits for the running download's thread (its completion handler has run).
  void Wait();

 protected:
  // Called on the download thread before the transfer; may add headers or a range. Throwing
  // WebRequestSetupError fails the transfer with its text. The default accepts only http(s) URLs.
  virtual void CreateRequest(WebClientRequest& request);
  // Called on the download thread once the final response head is in. The default rewrites
  // the file for a 2xx answer and appends a 206 to a range request; anything else is skipped.
  // Throwing WebRequestSetupError ends the transfer with its text, the file untouched.
  virtual WebWriteMode OnResponse(const WebClientRequest& request, const WebResponseHead& head);

 private:
  struct Transfer;
  void Run(std::string url, std::string path);
  static size_t OnData(char* data, size_t size, size_t count, void* transfer);
  static size_t OnHeader(char* data, size_t size, size_t count, void* transfer);
  static int OnProgress(void* transfer, int64_t dlTotal, int64_t dlNow, int64_t, int64_t);

  ProgressHandler progress_;
  CompletedHandler completed_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
  std::mutex threadMutex_;  // guards thread_ (start, wait and dispose may meet)
  std::thread thread_;
};

}  // namespace engine
