// The thread-side web client: one download at a time, cancellation, and a file that an error
// answer never touches.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "engine/web/WebClient.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

using reelhost::test::ReadText;

namespace {

using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;

TEST(WebClient, RefusesASecondDownloadWhileOneRunsAndReportsACancelAsCancelled) {
  reelhost::test::TempDir dir;
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Never(); });
  engine::WebClient client;
  engine::WebCompletion done;
  std::atomic<int> completions{0};
  client.SetCompletedHandler([&](const engine::WebCompletion& c) {
    done = c;
    ++completions;
  });
  client.DownloadFileAsync(server.Url("/slow"), dir / "a");
  EXPECT_TRUE(client.IsBusy());
  EXPECT_THROW(client.DownloadFileAsync(server.Url("/other"), dir / "b"), engine::WebClientBusyError);
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  client.CancelAsync();
  client.Wait();
  EXPECT_EQ(completions.load(), 1);
  EXPECT_TRUE(done.cancelled);
  EXPECT_FALSE(client.IsBusy());
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST(WebClient, AnErrorAnswerLeavesTheFileAsItWasAndASuccessRewritesIt) {
  reelhost::test::TempDir dir;
  HttpTestServer server([](const HttpTestRequest& r) {
    return r.target == "/ok" ? HttpTestReply::Text(200, "fresh") : HttpTestReply::Text(503, "busy");
  });
  const std::string path = dir / "file";
  std::ofstream(path) << "kept bytes";
  engine::WebClient client;
  engine::WebCompletion done;
  client.SetCompletedHandler([&](const engine::WebCompletion& c) { done = c; });
  client.DownloadFileAsync(server.Url("/busy"), path);
  client.Wait();
  EXPECT_EQ(done.error, "HTTP/1.1 503");
  EXPECT_EQ(done.status, 503);
  EXPECT_EQ(ReadText(path), "kept bytes");
  client.DownloadFileAsync(server.Url("/ok"), path);
  client.Wait();
  EXPECT_EQ(done.error, "");
  EXPECT_EQ(done.written, 5);
  EXPECT_EQ(ReadText(path), "fresh");
}

}  // namespace
