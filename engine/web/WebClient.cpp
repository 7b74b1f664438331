#include "engine/web/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/web/WebCommon.h"
#include "engine/web/WebLimits.h"

namespace engine {

namespace {
constexpr long kBufferSize = 256 * 1024;
constexpr int64_t kUnknownLengthStep = 1 << 20;  // progress without a length: once per MiB
}  // namespace

struct WebClient::Transfer {
  WebClient* client = nullptr;
  WebClientRequest request;
  std::string path;
  WebResponseHead head;
  bool decided = false;
  WebWriteMode mode = WebWriteMode::Skip;
  std::FILE* file = nullptr;
  std::string error;  // set by a callback that ended the transfer
  int64_t received = 0;
  int64_t total = -1;
  int lastPercent = -1;
  int64_t lastReported = 0;

  ~Transfer() {
    if (file) std::fclose(file);
  }

  // Once the final response head is in: how the body goes into the file.
  bool Decide() {
    if (decided) return error.empty();
    decided = true;
    try {
      mode = client->OnResponse(request, head);
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    if (mode == WebWriteMode::Skip) return true;
    file = std::fopen(path.c_str(), mode == WebWriteMode::Append ? "ab" : "wb");
    if (!file) {
      error = "Cannot open the download file " + path;
      return false;
    }
    std::string length = head.Header("content-length");
    if (!length.empty()) {
      try {
        total = std::stoll(length);
      } catch (const std::exception&) {
        total = -1;
      }
    }
    return true;
  }

  void Report() {
    if (!client->progress_) return;
    WebProgress p{received, total, 0};
    if (total > 0) {
      p.percentage = static_cast<int>(std::min<int64_t>(100, received * 100 / total));
      if (p.percentage == lastPercent) return;
      lastPercent = p.percentage;
    } else {
      if (received - lastReported < kUnknownLengthStep && received != 0) return;
      lastReported = received;
    }
    client->progress_(p);
  }
};

WebClient::WebClient() { EnsureCurl(); }

WebClient::~WebClient() {
  CancelAsync();
  Wait();
}

void WebClient::DownloadFileAsync(std::string url, std::string path) {
  std::lock_guard lock(threadMutex_);
  if (busy_.load()) throw WebClientBusyError();
  if (thread_.joinable()) thread_.join();  // the last download ended; its thread is finishing
  cancel_ = false;
  busy_ = true;
  thread_ = std::thread([this, url = std::move(url), path = std::move(path)]() mutable {
    Run(std::move(url), std::move(path));
  });
}

void WebClient::CancelAsync() { cancel_ = true; }

void WebClient::Wait() {
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

void WebClient::CreateRequest(WebClientRequest& request) {
  if (!IsHttpUrl(request.url)) throw WebRequestSetupError("Not an HTTP request: " + request.url);
}

WebWriteMode WebClient::OnResponse(const WebClientRequest& request, const WebResponseHead& head) {
  if (head.status == 206 && request.rangeFrom >= 0) return WebWriteMode::Append;
  if (head.status >= 200 && head.status < 300) return WebWriteMode::Rewrite;
  return WebWriteMode::Skip;
}

size_t WebClient::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a redirect or an interim answer)
    t->head = {};
    size_t space = line.find(' ');
    if (space != std::string::npos) t->head.status = std::strtol(line.c_str() + space + 1, nullptr, 10);
    return size * count;
  }
  size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    t->head.headers[LowerAscii(line.substr(0, colon))] = value;
  }
  return size * count;
}

size_t WebClient::OnData(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  size_t n = size * count;
  if (!t->Decide()) return 0;  // aborts the transfer
  if (t->mode == WebWriteMode::Skip) return n;
  if (std::fwrite(data, 1, n, t->file) != n) {
    t->error = "Cannot write the download file " + t->path;
    return 0;
  }
  t->received += static_cast<int64_t>(n);
  t->Report();
  return n;
}

int WebClient::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t) {
  auto* t = static_cast<Transfer*>(self);
  return t->client->cancel_.load() ? 1 : 0;
}

void WebClient::Run(std::string url, std::string path) {
  WebCompletion done;
  {
    Transfer t;
    t.client = this;
    t.request.url = std::move(url);
    t.path = std::move(path);
    bool made = true;
    try {
      CreateRequest(t.request);
    } catch (const std::exception& e) {
      done.error = e.what();
      made = false;
    }
    if (made) {
      CURL* easy = curl_easy_init();
      curl_slist* headers = nullptr;
      for (auto& [k, v] : t.request.headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());
      std::string range = t.request.rangeFrom >= 0 ? std::to_string(t.request.rangeFrom) + "-" : "";
      curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      const WebLimits limits = CurrentWebLimits();
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(limits.redirects));
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      // A server that stops sending ends the transfer instead of holding the client for ever.
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond);
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
      curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebClient::OnData);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebClient::OnHeader);
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebClient::OnProgress);
      curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
      if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
      if (!range.empty()) curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
      CURLcode code = curl_easy_perform(easy);
      if (code == CURLE_OK) t.Decide();  // a response without a body still decides (an empty file)
      if (t.file && std::fclose(t.file) != 0 && t.error.empty()) t.error = "Cannot write the download file " + t.path;
      t.file = nullptr;
      done.status = t.head.status;
      done.head = t.head;
      done.written = t.received;
      if (code == CURLE_ABORTED_BY_CALLBACK && cancel_.load()) {
        done.cancelled = true;
        done.error = "Download cancelled";
      } else if (!t.error.empty()) {
        done.error = t.error;
      } else if (code != CURLE_OK) {
        done.error = curl_easy_strerror(code);
      } else if (t.head.status >= 400) {
        done.error = "HTTP/1.1 " + std::to_string(t.head.status);
      }
      curl_slist_free_all(headers);
      curl_easy_cleanup(easy);
    }
  }
  if (completed_) completed_(done);
  busy_ = false;
}

}  // namespace engine
