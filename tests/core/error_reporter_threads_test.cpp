#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/log/ErrorReporter.h"
#include "core/settings/CoreSettings.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/LoopbackHttpServer.h"

using core::ErrorReporter;
using reelhost::test::LoopbackHttpServer;
using namespace std::chrono_literals;

// Reports from many threads at once: never more than a few on their way together, a few more
// wait, the rest are dropped with a log line, and nobody waits for the network.
TEST(ErrorReporterThreads, ReportsFromManyThreadsAreBounded) {
  reelhost::test::CaptureScope capture;
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Hold);
  ErrorReporter::SetBaseUrl(server.Url("/?"));

  constexpr int kThreads = 4;
  constexpr int kEach = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i)
        ErrorReporter::ReportRaw("t" + std::to_string(t) + "i" + std::to_string(i));
    });
  for (auto& th : threads) th.join();  // all back while the server holds every answer

  const size_t sent = ErrorReporter::kMaxReportThreads + ErrorReporter::kMaxWaitingReports;
  ASSERT_TRUE(server.WaitForRequests(ErrorReporter::kMaxReportThreads, 10s));
  EXPECT_EQ(capture.log->CountContaining(core::settings::kReportDropped), kThreads * kEach - sent);
  server.Release();
  ASSERT_TRUE(ErrorReporter::WaitUntilIdle(20s));
  EXPECT_EQ(server.RequestLines().size(), sent);
  EXPECT_LE(server.MaxOpenConnections(), ErrorReporter::kMaxReportThreads);
  EXPECT_EQ(capture.log->CountContaining(core::settings::kReportFailureLabel), 0u);
  ErrorReporter::SetBaseUrl(std::nullopt);
}
