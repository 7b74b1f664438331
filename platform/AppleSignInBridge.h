#pragma once
// Sign in with Apple over the published plug-in: a login answers with a JSON text, a
// credential-state request with a number, each through the callback passed in, kept until the
// first answer of its kind comes (at most one of each is pending; a request made while one is
// pending still starts, and its callback is dropped). The plug-in may answer on any thread; the
// answers reach the callbacks on the main thread, through MainThreadQueue (at once when the
// plug-in answers inside the request, as it does on a system below iOS 13).
//
//   success: {"identityToken", "displayName", "email" ("" when none), "userId",
//             "userDetectionStatus": "Unsupported" | "Unknown" | "LikelyReal"}
//   failure: {"errorCode": <number>}
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/ios/SignInWithApple.h"

namespace platform {

class AppleSignInBridge {
 public:
  using LoginCallback = std::function<void(const std::string&)>;
  using StateCallback = std::function<void(int)>;

  // Main thread only.
  static void Login(LoginCallback callback);
  static void GetCredentialState(const std::optional<std::string>& userId, StateCallback callback);

  // The plug-in's function pointers; any thread.
  static void OnNativeLogin(int success, const SignInLoginRecord* record);
  static void OnNativeCredentialState(int state);

  // What a login record says, copied out of it.
  struct LoginResult {
    bool success = false;
    std::string userId, email, displayName, identityToken;
    int64_t errorCode = 0;
    int64_t userDetectionStatus = 1;
  };
  static std::string LoginJson(const LoginResult& result);
  // Main thread: the JSON to the pending login callback, or dropped (and logged).
  static void HandleLoginResult(const LoginResult& result);

  static bool loginPending();
  static bool statePending();
  // Forgets the pending callbacks (tests).
  static void Reset();
};

}  // namespace platform
