/*
 * Posts messages through a fixed number of slots and runs separate text requests beside them. Send
 * only queues a task; Update starts a PostTask coroutine for it in a free slot, and the routine
 * puts its reply in replyQueue_ and its slot number in finishedSlots_ for later Updates to handle.
 * GetText and PostForm use neither slots nor queues: TextRoutine runs straight on the coroutine
 * host and calls its callbacks itself. Nothing here is locked, so calls, routines and Update have
 * to share one thread.
 */
#include "content/http/HttpMessageClient.h"

#include <cmath>
#include <limits>

#include "content/http/HttpMessageWire.h"
#include "content/settings/ContentSettings.h"
#include "core/script/CoroutineHost.h"
#include "core/startup/AppBootstrap.h"
#include "engine/AsyncOperation.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"
#include "engine/web/WebRequest.h"

namespace content {

using engine::Debug;
using namespace settings;

engine::Ref<HttpMessageClient> HttpMessageClient::instance_;

namespace {
// Lua numbers are doubles: truncated toward zero, out-of-range values held at the ends.
int64_t TruncateToInt64(double v) {
  // NaN and both infinities become 0 and are not held at the ends; 12.9 gives 12, -12.9 gives -12
  // and 1e19 gives the maximum.
  if (!std::isfinite(v)) return 0;
  // As a double this literal rounds up to 2^63, one more than int64_t can hold. The test therefore
  // needs >=, since converting that value would be undefined behaviour.
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Calling an empty std::function throws, so optional callbacks go through here.
void Call(const HttpMessageClient::TextCallback& f, const std::string& text) {
  if (f) f(text);
}
}  // namespace

HttpMessageClient* HttpMessageClient::Instance() {
  if (auto* c = instance_.get()) return c;
  return AttachToBootstrap();
}

// Safe to repeat: an existing instance is returned as it is. Without a bootstrap object the result
// is null, and a later call tries again.
HttpMessageClient* HttpMessageClient::AttachToBootstrap() {
  if (!instance_.get()) {
    auto* bootstrap = core::AppBootstrap::Instance();
    if (bootstrap && bootstrap->gameObject()) instance_ = bootstrap->gameObject()->AddComponent<HttpMessageClient>();
  }
  return instance_.get();
}

HttpMessageClient* HttpMessageClient::AddToSceneRoot() {
  auto* player = engine::Player::TryInstance();
  auto roots = player ? player->RootObjects(engine::SceneManager::GetActiveScene().handle)
                      : std::vector<engine::Ref<engine::GameObject>>{};
  // Throws where AttachToBootstrap returns null, and leaves instance_ unchanged on success.
  if (roots.empty()) throw NoSceneRootError();
  return roots.front()->AddComponent<HttpMessageClient>().get();
}

void HttpMessageClient::ResetInstance() { instance_ = nullptr; }

void HttpMessageClient::Awake() {
  // Only reported: the second client still sets itself up and works with its own slots and queues.
  if (instance_.get()) Debug::LogError(kMessageDuplicate);
  slots_.assign(SlotCount, std::nullopt);
  taskQueue_.clear();
  replyQueue_.clear();
  finishedSlots_.clear();
}

// Changes the address and reply handler only; token, user id and error handler keep the values of
// an earlier Configure.
void HttpMessageClient::Setup(std::string url, ReplyCallback reply) {
  url_ = std::move(url);
  replyCallback_ = std::move(reply);
}

void HttpMessageClient::Configure(std::string url, double userId, std::string token, ReplyCallback reply,
                                  ErrorCallback error) {
  token_ = std::move(token);
  userId_ = TruncateToInt64(userId);
  url_ = std::move(url);
  Debug::Log(std::string(kMessageUrl) + url_);
  Debug::Log(std::string(kMessageUser) + std::to_string(userId_));
  replyCallback_ = std::move(reply);
  errorCallback_ = std::move(error);
}

void HttpMessageClient::SetToken(std::string token) {
  token_ = std::move(token);
  Debug::Log(kMessageTokenChanged);
}

void HttpMessageClient::SetNetErrorCallback(TextCallback netError) {
  Debug::LogError(kMessageNetErrorSet);
  netErrorCallback_ = std::move(netError);
}

void HttpMessageClient::Send(int32_t id, std::string payload, int32_t seq) {
  // Only waiting tasks count, not those in slots, so up to SlotCount messages can be under way
  // with as many again behind them. One more is dropped with a warning, and no callback hears of
  // it.
  if (taskQueue_.size() >= static_cast<size_t>(SlotCount)) {
    Debug::LogWarning(std::string(kMessageQueueFull) + std::to_string(id));
    return;
  }
  taskQueue_.push_back({id, std::move(payload), seq});
}

// Includes slots whose routine has ended but which Update has not freed yet.
int HttpMessageClient::BusySlots() const {
  int n = 0;
  for (auto& s : slots_) n += s.has_value();
  return n;
}

void HttpMessageClient::Update() {
  // Covers an Update that comes before Awake; the loop below indexes slots_ up to SlotCount.
  if (slots_.empty()) slots_.assign(SlotCount, std::nullopt);
  // 1. At most one reply per frame.
  if (!replyQueue_.empty()) {
    // Moved out and popped before delivery, so the callback cannot disturb the record it is
    // reading. As delivery comes first, a message the callback sends can still get a slot in this
    // same frame.
    HttpMessageReply reply = std::move(replyQueue_.front());
    replyQueue_.pop_front();
    Deliver(reply);
  }
  // 2. Free slots take waiting tasks.
  auto host = core::CoroutineHost::Instance().lock();
  // Tasks stay queued while there is no host. The error is logged once, and again only after a
  // task has found a host in between.
  if (!taskQueue_.empty() && !host) {
    if (!missingHostLogged_) Debug::LogError(kMessageNoCoroutineHost);
    missingHostLogged_ = true;
  }
  for (int i = 0; host && i < SlotCount && !taskQueue_.empty(); ++i) {
    if (slots_[i]) continue;
    missingHostLogged_ = false;
    HttpMessageTask task = std::move(taskQueue_.front());
    taskQueue_.pop_front();
    slots_[i] = engine::CoroutineHandle{};  // taken before the routine's first step runs
    // Copied because the task is moved into the routine and the message below still needs its id.
    const int32_t id = task.Id;
    // The routine gets a Ref and not this, since the client may be destroyed while the request is
    // under way.
    auto handle = host->StartCoroutine(PostTask(engine::Ref<HttpMessageClient>::FromRaw(this), std::move(task), i));
    if (!handle) {  // the host could not run it (inactive): the slot is not kept taken
      Debug::LogError(std::string(kMessageFailed) + "not started: id " + std::to_string(id));
      slots_[i].reset();
      // The other waiting tasks stay queued for a later frame instead of meeting the same refusal
      // now.
      break;
    }
    slots_[i] = handle;
  }
  // 3. At most one slot freed per frame.
  if (!finishedSlots_.empty()) {
    // Freed after step 2, so the slot takes a new task in the next frame at the earliest. If three
    // routines end together, the third slot is freed two frames after the first.
    const int32_t slot = finishedSlots_.front();
    finishedSlots_.pop_front();
    if (slot >= 0 && slot < static_cast<int32_t>(slots_.size()) && slots_[slot]) {
      // The placeholder handle from step 2 tests false and has nothing to stop.
      if (host && *slots_[slot]) host->StopCoroutine(*slots_[slot]);
      slots_[slot].reset();
    }
  }
}

void HttpMessageClient::Deliver(const HttpMessageReply& reply) {
  // Any code but 0 goes to the error handler, which gets neither payload nor sequence number.
  if (reply.Code != 0) {
    if (errorCallback_) errorCallback_(reply.Id, reply.Code);
  } else if (replyCallback_) {
    replyCallback_(reply.Id, reply.Payload, reply.Seq);
  }
}

// Static, and working through self, because the client can vanish during the wait; the pointer is
// fetched again after each point where that may have happened.
engine::Coroutine HttpMessageClient::PostTask(engine::Ref<HttpMessageClient> self, HttpMessageTask task, int slot) {
  std::shared_ptr<engine::WebRequest> request;
  std::shared_ptr<engine::AsyncOperation> sent;
  try {
    if (auto* c = self.get()) {
      request = engine::WebRequest::Post(c->url_, EncodeMessageBody(task.Id, task.Payload),
                                         std::string(kMessageContentType));
      request->SetRequestHeader("Content-Type", std::string(kMessageContentType));
      // Only a positive sequence number brings the identity header; 0 or less sends the message
      // without one.
      if (task.Seq > 0)
        request->SetRequestHeader(std::string(kIdentityHeader), IdentityHeaderValue(c->userId_, c->token_, task.Seq));
      request->SetTimeoutSeconds(c->timeoutSeconds_);
      request->RestrictToHttp();
      request->LimitReplySize();
      sent = request->SendWebRequest();
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string(kMessageFailed) + e.what());
  }
  // sent stays null when the client was gone or building the request threw. The wait is then
  // skipped and the routine goes straight on to give back its slot.
  if (sent) co_await engine::WaitFor(sent);
  try {
    auto* c = self.get();
    if (c && request && request->isDone()) {
      if (request->networkError()) {
        // Called at once from the routine, not through the reply queue. An exception from the
        // callback is caught below, so the slot is still given back.
        Call(c->netErrorCallback_, request->error());
        Debug::LogWarning(std::string(kMessageNetError) + request->error());
      } else if (request->responseCode() == 200) {
        if (auto fields = ReadMessageReply(request->downloadedBytes())) {
          // Code and id come from the reply body, the sequence number from the task. A body that
          // cannot be read has no id, so the branch below uses the task's.
          c->replyQueue_.push_back({fields->Code, fields->Id, std::move(fields->Payload), task.Seq});
        } else {
          Debug::LogWarning(std::string(kMessageShortReply) + std::to_string(task.Id));
          c->replyQueue_.push_back({kShortReplyCode, task.Id, {}, task.Seq});
        }
      }
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string(kMessageFailed) + e.what());
  }
  // Every ending frees its slot, whatever happened above.
  if (auto* c = self.get()) c->finishedSlots_.push_back(slot);
}

// Keeps only items with one '=' and text on both sides: "a=1&b=&c=2=3&&d=4" gives a=1 and d=4. The
// texts are not decoded, so a value cannot contain '&' or '='.
std::vector<std::pair<std::string, std::string>> HttpMessageClient::SplitFormFields(std::string_view fields) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  // The last item sets end to the size and start to one past it, which ends the loop; an empty
  // text makes one pass and yields nothing.
  while (start <= fields.size()) {
    size_t end = fields.find('&', start);
    if (end == std::string_view::npos) end = fields.size();
    std::string_view item = fields.substr(start, end - start);
    size_t eq = item.find('=');
    if (!item.empty() && eq != std::string_view::npos && item.find('=', eq + 1) == std::string_view::npos &&
        eq > 0 && eq + 1 < item.size())
      out.emplace_back(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
    start = end + 1;
  }
  return out;
}

// Escapes byte by byte: the field q with the value "a b&c" becomes "q=a+b%26c", and a two-byte
// UTF-8 letter becomes two %XX groups.
std::string HttpMessageClient::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  auto escape = [](std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string o;
    // Unsigned matters: a negative char would be invalid for isalnum and would index kHex out of
    // range after the shift.
    for (unsigned char ch : s) {
      if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '*') {
        o += static_cast<char>(ch);
      } else if (ch == ' ') {
        o += '+';
      } else {
        o += '%';
        o += kHex[ch >> 4];
        o += kHex[ch & 15];
      }
    }
    return o;
  };
  std::string body;
  for (auto& [k, v] : fields) {
    if (!body.empty()) body += '&';
    body += escape(k) + "=" + escape(v);
  }
  return body;
}

