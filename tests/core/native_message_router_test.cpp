/*
 * Feeds JSON texts to a router that matches each one by id to a waiting request, and checks the
 * answer, the log lines and the registry afterwards. A request gets its id when it is constructed,
 * is added to the router, and leaves it once a valid message arrives, whether that reports success
 * or an error. Malformed messages raise and leave the request waiting. Most cases use a router of
 * their own; the last one goes through the engine's named-object messages and the shared router
 * instance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json/JsonCodec.h"
#include "core/utility/NativeMessageReceiver.h"
#include "core/utility/NativeMessageRouter.h"
#include "engine/Debug.h"
#include "engine/NativeMessages.h"
#include "engine/Player.h"

namespace core {
namespace {

using engine::LogType;

// Stores both kinds of log call in one list, in order of arrival. An exception is kept as its
// what() text under the Exception type, so tests can tell it from a plain error line.
class CapturingLog : public engine::ILogHandler {
 public:
  void LogMessage(LogType t, std::string_view m, const engine::Object*) override {
    lines.push_back({t, std::string(m)});
  }
  void LogException(const std::exception& e, const engine::Object*) override {
    lines.push_back({LogType::Exception, e.what()});
  }
  std::vector<std::pair<LogType, std::string>> lines;
};

class RouterTest : public testing::Test {
 protected:
  void SetUp() override { engine::Debug::SetLogHandler(log); }
  void TearDown() override { engine::Debug::SetLogHandler(nullptr); }

  // Registers a request that records its answers; returns its id.
  std::int32_t Expect() {
    PendingNativeRequest r([this](const std::string& json) { answers.push_back(json); });
    // The id must be read before the request is moved into the router. It is the only handle the
    // test has on the request afterwards.
    std::int32_t id = r.Id();
    router.Add(std::move(r));
    return id;
  }
  // The rest must start with its own comma: id 7 with ,"code":2 gives {"id":7,"code":2}.
  std::string Message(std::int32_t id, std::string_view rest = "") {
    return "{\"id\":" + std::to_string(id) + std::string(rest) + "}";
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto& [type, text] : log->lines) {
      // Also checks the level of each line, so a test that calls Lines() fails if the router
      // logged anything other than an error.
      EXPECT_EQ(type, LogType::Error) << text;
      out.push_back(text);
    }
    return out;
  }

  std::shared_ptr<CapturingLog> log = std::make_shared<CapturingLog>();
  NativeMessageRouter router;
  std::vector<std::string> answers;
};

const std::string kArrival = "NativeMessageRouter: native message received";

TEST_F(RouterTest, IdsAreConsecutiveAndPositive) {
  // The callbacks may be null because neither request is routed. The other tests take ids from
  // their requests instead of assuming fixed numbers, since the numbering does not restart for
  // each test.
  PendingNativeRequest a(nullptr), b(nullptr);
  EXPECT_GT(a.Id(), 0);
  EXPECT_EQ(b.Id(), a.Id() + 1);
}

TEST_F(RouterTest, UnknownIdLogsTwoLinesAndChangesNothing) {
  std::int32_t waiting = Expect();
  // An id that was not added to this router; the waiting request must stay untouched.
  router.Route(Message(waiting + 1000));
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{kArrival, "NativeMessageRouter: no request waits for id " +
                                                    std::to_string(waiting + 1000)}));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(router.Pending().size(), 1u);
  EXPECT_TRUE(router.Pending().contains(waiting));
}

TEST_F(RouterTest, ResultWithoutIdAndWithNumericCodeThenIdIsUnknown) {
  std::int32_t id = Expect();
  router.Route(Message(id, R"(,"code":"2","receipt":{"k":[1,"v\u00e9"]})"));
  ASSERT_EQ(answers.size(), 1u);
  // The id is dropped, the code "2" given as text becomes the number 2, and the nested receipt
  // passes through with its order and its escaped character unchanged.
  EXPECT_EQ(answers[0], R"({"code":2,"receipt":{"k":[1,"v\u00e9"]}})");
  EXPECT_TRUE(router.Pending().empty());

  // The first answer removed the request, so a repeated message is treated like an unknown id and
  // the callback is not called again.
  router.Route(Message(id, R"(,"code":2)"));
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(Lines().back(), "NativeMessageRouter: no request waits for id " + std::to_string(id));
}

TEST_F(RouterTest, ErrorTextIsLoggedAndTheRequestForgotten) {
  std::int32_t id = Expect();
  // A non-empty error decides the outcome whatever the code says: the callback is not called, and
  // the text itself becomes the log line.
  router.Route(Message(id, R"(,"error":"store unavailable","code":7)"));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{kArrival, "store unavailable"}));
  EXPECT_TRUE(router.Pending().empty());
}

TEST_F(RouterTest, MissingCodeIsZeroAndEmptyErrorIsSuccess) {
  std::int32_t a = Expect(), b = Expect();
  router.Route(Message(a, R"(,"token":"abc")"));
  router.Route("{\"error\":\"\",\"id\":\" " + std::to_string(b) +
               " \"}");  // id as text, blanks allowed
  ASSERT_EQ(answers.size(), 2u);
  // The missing code is added at the end, after the members that were sent.
  EXPECT_EQ(answers[0], R"({"token":"abc","code":0})");
  EXPECT_EQ(answers[1], R"({"error":"","code":0})");
}

TEST_F(RouterTest, NullErrorIsAFailure) {
  std::int32_t id = Expect();
  // Null is not the same as an empty text: the empty error in the test above still counts as
  // success, while this one drops the request without an answer.
  router.Route(Message(id, R"(,"error":null)"));
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(router.Pending().empty());
  EXPECT_EQ(Lines().back(), "NativeMessageRouter: null error for request " + std::to_string(id));
}

TEST_F(RouterTest, BadMessagesRaiseAndLeaveTheRegistry) {
  std::int32_t id = Expect();
  const std::string idText = std::to_string(id);
  // One request serves all the rows and must survive each of them. The last two rows carry its
  // valid id with a bad code or error, so those fields have to be checked before the request is
  // removed. 4294967296 is 2^32, which does not fit a 32-bit id and must be refused rather than
  // cut down to 0.
  struct Case {
    std::string text;
    std::string errorType;
  } cases[] = {
      {"[1,2]", "NativeMessageError"},
      {"{\"code\":1}", "JsonKeyError"},
      {"{\"id\":", "JsonParseError"},
      {"{\"id\":\"abc\"}", "NativeMessageError"},
      {"{\"id\":\"+-" + idText + "\"}", "NativeMessageError"},
      {"{\"id\":" + idText + ".5}", "NativeMessageError"},
      {"{\"id\":true}", "NativeMessageError"},
      {"{\"id\":4294967296}", "NativeMessageError"},
      {"{\"id\":" + idText + ",\"code\":\"x\"}", "NativeMessageError"},
      {"{\"id\":" + idText + ",\"error\":5}", "NativeMessageError"},
  };
  for (const Case& c : cases) {
    // Stays "nothing" if Route returns without raising, which then fails the comparison.
    std::string got = "nothing";
    try {
      router.Route(c.text);
    } catch (const NativeMessageError&) {
      got = "NativeMessageError";
    } catch (const JsonKeyError&) {
      got = "JsonKeyError";
    } catch (const JsonParseError&) {
      got = "JsonParseError";
    }
    EXPECT_EQ(got, c.errorType) << c.text;
    EXPECT_TRUE(router.Pending().contains(id)) << c.text;
  }
  EXPECT_TRUE(answers.empty());
  // Ids in other forms whose text is the same decimal number route.
  router.Route("{\"id\":" + idText + ".0}");
  // A fraction of zero still names the same whole number, so this is accepted where ".5" was
  // refused.
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(RouterTest, ThrowingCallbackIsStillAnsweredOnce) {
  int calls = 0;
  PendingNativeRequest r([&](const std::string&) {
    ++calls;
    throw std::runtime_error("callback failed");
  });
  std::int32_t id = r.Id();
  router.Add(std::move(r));
  // The exception passes through Route to the caller. The request must be off the registry despite
  // that, or the second message would call the callback again.
  EXPECT_THROW(router.Route(Message(id)), std::runtime_error);
  EXPECT_TRUE(router.Pending().empty());
  router.Route(Message(id));
  EXPECT_EQ(calls, 1);
}

// The inner Add and Route happen while the outer Route is still running, so the registry changes
// during a callback. Both requests must be answered and gone at the end.
TEST_F(RouterTest, CallbackMayRegisterAndRoute) {
  std::vector<std::string> inner;
  PendingNativeRequest outer([&](const std::string&) {
    PendingNativeRequest next([&](const std::string& json) { inner.push_back(json); });
    std::int32_t nextId = next.Id();
    router.Add(std::move(next));
    router.Route(Message(nextId, R"(,"code":5)"));
  });
  std::int32_t id = outer.Id();
  router.Add(std::move(outer));
  router.Route(Message(id));
  EXPECT_EQ(inner, (std::vector<std::string>{R"({"code":5})"}));
  EXPECT_TRUE(router.Pending().empty());
}

// Through the engine: native code sends to the receiver object by name.
TEST(NativeMessageReceiverTest, DeliversEachHandlerToTheRouterAndSurvivesLoads) {
  auto log = std::make_shared<CapturingLog>();
  engine::Player player;
  engine::Debug::SetLogHandler(log);
  auto go = engine::GameObject::New("NativeMessageReceiver");
  go->AddComponent<NativeMessageReceiver>();
  EXPECT_TRUE(go->keptAcrossLoads());

  std::vector<std::string> answers;
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 3; ++i) {
    PendingNativeRequest r([&](const std::string& json) { answers.push_back(json); });
    ids.push_back(r.Id());
    // The receiver component delivers to the shared instance, so the requests have to be added
    // there and not to a local router.
    NativeMessageRouter::Instance().Add(std::move(r));
  }
  engine::EngineSendMessage("NativeMessageReceiver", "ReceiveA",
                            "{\"id\":" + std::to_string(ids[0]) + "}");
  // Placed between good messages to show that a parse error in one does not stop the later ones
  // from being delivered.
  engine::EngineSendMessage("NativeMessageReceiver", "ReceiveB", "not json at all {");
  engine::EngineSendMessage("NativeMessageReceiver", "ReceiveB",
                            "{\"id\":" + std::to_string(ids[1]) + ",\"code\":1}");
  engine::EngineSendMessage("NativeMessageReceiver", "ReceiveC",
                            "{\"id\":" + std::to_string(ids[2]) + ",\"code\":2}");
  player.Step();
  EXPECT_EQ(answers, (std::vector<std::string>{R"({"code":0})", R"({"code":1})", R"({"code":2})"}));
  EXPECT_TRUE(NativeMessageRouter::Instance().Pending().empty());
  // The bad text reached the router (arrival line) and its error went to the engine's log.
  int exceptions = 0;
  for (auto& [type, text] : log->lines) exceptions += type == LogType::Exception;
  EXPECT_EQ(exceptions, 1);
  engine::Debug::SetLogHandler(nullptr);
}

}  // namespace
}  // namespace core
