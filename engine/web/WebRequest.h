#pragma once
// Web requests over libcurl: GET and POST with headers and a time-out, downloaded to memory or a
// file, polled by the player each frame so coroutines can co_await them. file:// URLs work too,
// unless the request is restricted to HTTP. Every request follows at most the web limits'
// redirects (WebLimits.h), and only to http or https.
#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/AsyncOperation.h"

namespace engine {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                          std::string contentType = "application/octet-stream");
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  void SetRequestHeader(const std::string& name, const std::string& value) { headers_[name] = value; }
  void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }
  // Writes the body to this file instead of memory (appending keeps what is there: for ranges).
  void SetDownloadFile(std::string path, bool append);
  // Only http:// and https:// URLs: any other fails at once as a network error.
  void RestrictToHttp() { httpOnly_ = true; }
  // A reply read into memory may hold at most the web limits' reply size; a larger one is a
  // network error and no more of it is read.
  void LimitReplySize() { limitReply_ = true; }
  // Starts the transfer; the operation is done at a later frame.
  std::shared_ptr<AsyncOperation> SendWebRequest();
  void Abort();

  const std::string& url() const { return url_; }
  bool isDone() const { return done_; }
  // Empty on success; otherwise what went wrong (transport errors and HTTP statuses >= 400).
  const std::string& error() const { return error_; }
  // The request failed before a complete answer came (no connection, name lookup, transport
  // error, time-out); an HTTP error status is not one.
  bool networkError() const { return networkError_; }
  long responseCode() const { return responseCode_; }
  const std::string& downloadedBytes() const { return body_; }
  uint64_t downloadedCount() const { return downloaded_; }
  float downloadProgress() const;
  std::string GetResponseHeader(const std::string& name) const;

 private:
  WebRequest(std::string method, std::string url);
  bool Poll();  // true once finished
  void Finish(CURLcode code);
  void FailAtOnce(std::string error, bool networkError);
  static size_t OnData(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  std::string method_, url_, body_sent_, contentType_;
  std::map<std::string, std::string> headers_;
  std::map<std::string, std::string> responseHeaders_;  // lower-case names
  int timeoutSeconds_ = 0;
  bool httpOnly_ = false;
  bool limitReply_ = false;
  uint64_t replyLimit_ = 0;  // 0: none
  bool tooLarge_ = false;
  std::string filePath_;
  bool appendFile_ = false;
  std::FILE* file_ = nullptr;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::string body_;
  uint64_t downloaded_ = 0;
  curl_off_t expected_ = -1;
  std::string error_;
  long responseCode_ = 0;
  bool networkError_ = false;
  bool started_ = false;
  bool done_ = false;
  std::shared_ptr<AsyncOperation> op_;
};

}  // namespace engine
