#pragma once
// A scripted HTTP server on 127.0.0.1 (ephemeral port) for tests and benchmarks: every request
// (with its headers and body) is recorded and handed to a handler that says how to answer: a
// status, headers and a body (from memory or from a file), cut after N body bytes, or never
// answered. ServeFile answers byte ranges the way servers do (206, If-Range, 416), with
// switches for servers that ignore them. Replies can be held until Release(). Everything stops
// and is joined when the server goes out of scope; every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace reelhost::test {

struct HttpTestRequest {
  std::string method;
  std::string target;                          // path and query
  std::string version;                         // as the client wrote it, e.g. HTTP/1.1
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
  bool HasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
  // The request line as it came, e.g. "GET /a?b HTTP/1.1".
  std::string Line() const { return method + " " + target + " " + version; }
};

struct HttpTestReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string filePath;  // when set, the body is this file's bytes from fileOffset (fileLength of them)
  int64_t fileOffset = 0;
  int64_t fileLength = 0;
  int64_t cutAfter = -1;  // >= 0: the connection closes after this many body bytes
  bool never = false;     // no answer at all; the connection stays open until the server stops
  bool noLength = false;  // no Content-Length: the body ends when the connection closes

  static HttpTestReply Text(int status, std::string body) {
    HttpTestReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static HttpTestReply Never() {
    HttpTestReply r;
    r.never = true;
    return r;
  }
};

// How ServeFile treats ranges.
struct RangePolicy {
  bool honourRange = true;    // false: a Range is ignored (200 with the whole file)
  bool honourIfRange = true;  // false: a 206 even when If-Range names another version
};

// Answers a GET of `content` (validator `etag`, may be empty) with ranges, If-Range and 416.
inline HttpTestReply ServeContent(const HttpTestRequest& req, const std::string& content, const std::string& etag,
                                  RangePolicy policy = {}) {
  HttpTestReply r;
  if (!etag.empty()) r.headers.emplace_back("ETag", etag);
  const std::string range = req.Header("range");
  const std::string ifRange = req.Header("if-range");
  const bool sameVersion = ifRange.empty() || ifRange == etag || !policy.honourIfRange;
  if (policy.honourRange && range.rfind("bytes=", 0) == 0 && sameVersion) {
    const int64_t from = std::stoll(range.substr(6));
    const auto size = static_cast<int64_t>(content.size());
    if (from >= size) {
      r.status = 416;
      r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return r;
    }
    r.status = 206;
    r.headers.emplace_back("Content-Range",
                           "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
    r.body = content.substr(static_cast<size_t>(from));
    return r;
  }
  r.body = content;
  return r;
}

class HttpTestServer {
 public:
  using Handler = std::function<HttpTestReply(const HttpTestRequest&)>;

  explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test program
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 64) != 0) {
      ::close(listen_);
      throw std::runtime_error("bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~HttpTestServer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listen_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }

  // Replies wait (after their request is recorded) until Release().
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }

  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
  }
  std::vector<HttpTestRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  // The most requests that were waiting for their answer at one time.
  int MaxOpen() const {
    std::lock_guard lock(mutex_);
    return maxOpen_;
  }
  // The most connections open at one time, each from its accept until its answer (or its close).
  int MaxConnections() const {
    std::lock_guard lock(mutex_);
    return maxConnections_;
  }

 private:
  bool Stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  void AcceptLoop() {
    while (!Stopping()) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      {
        std::lock_guard lock(mutex_);
        maxConnections_ = std::max(maxConnections_, ++connectionsOpen_);
      }
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  // Reads one request; false when the client went away or the server stops first.
  bool ReadRequest(int fd, HttpTestRequest& req) {
    std::string data;
    size_t headerEnd;
    auto readMore = [&] {
      while (!Stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[16384];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
        return true;
      }
      return false;
    };
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
      if (!readMore()) return false;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    size_t sp1 = line.find(' '), sp2 = line.find(' ', sp1 + 1);
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    req.version = sp2 == std::string::npos ? std::string() : line.substr(sp2 + 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
      size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      std::string h = head.substr(at, end - at);
      size_t colon = h.find(':');
      if (colon != std::string::npos) {
        std::string name = h.substr(0, colon), value = h.substr(colon + 1);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        value.erase(0, value.find_first_not_of(" \t"));
        req.headers[name] = value;
      }
      at = end + 2;
    }
    const size_t length = req.HasHeader("content-length") ? std::stoul(req.Header("content-length")) : 0;
    while (data.size() - headerEnd - 4 < length)
      if (!readMore()) return false;
    req.body = data.substr(headerEnd + 4, length);
    return true;
  }

  static bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }

  void Serve(int fd) {
    HttpTestRequest req;
    if (!ReadRequest(fd, req)) {
      {
        std::lock_guard lock(mutex_);
        --connectionsOpen_;
      }
      ::close(fd);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(req);
      maxOpen_ = std::max(maxOpen_, ++open_);
    }
    changed_.notify_all();
    HttpTestReply reply = handler_(req);
    {
      std::unique_lock lock(mutex_);
      if (reply.never)
        changed_.wait(lock, [&] { return stop_; });
      else
        changed_.wait(lock, [&] { return stop_ || !held_; });
      --open_;
      --connectionsOpen_;  // the client may connect again as soon as it has the answer
    }
    if (!reply.never && !Stopping()) Answer(fd, reply);
    ::close(fd);
  }

  void Answer(int fd, const HttpTestReply& reply) {
    const int64_t length = reply.filePath.empty() ? static_cast<int64_t>(reply.body.size()) : reply.fileLength;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n";
    for (auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
    if (!reply.noLength) head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size())) return;
    const int64_t send = reply.cutAfter >= 0 ? std::min(reply.cutAfter, length) : length;
    if (reply.filePath.empty()) {
      SendAll(fd, reply.body.data(), static_cast<size_t>(send));
      return;
    }
    int file = ::open(reply.filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
    off_t offset = reply.fileOffset;
    int64_t left = send;
    while (left > 0 && !Stopping()) {
      ssize_t n = ::sendfile(fd, file, &offset, static_cast<size_t>(std::min<int64_t>(left, 1 << 22)));
      if (n <= 0) break;
      left -= n;
    }
    ::close(file);
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, joined after it

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool held_ = false;
  int open_ = 0;
  int maxOpen_ = 0;
  int connectionsOpen_ = 0;
  int maxConnections_ = 0;
  std::vector<HttpTestRequest> requests_;
};

}  // namespace reelhost::test
