#pragma once
// Carries the game's binary messages over HTTP for the scripts: Send queues a message (an id, a
// payload and a sequence number), Update starts it in one of five slots as a coroutine on the
// CoroutineHost, the request posts it to the endpoint, and the reply (a result code, an id and a
// payload) reaches the scripts on a later frame: one reply handed over and one slot freed per
// frame. Up to five messages wait for a slot; more are dropped. The same component offers a
// plain GET of a text and a form POST with their own callbacks. Main thread only.
//
// Every request (messages, GET and form) takes http and https URLs only, times out
// (kMessageTimeoutSeconds) and reads a reply of at most the web limits' reply size; each of these
// failures is the request's network error. A 200 reply too short to hold a message reaches the
// error callback with kShortReplyCode. The token and form fields never go to the log.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/settings/ContentSettings.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"

namespace content {

struct HttpMessageTask {
  int32_t Id = 0;
  std::string Payload;
  int32_t Seq = 0;
};

struct HttpMessageReply {
  int32_t Code = 0;
  int32_t Id = 0;
  std::string Payload;
  int32_t Seq = 0;
};

// AddToSceneRoot when the active scene has no root object.
class NoSceneRootError : public std::out_of_range {
 public:
  NoSceneRootError() : std::out_of_range("HttpMessageClient.AddToSceneRoot: the active scene has no root object") {}
};

class HttpMessageClient : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "HttpMessageClient";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr int32_t SlotCount = 5;

  using ReplyCallback = std::function<void(int32_t id, const std::string& payload, int32_t seq)>;
  using ErrorCallback = std::function<void(int32_t id, int32_t code)>;
  using TextCallback = std::function<void(const std::string& text)>;

  // The static reference, else AttachToBootstrap.
  static HttpMessageClient* Instance();
  // When there is no static reference and the bootstrap object exists: a new client on it,
  // which becomes the static reference. Returns the static reference (null without bootstrap).
  static HttpMessageClient* AttachToBootstrap();
  // A new client on the first root object of the active scene (the static reference does not
  // change). Throws NoSceneRootError when the scene has no root object.
  static HttpMessageClient* AddToSceneRoot();
  static void ResetInstance();  // tests: forget the instance of an earlier player

  void Setup(std::string url, ReplyCallback reply);
  void Configure(std::string url, double userId, std::string token, ReplyCallback reply, ErrorCallback error);
  void SetToken(std::string token);
  void SetReplyCallback(ReplyCallback reply) { replyCallback_ = std::move(reply); }
  void SetErrorCallback(ErrorCallback error) { errorCallback_ = std::move(error); }
  void SetNetErrorCallback(TextCallback netError);
  // Queues a message; with SlotCount messages already waiting it is dropped with a log line.
  void Send(int32_t id, std::string payload, int32_t seq);

  // The plain GET and form POST (the second text of GetText is accepted and not used).
  void GetText(std::string url, const std::string& unused, TextCallback success, TextCallback error);
  engine::Coroutine GetTextRoutine(std::string url, TextCallback success, TextCallback error);
  void PostForm(std::string url, std::string fields, TextCallback success, TextCallback error);
  engine::Coroutine PostFormRoutine(std::string url, std::string fields, TextCallback success, TextCallback error);
  // The fields that PostForm sends: the items of "k=v&..." with exactly one '=', key and value not empty.
  static std::vector<std::pair<std::string, std::string>> SplitFormFields(std::string_view fields);
  // application/x-www-form-urlencoded, the engine's form encoding.
  static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

  // The time-out of every request in seconds (kMessageTimeoutSeconds unless set; tests shorten it).
  void SetMessageTimeout(int seconds) { timeoutSeconds_ = seconds; }
  int messageTimeout() const { return timeoutSeconds_; }

  const std::string& Url() const { return url_; }
  int64_t UserId() const { return userId_; }
  size_t WaitingTasks() const { return taskQueue_.size(); }
  size_t PendingReplies() const { return replyQueue_.size(); }
  int BusySlots() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static engine::Coroutine PostTask(engine::Ref<HttpMessageClient> self, HttpMessageTask task, int slot);
  static engine::Coroutine TextRoutine(engine::Ref<HttpMessageClient> self, std::string url, std::string fields,
                                       bool form, TextCallback success, TextCallback error);
  void Deliver(const HttpMessageReply& reply);

  std::string url_, token_;
  int64_t userId_ = 0;
  int timeoutSeconds_ = settings::kMessageTimeoutSeconds;
  ReplyCallback replyCallback_;
  ErrorCallback errorCallback_;
  TextCallback netErrorCallback_;
  std::vector<std::optional<engine::CoroutineHandle>> slots_;  // engaged: the slot is taken
  std::deque<HttpMessageTask> taskQueue_;
  std::deque<HttpMessageReply> replyQueue_;
  std::deque<int32_t> finishedSlots_;
  bool missingHostLogged_ = false;

  static engine::Ref<HttpMessageClient> instance_;
};

}  // namespace content
