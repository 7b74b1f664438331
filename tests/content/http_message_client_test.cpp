// HttpMessageClient: the wire format, the replies and what reaches the scripts, slots and the
// waiting queue, the time-out, the GET and form routines, and what never goes to the log.
#include <gtest/gtest.h>

#include <thread>

#include "content/ContentLuaClasses.h"
#include "content/ContentTypes.h"
#include "content/http/HttpMessageClient.h"
#include "content/http/HttpMessageWire.h"
#include "content/settings/ContentSettings.h"
#include "core/CoreTypes.h"
#include "core/script/CoroutineHost.h"
#include "core/startup/AppBootstrap.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/web/WebLimits.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace {

using content::HttpMessageClient;
using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;

// Message bytes contain zeros, and a std::string built from a plain literal would stop at the
// first one. Taking ints lets callers write values such as 0xff, which do not fit a signed char
// without a cast.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// ---- the wire format ----

TEST(HttpMessageWire, BigEndianIntegersBothWays) {
  struct Case {
    int32_t value;
    std::string bytes;
  };
  // The values cover sign and byte order: -2 is 0xfffffffe in two's complement, and 0x12345678 has
  // four different bytes, so a swapped order cannot pass.
  for (const Case& c : {Case{1, Bytes({0, 0, 0, 1})}, Case{-2, Bytes({0xff, 0xff, 0xff, 0xfe})},
                        Case{0x12345678, Bytes({0x12, 0x34, 0x56, 0x78})},
                        Case{INT32_MIN, Bytes({0x80, 0, 0, 0})}}) {
    EXPECT_EQ(content::IntToBigEndian(c.value), c.bytes) << c.value;
    // The added tail shows that the reader takes the first four bytes and ignores the rest, which
    // lets callers pass a whole message. Fewer than four bytes throw.
    EXPECT_EQ(content::BigEndianToInt(c.bytes + "tail"), c.value) << c.value;
  }
  EXPECT_THROW(content::BigEndianToInt(Bytes({1, 2, 3})), content::ByteCountError);
}

TEST(HttpMessageWire, RequestBodyIsTheIdThenThePayload) {
  EXPECT_EQ(content::EncodeMessageBody(1, Bytes({0x0a, 0x0b})), Bytes({0, 0, 0, 1, 0x0a, 0x0b}));
  EXPECT_EQ(content::EncodeMessageBody(-2, ""), Bytes({0xff, 0xff, 0xff, 0xfe}));
}

TEST(HttpMessageWire, ReplyIsCodeIdAndPayloadAndNeedsEightBytes) {
  auto r = content::ReadMessageReply(Bytes({0, 0, 0, 0, 0, 0, 0, 7}));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (content::MessageReplyFields{0, 7, ""}));
  // Two big-endian integers and then the payload: ff ff ff fb is code -5, 00 00 01 00 is id 256,
  // and the remaining "hi" is the payload. Exactly eight bytes give an empty payload; seven give
  // no value at all.
  r = content::ReadMessageReply(Bytes({0xff, 0xff, 0xff, 0xfb, 0, 0, 1, 0, 'h', 'i'}));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (content::MessageReplyFields{-5, 256, "hi"}));
  EXPECT_FALSE(content::ReadMessageReply(Bytes({0, 0, 0, 0, 0, 0, 7})));
  EXPECT_FALSE(content::ReadMessageReply(""));
}

TEST(HttpMessageWire, IdentityHeaderIsCompactJsonInTheFixedOrder) {
  // The user id is 2^53 + 1, the first whole number a double cannot hold, so passing it through
  // floating point would turn it into ...992. The quote and the line break in the token must come
  // out escaped, which also keeps the header on one line.
  EXPECT_EQ(content::IdentityHeaderValue(9007199254740993, "t\"k\n", 3),
            R"({"uid":9007199254740993,"token":"t\"k\n","seq":3})");
}

TEST(HttpMessageForm, FieldsNeedExactlyOneEqualsAndBothSides) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The empty piece, "b=" without a value and "d=4=5" with two equals signs are dropped without an
  // error, and the fields that remain keep their order.
  EXPECT_EQ(HttpMessageClient::SplitFormFields("a=1&&b=&c=3&d=4=5"), (Fields{{"a", "1"}, {"c", "3"}}));
  EXPECT_EQ(HttpMessageClient::SplitFormFields("=x&y"), Fields{});
  // Form encoding writes a space as "+", while "&" and "=" inside a value become %26 and %3D so
  // that they do not split fields. The "ü" is sent as its two UTF-8 bytes, C3 BC.
  EXPECT_EQ(HttpMessageClient::EncodeForm({{"a b", "1&2=3"}, {"c", "ü"}}), "a+b=1%262%3D3&c=%C3%BC");
}

