#include "tests/net/ScriptedSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nettest {

void ScriptedSocket::CheckOpen(const char* op) const {
  if (s_->closed) throw net::SocketClosedError(std::string(op) + ": the socket is closed");
}

net::ConnectResult ScriptedSocket::Connect(const net::EndPoint& to) {
  CheckOpen("connect");
  ++s_->connects;
  if (!s_->connectErrors.empty()) {
    const int code = s_->connectErrors.front();
    s_->connectErrors.pop_front();
    if (code == EBADF) throw net::SocketClosedError("connect: disposed");
    if (code == EINVAL) throw net::SocketArgumentError("connect: invalid");
    throw net::SocketError(code, std::string("connect: ") + std::strerror(code));
  }
  s_->connectedTo = to;
  return s_->connectAtOnce ? net::ConnectResult::Connected : net::ConnectResult::InProgress;
}

bool ScriptedSocket::Poll(net::SelectMode mode) {
  if (s_->closed) return mode == net::SelectMode::Error;
  switch (mode) {
    case net::SelectMode::Error:
      if (!s_->errorPolls.empty()) {
        const bool e = s_->errorPolls.front();
        s_->errorPolls.pop_front();
        return e;
      }
      return s_->failed;
    case net::SelectMode::Write: return s_->writable;
    case net::SelectMode::Read: return s_->readable || !s_->reads.empty() || s_->receiveError.has_value();
  }
  return false;
}

std::ptrdiff_t ScriptedSocket::Receive(std::span<uint8_t> into) {
  CheckOpen("recv");
  if (s_->receiveError) {
    const int code = *s_->receiveError;
    s_->receiveError.reset();
    throw net::SocketError(code, std::string("recv: ") + std::strerror(code));
  }
  if (s_->reads.empty()) return WouldBlock;
  auto& front = s_->reads.front();
  if (front.empty()) {
    s_->reads.pop_front();
    return 0;
  }
  const size_t n = std::min(front.size(), into.size());
  std::memcpy(into.data(), front.data(), n);
  front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
  if (front.empty()) s_->reads.pop_front();
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t ScriptedSocket::Send(std::span<const uint8_t> from) {
  CheckOpen("send");
  s_->sendSizes.push_back(from.size());
  if (s_->sendError) throw net::SocketError(*s_->sendError, std::string("send: ") + std::strerror(*s_->sendError));
  const size_t n = std::min(from.size(), s_->sendLimit);
  s_->written.insert(s_->written.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<std::ptrdiff_t>(n);
}

void ScriptedSocket::Shutdown() {
  CheckOpen("shutdown");
  ++s_->shutdowns;
}

void ScriptedSocket::Close() {
  if (!s_->closed) ++s_->closes;
  s_->closed = true;
}

std::unique_ptr<net::Socket> ScriptedSocketFactory::Create(net::AddressFamily family) {
  families.push_back(family);
  std::shared_ptr<SocketScript> script;
  if (next.empty()) {
    script = std::make_shared<SocketScript>();
  } else {
    script = next.front();
    next.pop_front();
  }
  used.push_back(script);
  return std::make_unique<ScriptedSocket>(script);
}

}  // namespace nettest