// Texts and callbacks are taken by value so that they live in the coroutine's frame; references
// could dangle once the routine is suspended.
engine::Coroutine HttpMessageClient::TextRoutine(engine::Ref<HttpMessageClient> self, std::string url,
                                                 std::string fields, bool form, TextCallback success,
                                                 TextCallback error) {
  std::shared_ptr<engine::WebRequest> request;
  if (form) {
    Debug::Log(std::string(kFormUrl) + url);
    auto items = SplitFormFields(fields);
    Debug::Log(std::string(kFormFields) + std::to_string(items.size()));  // never their texts
    request = engine::WebRequest::Post(url, EncodeForm(items), "application/x-www-form-urlencoded");
  } else {
    Debug::Log(std::string(kGetUrl) + url);
    request = engine::WebRequest::Get(url);
  }
  // The same time-out, schemes and reply limit as a message; a failure is the routine's error.
  auto* client = self.get();
  // The routine also works without its client and then uses the default time-out.
  request->SetTimeoutSeconds(client ? client->timeoutSeconds_ : kMessageTimeoutSeconds);
  request->RestrictToHttp();
  request->LimitReplySize();
  co_await engine::WaitFor(request->SendWebRequest());
  if (request->error().empty()) {
    Debug::Log(form ? kFormDone : kGetDone);
    Call(success, request->downloadedBytes());
    co_return;
  }
  if (form) {
    Debug::LogWarning(std::string(kFormFailed) + request->error());
    Call(error, request->error());
    // A failed form is also reported to the client-wide handler, a failed get is not. The client
    // is looked up again because it may have gone during the wait.
    if (auto* c = self.get()) Call(c->netErrorCallback_, request->error());
  } else {
    Debug::LogWarning(kGetFailed);
    Debug::LogWarning(request->error());
    Call(error, request->error());
  }
}