// ---- the client against a loopback endpoint ----

struct Recorded {
  // All callbacks write to this one list with a prefix ("reply", "error" or "net"), so comparing
  // the whole list also shows that no other callback ran.
  std::vector<std::string> calls;
  void Add(std::string s) { calls.push_back(std::move(s)); }
};

// The callbacks capture the fixture and write to its last member, which is destroyed first. The
// destructor body shuts the player down while that member is still alive.
struct MessageClientTest : ::testing::Test {
  reelhost::test::CaptureScope capture;
  engine::Player player;
  engine::Ref<HttpMessageClient> client;
  Recorded seen;

  MessageClientTest() {
    auto go = engine::GameObject::New("bootstrap");
    // Requests run as coroutines, and without a host messages stay in the queue, so the host is
    // added along with the client.
    go->AddComponent<core::CoroutineHost>();
    client = go->AddComponent<HttpMessageClient>();
    // The URL stays empty until a test has a server and calls Point.
    client->Configure("", 42, "secret-token-1", [this](int32_t id, const std::string& payload, int32_t seq) {
      seen.Add("reply " + std::to_string(id) + " " + payload + " " + std::to_string(seq));
    }, [this](int32_t id, int32_t code) { seen.Add("error " + std::to_string(id) + " " + std::to_string(code)); });
    client->SetNetErrorCallback([this](const std::string& text) { seen.Add("net " + text); });
  }
  ~MessageClientTest() override { player.Shutdown(); }
  void Point(const HttpTestServer& server) {
    // Configure takes the URL, user, token and both script callbacks together, so changing the URL
    // means passing the callbacks again. The network-error callback is set separately and stays in
    // place.
    client->Configure(server.Url("/msg"), 42, "secret-token-1",
                      [this](int32_t id, const std::string& payload, int32_t seq) {
                        seen.Add("reply " + std::to_string(id) + " " + payload + " " + std::to_string(seq));
                      },
                      [this](int32_t id, int32_t code) {
                        seen.Add("error " + std::to_string(id) + " " + std::to_string(code));
                      });
  }
  // Steps until the predicate holds; bounded.
  bool StepUntil(const std::function<bool()>& done, int frames = 4000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // A message passes through three places: the waiting queue, a slot while its request runs, and
  // the replies not yet handed out. Leaving out one of the counts would let a test go on while a
  // message is still under way.
  bool Idle() { return client->BusySlots() == 0 && client->WaitingTasks() == 0 && client->PendingReplies() == 0; }
};

struct ReplyCase {
  const char* name;
  int status;
  // A std::string and not a char pointer, because the bodies contain zero bytes.
  std::string body;
  std::string expected;  // what reaches the scripts, or "" for nothing
};

struct Replies : MessageClientTest, ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, ReachTheScriptsAsTheStatusAndCodeSay) {
  const auto& c = GetParam();
  HttpTestServer server([&](const HttpTestRequest&) { return HttpTestReply::Text(c.status, c.body); });
  Point(server);
  // Id 3 and sequence number 11 differ from the id 7 in the replies, so the expected texts show
  // where each number comes from.
  client->Send(3, "p", 11);
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1 && Idle(); }));
  // A few more frames, so that a second or late callback would still be recorded.
  for (int i = 0; i < 3; ++i) player.Step();
  if (c.expected.empty())
    EXPECT_TRUE(seen.calls.empty());
  else
    EXPECT_EQ(seen.calls, std::vector<std::string>{c.expected});
}

