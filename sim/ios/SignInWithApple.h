#pragma once
// The Sign in with Apple plug-in (an outside component) and the system behind it. The plug-in's
// two exported calls keep the caller's function pointer and answer through it once; tests play
// the system: they answer a pending request, from any thread (the real answers arrive on a thread
// of the system's choice), and set the system version (below 13 the calls answer at once).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

extern "C" {
// What a login answers: four UTF-8 texts (email null when the system gives none) and two
// signed 64-bit fields. Valid for the duration of the call only.
struct SignInLoginRecord {
  const char* userId;
  const char* email;
  const char* displayName;
  const char* identityToken;
  int64_t errorCode;
  int64_t userDetectionStatus;
};
static_assert(sizeof(SignInLoginRecord) == 48, "the plug-in's record layout");

// success: 1 or 0.
typedef void (*SignInLoginCallback)(int success, const SignInLoginRecord* record);
typedef void (*SignInCredentialStateCallback)(int state);

void SignInWithAppleLogin(SignInLoginCallback callback);
void SignInWithAppleGetCredentialState(const char* userId, SignInCredentialStateCallback callback);
}

namespace sim {

// The system's answers.
struct AppleIdCredential {
  std::string user;
  std::optional<std::string> email;
  std::string givenName, familyName;
  std::string identityToken;
  int64_t realUserStatus = 2;  // 0 unsupported, 1 unknown, 2 likely real
};

class SignInWithApplePlugin {
 public:
  // The plug-in's codes: success 1, below iOS 13 4, and the mapping of the system's errors.
  static constexpr int64_t kSuccessCode = 1;
  static constexpr int64_t kSystemTooOldCode = 4;
  static constexpr int kSystemTooOldState = 4;
  static int64_t MapAuthorizationError(long systemCode);

  static SignInWithApplePlugin& Shared();

  void SetSystemMajorVersion(int major);
  int systemMajorVersion() const;

  // Requests started and not yet answered.
  int pendingLogins() const;
  int pendingStateRequests() const;
  std::optional<std::string> lastStateUserId() const;

  // Answers the oldest pending login on the calling thread; false when none is pending.
  bool CompleteLogin(const AppleIdCredential& credential);
  bool FailLogin(long authorizationErrorCode);
  bool AnswerCredentialState(int state);
  void Reset();

  // The plug-in's side of its exported calls.
  void StartLogin(SignInLoginCallback callback);
  void StartCredentialState(std::string userId, SignInCredentialStateCallback callback);

 private:
  std::optional<SignInLoginCallback> TakeLogin();
  mutable std::mutex mutex_;
  int major_ = 16;
  SignInLoginCallback loginCallback_ = nullptr;
  SignInCredentialStateCallback stateCallback_ = nullptr;
  int pendingLogins_ = 0, pendingStates_ = 0;
  std::optional<std::string> lastUserId_;
};

}  // namespace sim