engine::Coroutine HttpMessageClient::GetTextRoutine(std::string url, TextCallback success, TextCallback error) {
  return TextRoutine(engine::Ref<HttpMessageClient>::FromRaw(this), std::move(url), "", false, std::move(success),
                     std::move(error));
}

engine::Coroutine HttpMessageClient::PostFormRoutine(std::string url, std::string fields, TextCallback success,
                                                     TextCallback error) {
  return TextRoutine(engine::Ref<HttpMessageClient>::FromRaw(this), std::move(url), std::move(fields), true,
                     std::move(success), std::move(error));
}

namespace {
void StartOnHost(engine::Coroutine routine) {
  auto host = core::CoroutineHost::Instance().lock();
  // Without a host the routine is not handed over, and the caller learns of it only through the
  // log.
  if (!host) {
    Debug::LogError(kRoutineNoHost);
    return;
  }
  host->StartCoroutine(std::move(routine));
}
}  // namespace

// The unnamed second argument is ignored.
void HttpMessageClient::GetText(std::string url, const std::string&, TextCallback success, TextCallback error) {
  StartOnHost(GetTextRoutine(std::move(url), std::move(success), std::move(error)));
}

void HttpMessageClient::PostForm(std::string url, std::string fields, TextCallback success, TextCallback error) {
  StartOnHost(PostFormRoutine(std::move(url), std::move(fields), std::move(success), std::move(error)));
}

void HttpMessageClient::OnDestroy() {
  Debug::Log(kMessageDestroyed);
  // Cleared so that a routine still running finds no handler here. The success and error callbacks
  // of TextRoutine live in its own frame and are not affected.
  replyCallback_ = nullptr;
  errorCallback_ = nullptr;
  netErrorCallback_ = nullptr;
}

}  // namespace content