// For code zero the id comes from the reply and the sequence number from the request, giving
// "reply 7 xyz 11". Another code gives "error 7 5" and its payload is not passed on. A short reply
// has no id to read, so the sent id 3 is used with code -1. For the 404 and 500 statuses nothing
// is reported, not even a network error, although the 500 body would parse as a valid reply.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replies,
    ::testing::Values(ReplyCase{"CodeZero", 200, Bytes({0, 0, 0, 0, 0, 0, 0, 7}) + "xyz", "reply 7 xyz 11"},
                      ReplyCase{"CodeZeroEmptyPayload", 200, Bytes({0, 0, 0, 0, 0, 0, 0, 7}), "reply 7  11"},
                      ReplyCase{"CodeNotZero", 200, Bytes({0, 0, 0, 5, 0, 0, 0, 7, 1, 2}), "error 7 5"},
                      ReplyCase{"ShortReply", 200, Bytes({0, 0, 0}), "error 3 -1"},
                      ReplyCase{"Status500", 500, Bytes({0, 0, 0, 0, 0, 0, 0, 7}), ""},
                      ReplyCase{"Status404", 404, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageClientTest, TheRequestIsABinaryPostWithTheIdentityHeaderOnlyForAPositiveSeq) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(200, Bytes({0, 0, 0, 0, 0, 0, 0, 1})); });
  Point(server);
  client->Send(1, Bytes({0x0a, 0x0b}), 3);
  // Sequence numbers 0 and -1 are the two sides of the limit: the header is sent from 1 upward.
  client->Send(-2, "", 0);
  client->Send(5, "x", -1);
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 3 && Idle(); }));
  // The three requests run at once and may arrive in any order, so they are looked up by body,
  // which differs for each.
  std::map<std::string, HttpTestRequest> byBody;
  for (auto& r : server.Requests()) byBody[r.body] = r;
  const auto& first = byBody.at(Bytes({0, 0, 0, 1, 0x0a, 0x0b}));
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/msg");
  EXPECT_EQ(first.Header("content-type"), "application/octet-stream");
  EXPECT_EQ(first.Header("x-reel-identity"), R"({"uid":42,"token":"secret-token-1","seq":3})");
  EXPECT_FALSE(byBody.at(Bytes({0xff, 0xff, 0xff, 0xfe})).HasHeader("x-reel-identity"));
  EXPECT_FALSE(byBody.at(Bytes({0, 0, 0, 5}) + "x").HasHeader("x-reel-identity"));
}

TEST_F(MessageClientTest, SixMessagesInOneFrameKeepFiveAndStartThemAllAtTheNextUpdate) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(200, Bytes({0, 0, 0, 0, 0, 0, 0, 1})); });
  // Held answers keep the slots busy, so the counts below do not depend on how fast the server is.
  server.Hold();
  Point(server);
  for (int i = 1; i <= 6; ++i) client->Send(i, "", 0);
  // Send only queues and starts nothing before the next frame. The queue holds five, so the sixth
  // message is dropped with a log line, even though all slots are free.
  EXPECT_EQ(client->WaitingTasks(), 5u);
  EXPECT_EQ(capture.log->CountContaining(content::settings::kMessageQueueFull), 1u);
  // One frame moves the whole queue into slots, not one message at a time.
  player.Step();
  EXPECT_EQ(client->WaitingTasks(), 0u);
  EXPECT_EQ(client->BusySlots(), 5);
  EXPECT_TRUE(StepUntil([&] { return server.RequestCount() == 5; }));
  server.Release();
  ASSERT_TRUE(StepUntil([&] { return Idle() && seen.calls.size() == 5; }));
  EXPECT_EQ(server.RequestCount(), 5u);
}

TEST_F(MessageClientTest, ElevenMessagesInOneFrameKeepFiveAndFiveMoreWaitWhileFiveRun) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(200, Bytes({0, 0, 0, 0, 0, 0, 0, 1})); });
  server.Hold();
  Point(server);
  for (int i = 1; i <= 11; ++i) client->Send(i, "", 0);
  EXPECT_EQ(client->WaitingTasks(), 5u);
  EXPECT_EQ(capture.log->CountContaining(content::settings::kMessageQueueFull), 6u);
  player.Step();  // five slots taken
  EXPECT_EQ(client->BusySlots(), 5);
  // With all slots taken, 12 to 16 fill the queue again and 17 to 22 are dropped. That adds six
  // log lines to the first six, which makes 12, and leaves ten accepted messages, 1 to 5 and 12 to
  // 16.
  for (int i = 12; i <= 22; ++i) client->Send(i, "", 0);
  EXPECT_EQ(client->WaitingTasks(), 5u);
  EXPECT_EQ(capture.log->CountContaining(content::settings::kMessageQueueFull), 12u);
  for (int i = 0; i < 5; ++i) player.Step();
  EXPECT_EQ(client->BusySlots(), 5);
  EXPECT_EQ(client->WaitingTasks(), 5u);  // no free slot while the answers are held
  server.Release();
  ASSERT_TRUE(StepUntil([&] { return Idle() && seen.calls.size() == 10; }));
  EXPECT_EQ(server.RequestCount(), 10u);
  EXPECT_LE(server.MaxOpen(), 5);
  std::vector<std::string> ids;
  for (auto& r : server.Requests()) ids.push_back(std::to_string(content::BigEndianToInt(r.body)));
  // Sorted by number, because as text "12" would come before "2". The order in which the server
  // saw the requests is not fixed.
  std::sort(ids.begin(), ids.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); });
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "12", "13", "14", "15", "16"}));
}

