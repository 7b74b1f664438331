#pragma once
// A tiny HTTP server on 127.0.0.1 (ephemeral port) for tests: it records each request line and
// answers at once, holds every answer until Release(), or never answers. Everything stops and
// is joined when it goes out of scope; every wait is bounded. Route() gives one path its own
// status and body (others get the server's status and "ok"). It is the scripted HttpTestServer
// with one fixed way of answering.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/HttpTestServer.h"

namespace reelhost::test {

class LoopbackHttpServer {
 public:
  enum class Mode { Answer, Hold, Never };

  explicit LoopbackHttpServer(Mode mode = Mode::Answer, int status = 200)
      : mode_(mode), status_(status), server_([this](const HttpTestRequest& req) { return Reply(req); }) {
    if (mode_ == Mode::Hold) server_.Hold();
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return server_.port(); }
  std::string Url(const std::string& pathAndQuery) const { return server_.Url(pathAndQuery); }

  // Held answers go out now, and later requests are answered at once.
  void Release() { server_.Release(); }

  // Requests for this path (and query) are answered with this status and body.
  void Route(const std::string& pathAndQuery, int status, std::string body) {
    std::lock_guard lock(routesMutex_);
    routes_[pathAndQuery] = {status, std::move(body)};
  }
  // How many requests asked for this path (and query).
  size_t RequestsFor(const std::string& pathAndQuery) const {
    auto requests = server_.Requests();
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [&](const HttpTestRequest& r) {
      return r.method == "GET" && r.target == pathAndQuery;
    }));
  }

  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) { return server_.WaitForRequests(n, timeout); }
  std::vector<std::string> RequestLines() const {
    std::vector<std::string> lines;
    for (const auto& r : server_.Requests()) lines.push_back(r.Line());
    return lines;
  }
  // The most connections open at one time, each from its accept until its answer.
  int MaxOpenConnections() const { return server_.MaxConnections(); }

 private:
  HttpTestReply Reply(const HttpTestRequest& req) {
    if (mode_ == Mode::Never) return HttpTestReply::Never();
    std::lock_guard lock(routesMutex_);
    if (auto route = routes_.find(req.target); route != routes_.end())
      return HttpTestReply::Text(route->second.status, route->second.body);
    return HttpTestReply::Text(status_, "ok");
  }

  struct Answer {
    int status;
    std::string body;
  };
  const Mode mode_;
  const int status_;
  std::mutex routesMutex_;
  std::map<std::string, Answer> routes_;
  HttpTestServer server_;  // last: its threads stop before the routes go
};

}  // namespace reelhost::test
