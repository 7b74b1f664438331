#pragma once
// A tiny HTTP server on 127.0.0.1 (ephemeral port) for tests: it records each request line and
// answers at once, holds every answer until Release(), or never answers. Everything stops and
// is joined when it goes out of scope; every wait is bounded. Route() gives one path its own
// status and body (others get the server's status and "ok").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace reelhost::test {

class LoopbackHttpServer {
 public:
  enum class Mode { Answer, Hold, Never };

  explicit LoopbackHttpServer(Mode mode = Mode::Answer, int status = 200)
      : mode_(mode), status_(status) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 64) != 0) {
      ::close(listen_);
      throw std::runtime_error("bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~LoopbackHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listen_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }

  // Held answers go out now, and later requests are answered at once.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  // Requests for this path (and query) are answered with this status and body.
  void Route(const std::string& pathAndQuery, int status, std::string body) {
    std::lock_guard lock(mutex_);
    routes_[pathAndQuery] = {status, std::move(body)};
  }
  // How many requests asked for this path (and query).
  size_t RequestsFor(const std::string& pathAndQuery) const {
    std::lock_guard lock(mutex_);
    std::string line = "GET " + pathAndQuery + " ";
    return static_cast<size_t>(std::count_if(requestLines_.begin(), requestLines_.end(),
                                             [&](const std::string& l) { return l.rfind(line, 0) == 0; }));
  }

  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requestLines_.size() >= n; });
  }
  std::vector<std::string> RequestLines() const {
    std::lock_guard lock(mutex_);
    return requestLines_;
  }
  // The most requests that were waiting for their answer at one time.
  int MaxOpenConnections() const {
    std::lock_guard lock(mutex_);
    return maxOpen_;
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
        maxOpen_ = std::max(maxOpen_, ++open_);
      }
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos && !Stopping()) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    int status = status_;
    std::string body = "ok";
    {
      std::unique_lock lock(mutex_);
      if (auto end = request.find("\r\n"); end != std::string::npos) {
        requestLines_.push_back(request.substr(0, end));
        size_t from = request.find(' ') + 1, to = request.find(' ', from);
        if (auto route = routes_.find(request.substr(from, to - from)); route != routes_.end()) {
          status = route->second.status;
          body = route->second.body;
        }
      }
      changed_.notify_all();
      if (mode_ == Mode::Never)
        changed_.wait(lock, [&] { return stop_; });
      else if (mode_ == Mode::Hold)
        changed_.wait(lock, [&] { return stop_ || released_; });
    }
    {
      // Counted as open until answered: the client may connect again as soon as it has the answer.
      std::lock_guard lock(mutex_);
      --open_;
    }
    if (mode_ != Mode::Never && !Stopping()) {
      std::string answer = "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      (void)!::write(fd, answer.data(), answer.size());
    }
    ::close(fd);
  }

  const Mode mode_;
  const int status_;
  int listen_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, joined after it

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool released_ = false;
  int open_ = 0;
  int maxOpen_ = 0;
  std::vector<std::string> requestLines_;
  struct Reply {
    int status;
    std::string body;
  };
  std::map<std::string, Reply> routes_;
};

}  // namespace reelhost::test