TEST_F(MessageClientTest, RequestsEndingTogetherFreeTheirSlotsOnSuccessiveFrames) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(200, Bytes({0, 0, 0, 0, 0, 0, 0, 1})); });
  server.Hold();
  Point(server);
  client->Send(1, "", 0);
  client->Send(2, "", 0);
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 2; }));
  ASSERT_EQ(client->BusySlots(), 2);
  server.Release();
  // No frame runs during this wait, so both requests are still counted as busy when the first step
  // finds them finished.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both answers are in
  std::vector<int> busy;
  for (int i = 0; i < 4; ++i) {
    player.Step();
    busy.push_back(client->BusySlots());
  }
  // A slot is given back after the frame in which its request ends, and one per frame. Code that
  // waits for free slots must therefore allow for this delay.
  EXPECT_EQ(busy, (std::vector<int>{2, 1, 0, 0}));  // both ended in the first frame; one freed per frame
}

TEST_F(MessageClientTest, AServerThatNeverAnswersIsANetworkErrorAfterTheTimeOut) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Never(); });
  Point(server);
  EXPECT_EQ(client->messageTimeout(), content::settings::kMessageTimeoutSeconds);
  // The default is asserted first and then lowered, so that the test does not take the full 30
  // seconds.
  client->SetMessageTimeout(1);
  client->Send(1, "", 0);
  ASSERT_TRUE(StepUntil([&] { return !seen.calls.empty() && Idle(); }, 10000));
  ASSERT_EQ(seen.calls.size(), 1u);
  EXPECT_EQ(seen.calls[0].rfind("net ", 0), 0u) << seen.calls[0];
  // Leaving off the first letter matches both "Timeout" and "timeout".
  EXPECT_NE(seen.calls[0].find("imeout"), std::string::npos) << seen.calls[0];
}

TEST_F(MessageClientTest, GetTextHandsTheTextOrTheErrorToItsCallbacks) {
  HttpTestServer server([](const HttpTestRequest& r) {
    return r.target == "/text" ? HttpTestReply::Text(200, "hello") : HttpTestReply::Text(404, "no");
  });
  std::vector<std::string> got;
  client->GetText(server.Url("/text"), "ignored", [&](const std::string& t) { got.push_back("ok " + t); },
                  [&](const std::string& t) { got.push_back("err " + t); });
  client->GetText(server.Url("/none"), "", [&](const std::string& t) { got.push_back("ok " + t); },
                  [&](const std::string& t) { got.push_back("err " + t); });
  ASSERT_TRUE(StepUntil([&] { return got.size() == 2; }));
  // The two requests may finish in either order, so the results are sorted before they are
  // compared.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"err HTTP/1.1 404", "ok hello"}));
  EXPECT_TRUE(seen.calls.empty());  // a GET's failure is not a message's network error
}

TEST_F(MessageClientTest, PostFormSendsTheValidFieldsAndNeverLogsThemOrTheToken) {
  HttpTestServer server([](const HttpTestRequest& r) {
    return r.target == "/form" ? HttpTestReply::Text(200, "done") : HttpTestReply::Text(500, "");
  });
  // Replaces the token given to Configure. The search for "secret-token" further down matches both
  // the old and the new one.
  client->SetToken("secret-token-2");
  std::vector<std::string> got;
  // Two good fields among an empty piece, an empty value and a second equals sign. The request
  // must carry "user=alice&pass=hunter2", and a success or failure is logged without the field
  // values.
  client->PostForm(server.Url("/form"), "user=alice&&pin=&pass=hunter2&d=4=5",
                   [&](const std::string& t) { got.push_back("ok " + t); },
                   [&](const std::string& t) { got.push_back("err " + t); });
  client->PostForm(server.Url("/broken"), "user=bob", [&](const std::string& t) { got.push_back("ok " + t); },
                   [&](const std::string& t) { got.push_back("err " + t); });
  ASSERT_TRUE(StepUntil([&] { return got.size() == 2; }));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"err HTTP/1.1 500", "ok done"}));
  // The failed form reaches its own error callback and the shared network-error callback as well,
  // once in each. The successful form adds nothing here.
  EXPECT_EQ(seen.calls, std::vector<std::string>{"net HTTP/1.1 500"});  // a form failure also tells it
  for (auto& r : server.Requests())
    if (r.target == "/form") {
      EXPECT_EQ(r.body, "user=alice&pass=hunter2");
      EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
    }
  // The values come from both the successful and the failed form, so the failure messages are
  // covered too.
  for (const char* secret : {"secret-token", "alice", "hunter2", "bob"})
    EXPECT_EQ(capture.log->CountContaining(secret), 0u) << secret;
}

