// The web limits every request obeys: a redirect loop ends after the limit, a reply read into
// memory that is too large is a network error and read no further, a request restricted to HTTP
// refuses other schemes at once, and a thread-side transfer that stalls fails.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Player.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebLimits.h"
#include "engine/web/WebRequest.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace {

using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;

// Every request is sent on to the same path again.
HttpTestReply Loop(const HttpTestRequest& r) {
  HttpTestReply reply = HttpTestReply::Text(302, "");
  reply.headers.emplace_back("Location", r.target);
  return reply;
}

// Steps frames until the request is done; bounded.
bool RunToDone(engine::Player& player, engine::WebRequest& request) {
  for (int i = 0; i < 10000 && !request.isDone(); ++i) {
    player.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return request.isDone();
}

TEST(WebRequestLimits, ARedirectLoopEndsAfterTheLimitAsANetworkError) {
  HttpTestServer server(Loop);
  engine::Player player;
  auto request = engine::WebRequest::Get(server.Url("/loop"));
  request->SendWebRequest();
  ASSERT_TRUE(RunToDone(player, *request));
  EXPECT_TRUE(request->networkError());
  EXPECT_FALSE(request->error().empty());
  EXPECT_EQ(server.RequestCount(), static_cast<size_t>(engine::kWebRedirectLimit) + 1);
  player.Shutdown();
}

struct SizeCase {
  const char* name;
  size_t bodySize;
  bool noLength;  // the reply does not announce its length: the limit stops it while it streams
  bool limited;   // the request asks for the limit
  bool fails;
};

struct ReplySize : ::testing::TestWithParam<SizeCase> {};

TEST_P(ReplySize, AReplyAboveTheLimitIsANetworkErrorWhenTheRequestAsksForIt) {
  const auto& c = GetParam();
  engine::ScopedWebLimits limits({engine::kWebRedirectLimit, engine::kWebStallBytesPerSecond,
                                  engine::kWebStallSeconds, 1000});
  HttpTestServer server([&](const HttpTestRequest&) {
    auto reply = HttpTestReply::Text(200, std::string(c.bodySize, 'b'));
    reply.noLength = c.noLength;
    return reply;
  });
  engine::Player player;
  auto request = engine::WebRequest::Get(server.Url("/big"));
  if (c.limited) request->LimitReplySize();
  request->SendWebRequest();
  ASSERT_TRUE(RunToDone(player, *request));
  if (c.fails) {
    EXPECT_TRUE(request->networkError());
    EXPECT_EQ(request->error(), "The reply is larger than 1000 bytes");
    EXPECT_LE(request->downloadedBytes().size(), 1000u);
  } else {
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->downloadedBytes().size(), c.bodySize);
  }
  player.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplySize,
                         ::testing::Values(SizeCase{"AtTheLimit", 1000, false, true, false},
                                           SizeCase{"AnnouncedAbove", 1001, false, true, true},
                                           SizeCase{"StreamedAbove", 300000, true, true, true},
                                           SizeCase{"StreamedAtTheLimit", 1000, true, true, false},
                                           SizeCase{"NotAskedFor", 300000, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebRequestLimits, ARequestRestrictedToHttpRefusesOtherSchemesAtOnceAndFileUrlsWorkOtherwise) {
  reelhost::test::TempDir dir;
  reelhost::test::WriteText(dir / "local.txt", "local");
  const std::string url = "file://" + (dir / "local.txt");
  engine::Player player;
  auto restricted = engine::WebRequest::Get(url);
  restricted->RestrictToHttp();
  restricted->SendWebRequest();
  EXPECT_TRUE(restricted->isDone());
  EXPECT_TRUE(restricted->networkError());
  EXPECT_EQ(restricted->error(), "Not an HTTP URL: " + url);
  EXPECT_EQ(restricted->downloadedBytes(), "");

  auto plain = engine::WebRequest::Get(url);
  plain->SendWebRequest();
  ASSERT_TRUE(RunToDone(player, *plain));
  EXPECT_EQ(plain->downloadedBytes(), "local");
  player.Shutdown();
}

TEST(WebClientLimits, ARedirectLoopEndsAfterTheLimit) {
  reelhost::test::TempDir dir;
  HttpTestServer server(Loop);
  engine::WebClient client;
  engine::WebCompletion done;
  client.SetCompletedHandler([&](const engine::WebCompletion& c) { done = c; });
  client.DownloadFileAsync(server.Url("/loop"), dir / "file");
  client.Wait();
  EXPECT_FALSE(done.error.empty());
  EXPECT_EQ(server.RequestCount(), static_cast<size_t>(engine::kWebRedirectLimit) + 1);
}

TEST(WebClientLimits, ATransferThatStallsFails) {
  EXPECT_EQ(engine::CurrentWebLimits().stallSeconds, 30);
  EXPECT_EQ(engine::CurrentWebLimits().stallBytesPerSecond, 1);
  engine::ScopedWebLimits limits({engine::kWebRedirectLimit, 1, 1, engine::kWebReplySizeLimit});
  reelhost::test::TempDir dir;
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Never(); });
  engine::WebClient client;
  std::atomic<bool> ended{false};
  engine::WebCompletion done;
  client.SetCompletedHandler([&](const engine::WebCompletion& c) {
    done = c;
    ended = true;
  });
  client.DownloadFileAsync(server.Url("/stalled"), dir / "file");
  for (int i = 0; i < 30000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(ended.load()) << "the stalled transfer did not end";
  client.Wait();
  EXPECT_FALSE(done.cancelled);
  EXPECT_NE(done.error.find("imeout"), std::string::npos) << done.error;
}

}  // namespace
