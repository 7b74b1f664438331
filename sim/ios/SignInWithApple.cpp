#include "sim/ios/SignInWithApple.h"

namespace sim {

int64_t SignInWithApplePlugin::MapAuthorizationError(long systemCode) {
  switch (systemCode) {
    case 1000: return 7;  // unknown
    case 1001: return 2;  // cancelled
    case 1002: return 5;  // invalid response
    case 1003: return 6;  // not handled
    case 1004: return 3;  // failed
    default: return 1;
  }
}

SignInWithApplePlugin& SignInWithApplePlugin::Shared() {
  static SignInWithApplePlugin plugin;
  return plugin;
}

void SignInWithApplePlugin::SetSystemMajorVersion(int major) {
  std::lock_guard lock(mutex_);
  major_ = major;
}

int SignInWithApplePlugin::systemMajorVersion() const {
  std::lock_guard lock(mutex_);
  return major_;
}

int SignInWithApplePlugin::pendingLogins() const {
  std::lock_guard lock(mutex_);
  return pendingLogins_;
}

int SignInWithApplePlugin::pendingStateRequests() const {
  std::lock_guard lock(mutex_);
  return pendingStates_;
}

std::optional<std::string> SignInWithApplePlugin::lastStateUserId() const {
  std::lock_guard lock(mutex_);
  return lastUserId_;
}

void SignInWithApplePlugin::StartLogin(SignInLoginCallback callback) {
  if (systemMajorVersion() < 13) {
    SignInLoginRecord record{"", "", "", "", kSystemTooOldCode, 1};
    if (callback) callback(0, &record);
    return;
  }
  std::lock_guard lock(mutex_);
  loginCallback_ = callback;
  ++pendingLogins_;
}

void SignInWithApplePlugin::StartCredentialState(std::string userId, SignInCredentialStateCallback callback) {
  if (systemMajorVersion() < 13) {
    if (callback) callback(kSystemTooOldState);
    return;
  }
  std::lock_guard lock(mutex_);
  stateCallback_ = callback;
  lastUserId_ = std::move(userId);
  ++pendingStates_;
}

std::optional<SignInLoginCallback> SignInWithApplePlugin::TakeLogin() {
  std::lock_guard lock(mutex_);
  if (pendingLogins_ == 0) return std::nullopt;
  --pendingLogins_;
  return loginCallback_;
}

bool SignInWithApplePlugin::CompleteLogin(const AppleIdCredential& c) {
  auto callback = TakeLogin();
  if (!callback) return false;
  // The system's person-name formatter in its default style: given name, then family name.
  std::string name = c.givenName;
  if (!c.familyName.empty()) name += (name.empty() ? "" : " ") + c.familyName;
  SignInLoginRecord record{c.user.c_str(), c.email ? c.email->c_str() : nullptr, name.c_str(),
                           c.identityToken.c_str(), kSuccessCode, c.realUserStatus};
  if (*callback) (*callback)(1, &record);
  return true;
}

bool SignInWithApplePlugin::FailLogin(long authorizationErrorCode) {
  auto callback = TakeLogin();
  if (!callback) return false;
  SignInLoginRecord record{"", "", "", "", MapAuthorizationError(authorizationErrorCode), 1};
  if (*callback) (*callback)(0, &record);
  return true;
}

bool SignInWithApplePlugin::AnswerCredentialState(int state) {
  SignInCredentialStateCallback callback = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (pendingStates_ == 0) return false;
    --pendingStates_;
    callback = stateCallback_;
  }
  if (callback) callback(state);
  return true;
}

void SignInWithApplePlugin::Reset() {
  std::lock_guard lock(mutex_);
  major_ = 16;
  loginCallback_ = nullptr;
  stateCallback_ = nullptr;
  pendingLogins_ = pendingStates_ = 0;
  lastUserId_.reset();
}

}  // namespace sim

extern "C" void SignInWithAppleLogin(SignInLoginCallback callback) { sim::SignInWithApplePlugin::Shared().StartLogin(callback); }

extern "C" void SignInWithAppleGetCredentialState(const char* userId, SignInCredentialStateCallback callback) {
  sim::SignInWithApplePlugin::Shared().StartCredentialState(userId ? userId : "", callback);
}