enum class Route { Message, GetText, PostForm };
enum class Fault { NeverAnswers, NotHttp, TooLarge };

struct FaultCase {
  const char* name;
  Route route;
  Fault fault;
  // A part of the message, so that the wording around it may change.
  const char* text;  // in the error text that reaches the scripts
};

struct RequestFaults : MessageClientTest, ::testing::WithParamInterface<FaultCase> {};

TEST_P(RequestFaults, AreTheRequestsNetworkErrorInItsRoutinesWay) {
  const auto& c = GetParam();
  // Just the reply size differs from the normal limits. The scope object restores them at the end
  // of the test, and the server sends 101 bytes, one more than the 100 allowed.
  engine::ScopedWebLimits limits({engine::kWebRedirectLimit, engine::kWebStallBytesPerSecond, engine::kWebStallSeconds,
                                  100});
  reelhost::test::TempDir dir;
  reelhost::test::WriteText(dir / "local.txt", "a local file");
  HttpTestServer server([&](const HttpTestRequest&) {
    if (c.fault == Fault::NeverAnswers) return HttpTestReply::Never();
    return HttpTestReply::Text(200, std::string(101, 'x'));  // one byte above the limit
  });
  // The file exists and could be read, so a failure here comes from the URL's scheme and not from
  // a missing file.
  const std::string url = c.fault == Fault::NotHttp ? "file://" + (dir / "local.txt") : server.Url("/msg");
  // This one setting bounds all three routes; the time-out cases for GetText and PostForm depend
  // on it as well.
  client->SetMessageTimeout(1);
  std::vector<std::string> got;
  auto ok = [&](const std::string& t) { got.push_back("ok " + t); };
  auto err = [&](const std::string& t) { got.push_back("err " + t); };
  switch (c.route) {
    case Route::Message:
      // No script callbacks are given, so a message's failure can show up only through the
      // network-error callback set in the fixture.
      client->Configure(url, 42, "t", nullptr, nullptr);
      client->Send(1, "", 0);
      ASSERT_TRUE(StepUntil([&] { return !seen.calls.empty() && Idle(); }, 10000));
      break;
    case Route::GetText:
      client->GetText(url, "", ok, err);
      ASSERT_TRUE(StepUntil([&] { return !got.empty(); }, 10000));
      break;
    case Route::PostForm:
      client->PostForm(url, "a=1", ok, err);
      ASSERT_TRUE(StepUntil([&] { return !got.empty(); }, 10000));
      break;
  }
  if (c.route != Route::Message) {
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("err ", 0), 0u) << got[0];
    EXPECT_NE(got[0].find(c.text), std::string::npos) << got[0];
  }
  // GetText reports a failure to its own callback alone. A message uses just the shared callback,
  // and PostForm uses both, so its text is checked in both lists.
  if (c.route == Route::GetText) {
    EXPECT_TRUE(seen.calls.empty());
  } else {
    ASSERT_EQ(seen.calls.size(), 1u);
    EXPECT_EQ(seen.calls[0].rfind("net ", 0), 0u) << seen.calls[0];
    EXPECT_NE(seen.calls[0].find(c.text), std::string::npos) << seen.calls[0];
  }
  if (c.fault == Fault::NotHttp) {
    EXPECT_EQ(server.RequestCount(), 0u);
  }
}

