/*
 * Sends error reports as HTTP GET requests on background threads, with the text percent-encoded
 * onto the end of a base URL. Report and ReportRaw build the text on the caller's thread; Start
 * then gives it to a new detached thread, queues it when the thread limit is reached, or drops it
 * with a warning when the queue is full too. Each thread keeps taking queued texts until none is
 * left. Threads and setters share one state object behind a mutex, and failures to send are
 * logged.
 */
#include "core/log/ErrorReporter.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/settings/CoreSettings.h"
#include "core/settings/HostSettings.h"
#include "engine/Debug.h"

namespace core {

namespace {
// The lock guards every field but the atomic code; idle is waited on with the same lock.
struct Shared {
  std::mutex lock;
  std::optional<std::string> url;  // set by SetBaseUrl; else the host setting
  std::string user;
  std::atomic<int32_t> code{0};
  int active = 0;  // report threads running
  std::deque<std::string> waiting;
  std::condition_variable idle;
};
// Never destroyed: a report thread may still run while the process exits.
Shared& S() {
  static auto* shared = new Shared;
  return *shared;
}

void LogFailure(std::string_view message) {
  engine::Debug::LogError(std::string(settings::kReportFailureLabel) + std::string(message));
}

bool HasHttpScheme(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// The body is not wanted: the first bytes of it end the transfer.
size_t DiscardBody(char*, size_t, size_t, void* gotBody) {
  *static_cast<bool*>(gotBody) = true;
  // Taking fewer bytes than offered makes curl stop with CURLE_WRITE_ERROR; the flag lets Send
  // tell this stop from a real failure.
  return 0;
}
}  // namespace

void ErrorReporter::SetBaseUrl(std::optional<std::string> url) {
  std::lock_guard lock(S().lock);
  S().url = std::move(url);
}

// Read at send time, so a queued report goes to the address set by then. SetBaseUrl with nullopt
// brings the host setting back.
std::string ErrorReporter::SendUrl() {
  {
    std::lock_guard lock(S().lock);
    if (S().url) return *S().url;
  }
  return HostSettings::Instance().Require(settings::kErrorReportUrlSetting);
}

void ErrorReporter::SetCode(int32_t code) { S().code.store(code); }
int32_t ErrorReporter::Code() { return S().code.load(); }

void ErrorReporter::SetUser(std::string user) {
  std::lock_guard lock(S().lock);
  S().user = std::move(user);
}

std::string ErrorReporter::User() {
  std::lock_guard lock(S().lock);
  return S().user;
}

// Code and user are captured when the error is reported, not when it is sent. User() takes the
// lock, which is not recursive, so the caller must not hold it.
std::string ErrorReporter::FullText(std::string_view error) {
  const std::string_view br = settings::kScriptErrorStackSeparator;
  std::string text;
  text.append(settings::kReportHeadLabel).append(std::to_string(Code())).append(br);
  text.append(settings::kReportUserLabel).append(User()).append(br);
  text.append(settings::kReportBodyLabel).append(error);
  return text;
}

std::string ErrorReporter::RawText(std::string_view error) {
  return std::string(settings::kReportRawLabel) + std::string(error);
}

// Escapes every byte, letters included, so "A b" becomes "%41%20%62" and the result is exactly
// three times as long.
std::string ErrorReporter::PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char byte : text) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

void ErrorReporter::Report(std::string_view error) { Start(FullText(error)); }
void ErrorReporter::ReportRaw(std::string_view error) { Start(RawText(error)); }

void ErrorReporter::Start(std::string text) {
  // Done before any report thread exists; otherwise curl_easy_init would do the global set-up
  // itself, perhaps on several threads at once.
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto& s = S();
  {
    std::unique_lock lock(s.lock);
    if (s.active >= kMaxReportThreads) {
      if (s.waiting.size() >= kMaxWaitingReports) {
        lock.unlock();
        engine::Debug::LogWarning(settings::kReportDropped);
        return;
      }
      s.waiting.push_back(std::move(text));
      return;
    }
    // Counted under the same lock as the limit check, so two callers cannot both take the last
    // slot. The catch below gives the slot back if no thread starts.
    ++s.active;
  }
  try {
    std::thread(&ErrorReporter::RunReports, std::move(text)).detach();
  } catch (const std::system_error& e) {
    {
      std::lock_guard lock(s.lock);
      --s.active;
    }
    s.idle.notify_all();
    LogFailure(e.what());
  }
}

void ErrorReporter::RunReports(std::string text) {
  auto& s = S();
  for (;;) {
    // An exception that left the thread's function would end the process.
    try {
      Send(text);
    } catch (const std::exception& e) {
      LogFailure(e.what());
    }
    // Finding the queue empty and giving up the slot happen under one lock, so Start cannot queue
    // a text behind a thread that has already decided to leave.
    std::lock_guard lock(s.lock);
    if (s.waiting.empty()) {
      --s.active;
      s.idle.notify_all();
      return;
    }
    text = std::move(s.waiting.front());
    s.waiting.pop_front();
  }
}

void ErrorReporter::Send(const std::string& text) {
  const std::string base = SendUrl();
  // Without a scheme curl would guess one and look the encoded text up as a host name.
  if (!HasHttpScheme(base)) {
    LogFailure("the report address is not an http or https URL: \"" + base + "\"");
    return;
  }
  const std::string url = base + PercentEncode(text);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    LogFailure("cannot make an HTTP request");
    return;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  bool gotBody = false;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, kTimeoutMs);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM time-outs on a thread
  // Turns a status of 400 or above into an error; without it the error page would count as a
  // received body and pass as success.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DiscardBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &gotBody);
  CURLcode result = curl_easy_perform(c);
  // An answer without a body ends as CURLE_OK, one with a body through DiscardBody's stop.
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && gotBody)) return;
  LogFailure(errorText[0] ? errorText : curl_easy_strerror(result));
}

// Returns false if reports are still running or queued when the time is up; they carry on
// regardless.
bool ErrorReporter::WaitUntilIdle(std::chrono::milliseconds timeout) {
  auto& s = S();
  std::unique_lock lock(s.lock);
  return s.idle.wait_for(lock, timeout, [&] { return s.active == 0 && s.waiting.empty(); });
}

}  // namespace core
