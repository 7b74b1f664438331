#include "platform/AppleSignInBridge.h"

#include "core/json/JsonCodec.h"
#include "core/utility/MainThreadQueue.h"
#include "engine/Debug.h"
#include "platform/NativeArgument.h"
#include "platform/PlatformSettings.h"

namespace platform {

namespace {
// Touched on the main thread only.
AppleSignInBridge::LoginCallback g_login;
AppleSignInBridge::StateCallback g_state;
// Set while this thread is inside a plug-in request: an answer given there is already on the
// caller's (main) thread.
thread_local bool t_inRequest = false;

struct InRequest {
  InRequest() { t_inRequest = true; }
  ~InRequest() { t_inRequest = false; }
};

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

void OnMainThread(std::function<void()> action) {
  if (t_inRequest)
    action();
  else
    core::MainThreadQueue::Enqueue(std::move(action));
}

void DeliverState(int state) {
  if (!g_state) return;
  engine::Debug::LogError(std::string(settings::kCredentialStateLine) + std::to_string(state));
  auto callback = std::move(g_state);
  g_state = nullptr;
  callback(state);
}
}  // namespace

void AppleSignInBridge::Login(LoginCallback callback) {
  if (!g_login) g_login = std::move(callback);
  InRequest scope;
  SignInWithAppleLogin(&AppleSignInBridge::OnNativeLogin);
}

void AppleSignInBridge::GetCredentialState(const std::optional<std::string>& userId, StateCallback callback) {
  const NativeArgument id(userId.value_or(""), "AppleSignInBridge.GetCredentialState", "user id");
  if (!g_state) g_state = std::move(callback);
  InRequest scope;
  SignInWithAppleGetCredentialState(id.get(), &AppleSignInBridge::OnNativeCredentialState);
}

void AppleSignInBridge::OnNativeLogin(int success, const SignInLoginRecord* record) {
  // The record lives only for this call: copy it before changing threads.
  LoginResult r;
  r.success = success != 0;
  if (record) {
    r.userId = Text(record->userId);
    r.email = Text(record->email);
    r.displayName = Text(record->displayName);
    r.identityToken = Text(record->identityToken);
    r.errorCode = record->errorCode;
    r.userDetectionStatus = record->userDetectionStatus;
  } else {
    r.success = false;
    r.errorCode = 1;
  }
  OnMainThread([r] { HandleLoginResult(r); });
}

void AppleSignInBridge::OnNativeCredentialState(int state) {
  OnMainThread([state] { DeliverState(state); });
}

std::string AppleSignInBridge::LoginJson(const LoginResult& r) {
  core::JsonMap doc;
  if (r.success) {
    doc.Set(std::string(settings::kLoginIdentityToken), r.identityToken);
    doc.Set(std::string(settings::kLoginDisplayName), r.displayName);
    doc.Set(std::string(settings::kLoginEmail), r.email);
    doc.Set(std::string(settings::kLoginUserId), r.userId);
    std::string status = r.userDetectionStatus >= 0 && r.userDetectionStatus < 3
                             ? std::string(settings::kUserDetectionNames[r.userDetectionStatus])
                             : std::to_string(r.userDetectionStatus);
    doc.Set(std::string(settings::kLoginUserDetection), status);
  } else {
    doc.Set(std::string(settings::kLoginErrorCode), r.errorCode);
  }
  return core::JsonCodec::Serialize(doc);
}

void AppleSignInBridge::HandleLoginResult(const LoginResult& result) {
  engine::Debug::LogError(settings::kLoginAnswered);
  std::string text = LoginJson(result);
  if (!g_login) {
    engine::Debug::LogError(settings::kLoginDropped);
    return;
  }
  engine::Debug::LogError(settings::kLoginToCallback);
  auto callback = std::move(g_login);
  g_login = nullptr;
  callback(text);
}

bool AppleSignInBridge::loginPending() { return static_cast<bool>(g_login); }
bool AppleSignInBridge::statePending() { return static_cast<bool>(g_state); }

void AppleSignInBridge::Reset() {
  g_login = nullptr;
  g_state = nullptr;
}

}  // namespace platform