// Each of the three routes meets each of the three faults. A new route needs three rows, or a
// fault on it goes unchecked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFaults,
    ::testing::Values(FaultCase{"MessageTimesOut", Route::Message, Fault::NeverAnswers, "imeout"},
                      FaultCase{"GetTextTimesOut", Route::GetText, Fault::NeverAnswers, "imeout"},
                      FaultCase{"PostFormTimesOut", Route::PostForm, Fault::NeverAnswers, "imeout"},
                      FaultCase{"MessageToAFile", Route::Message, Fault::NotHttp, "Not an HTTP URL: file://"},
                      FaultCase{"GetTextOfAFile", Route::GetText, Fault::NotHttp, "Not an HTTP URL: file://"},
                      FaultCase{"PostFormToAFile", Route::PostForm, Fault::NotHttp, "Not an HTTP URL: file://"},
                      FaultCase{"MessageReplyTooLarge", Route::Message, Fault::TooLarge, "larger than 100 bytes"},
                      FaultCase{"GetTextTooLarge", Route::GetText, Fault::TooLarge, "larger than 100 bytes"},
                      FaultCase{"PostFormReplyTooLarge", Route::PostForm, Fault::TooLarge, "larger than 100 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageClientTest, DestructionEmptiesTheCallbacksWhileRequestsGoOn) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(200, Bytes({0, 0, 0, 0, 0, 0, 0, 1})); });
  server.Hold();
  Point(server);
  client->Send(1, "", 0);
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
  // The request has reached the server but its answer is held, so the client is gone before the
  // answer can arrive. The frames that follow, at least 100 ms of them, give a late reply time to
  // reach a callback that should no longer be called.
  engine::Object::DestroyImmediate(client.get());
  server.Release();
  for (int i = 0; i < 50; ++i) {
    player.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(seen.calls.empty());
}

TEST(HttpMessageClientAccess, AddToSceneRootNeedsARootObjectAndInstanceNeedsTheBootstrap) {
  engine::Player player;
  // The instance reference is static and could still point to a client from an earlier test.
  HttpMessageClient::ResetInstance();
  EXPECT_THROW(HttpMessageClient::AddToSceneRoot(), content::NoSceneRootError);
  EXPECT_EQ(HttpMessageClient::Instance(), nullptr);  // no bootstrap object
  auto root = engine::GameObject::New("root");
  auto* added = HttpMessageClient::AddToSceneRoot();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->gameObject().get(), root.get());
  // AddToSceneRoot hands back the component it added but does not make it the shared instance, so
  // callers must keep the returned pointer.
  EXPECT_EQ(HttpMessageClient::Instance(), nullptr);  // the static reference did not change
  player.Shutdown();
}

TEST(HttpMessageClientAccess, StartManagersAddsTheClientByNameAsItsThirdAddAndInstanceAttachesToTheBootstrap) {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir dir;
  // Components are created here by type name, so the names of both subsystems must be registered
  // before the bootstrap starts.
  core::RegisterCoreComponentTypes();
  content::RegisterContentComponentTypes();
  HttpMessageClient::ResetInstance();
  engine::PlayerConfig config;
  config.application.platform = engine::RuntimePlatform::OSXEditor;
  config.application.dataPath = dir.path.string();
  config.application.persistentDataPath = dir / "docs";
  config.application.temporaryCachePath = dir / "cache";
  engine::Player player(config);
  auto go = engine::GameObject::New("Bootstrap");
  go->AddComponent<core::AppBootstrap>();
  // The bootstrap adds its managers during this frame; before it, the component list does not hold
  // them yet.
  player.Step();
  const auto& components = go->components();
  auto boot = std::find_if(components.begin(), components.end(),
                           [](auto& c) { return c->TypeName() == core::AppBootstrap::kTypeName; });
  // Guards the access below: boot + 3 is valid only if more than three components follow, counting
  // the bootstrap itself. The third added component is thus at offset 3, and adding a manager
  // before it would move it.
  ASSERT_GT(std::distance(boot, components.end()), 3);  // the bootstrap, then the managers as they were added
  EXPECT_EQ((*(boot + 3))->TypeName(), "HttpMessageClient");
  // This call may add a component to the same object, which can invalidate the iterator above, so
  // boot must not be used after it. The second call returns the same client and adds no other.
  auto* client = HttpMessageClient::Instance();  // the accessor attaches its own to the bootstrap object
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->gameObject().get(), go.get());
  EXPECT_EQ(HttpMessageClient::Instance(), client);
  // Cleared before the player goes, so that the static reference does not lead later tests to a
  // destroyed client.
  HttpMessageClient::ResetInstance();
  player.Shutdown();
}

}  // namespace
