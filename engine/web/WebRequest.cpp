#include "engine/web/WebRequest.h"

#include <algorithm>
#include <mutex>

#include "engine/Player.h"
#include "engine/web/WebCommon.h"
#include "engine/web/WebLimits.h"

namespace engine {

namespace {
std::string TooLargeText(uint64_t limit) { return "The reply is larger than " + std::to_string(limit) + " bytes"; }
}  // namespace

WebRequest::WebRequest(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
  auto r = std::shared_ptr<WebRequest>(new WebRequest("POST", std::move(url)));
  r->body_sent_ = std::move(body);
  r->contentType_ = std::move(contentType);
  return r;
}

WebRequest::~WebRequest() {
  if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
  if (headerList_) curl_slist_free_all(headerList_);
  if (file_) std::fclose(file_);
}

void WebRequest::SetDownloadFile(std::string path, bool append) {
  filePath_ = std::move(path);
  appendFile_ = append;
}

size_t WebRequest::OnData(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  size_t n = size * count;
  if (r->file_) {
    if (std::fwrite(data, 1, n, r->file_) != n) return 0;  // aborts the transfer
  } else {
    if (r->replyLimit_ > 0 && r->body_.size() + n > r->replyLimit_) {
      r->tooLarge_ = true;
      return 0;  // aborts the transfer: nothing more is read
    }
    r->body_.append(data, n);
  }
  r->downloaded_ += n;
  return n;
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  std::string line(data, size * count);
  size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    r->responseHeaders_[LowerAscii(line.substr(0, colon))] = value;
  }
  return size * count;
}

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
  if (op_) return op_;
  EnsureCurl();
  op_ = std::make_shared<AsyncOperation>();
  started_ = true;
  if (httpOnly_ && !IsHttpUrl(url_)) {
    FailAtOnce("Not an HTTP URL: " + url_, true);
    return op_;
  }
  if (!filePath_.empty()) {
    file_ = std::fopen(filePath_.c_str(), appendFile_ ? "ab" : "wb");
    if (!file_) {
      FailAtOnce("Cannot open the download file " + filePath_, false);
      return op_;
    }
  }
  const WebLimits limits = CurrentWebLimits();
  if (limitReply_ && filePath_.empty()) replyLimit_ = limits.replyBytes;
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(limits.redirects));
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (httpOnly_) curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // A reply that announces a larger length is refused before its body.
  if (replyLimit_ > 0) curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(replyLimit_));
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &WebRequest::OnData);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  if (timeoutSeconds_ > 0) curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
  if (method_ == "POST") {
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_sent_.data());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_sent_.size()));
    if (!headers_.count("Content-Type")) headers_["Content-Type"] = contentType_;
  }
  for (auto& [k, v] : headers_) headerList_ = curl_slist_append(headerList_, (k + ": " + v).c_str());
  if (headerList_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  curl_multi_add_handle(multi_, easy_);
  auto self = shared_from_this();
  if (!Poll()) Player::Instance().AddFramePoller([self] { return self->Poll(); });
  return op_;
}

bool WebRequest::Poll() {
  if (done_) return true;
  int running = 0;
  curl_multi_perform(multi_, &running);
  curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected_);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
    if (msg->msg == CURLMSG_DONE) {
      Finish(msg->data.result);
      return true;
    }
  return false;
}

void WebRequest::Finish(CURLcode code) {
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &responseCode_);
  networkError_ = code != CURLE_OK;
  if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
    error_ = TooLargeText(replyLimit_);
  else if (code != CURLE_OK)
    error_ = curl_easy_strerror(code);
  else if (responseCode_ >= 400)
    error_ = "HTTP/1.1 " + std::to_string(responseCode_);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  done_ = true;
  op_->Complete();
}

void WebRequest::FailAtOnce(std::string error, bool networkError) {
  error_ = std::move(error);
  networkError_ = networkError;
  done_ = true;
  op_->Complete();
}

void WebRequest::Abort() {
  if (done_ || !started_) return;
  error_ = "Request aborted";
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  done_ = true;
  if (op_) op_->Complete();
}

float WebRequest::downloadProgress() const {
  if (done_) return 1;
  if (expected_ <= 0) return 0;
  return static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(expected_));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
  auto it = responseHeaders_.find(LowerAscii(name));
  return it == responseHeaders_.end() ? std::string() : it->second;
}

}  // namespace engine
