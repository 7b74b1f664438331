#include <gtest/gtest.h>

#include <chrono>

#include "core/CoreLuaClasses.h"
#include "core/log/ErrorReporter.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/HostSettings.h"
#include "luakit/ScriptState.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/LoopbackHttpServer.h"

using core::ErrorReporter;
using reelhost::test::CaptureScope;
using reelhost::test::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace {

// Every test leaves no report behind for the next one.
struct ErrorReporterTest : ::testing::Test {
  CaptureScope capture;
  ErrorReporterTest() {
    ErrorReporter::SetCode(0);
    ErrorReporter::SetUser("");
  }
  ~ErrorReporterTest() override {
    EXPECT_TRUE(ErrorReporter::WaitUntilIdle(20s));
    ErrorReporter::SetBaseUrl(std::nullopt);
  }
  size_t Failures() { return capture.log->CountContaining(core::settings::kReportFailureLabel); }
};

}  // namespace

TEST(ErrorReporterText, PercentEncodesEveryByteInUpperCaseHex) {
  EXPECT_EQ(ErrorReporter::PercentEncode("ab"), "%61%62");
  EXPECT_EQ(ErrorReporter::PercentEncode(""), "");
  EXPECT_EQ(ErrorReporter::PercentEncode(std::string("\0\xff ~", 4)), "%00%FF%20%7E");
}

TEST_F(ErrorReporterTest, RequestLinesCarryTheEncodedReportAfterTheAddress) {
  LoopbackHttpServer server;
  ErrorReporter::SetBaseUrl(server.Url("/r?t="));
  const std::string raw = "%72%61%77%3D";  // "raw="
  struct Case {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"\xC3\xA9", raw + "%C3%A9"},                // é
      {"%", raw + "%25"},                          // a percent sign is encoded like any byte
      {"\xF0\x9F\x98\x80", raw + "%F0%9F%98%80"},  // U+1F600, above U+FFFF: four bytes
      {"a b/?#&", raw + "%61%20%62%2F%3F%23%26"},  // nothing is passed through as is
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    ErrorReporter::ReportRaw(cases[i].text);
    ASSERT_TRUE(server.WaitForRequests(i + 1, 10s));
    EXPECT_EQ(server.RequestLines()[i], "GET /r?t=" + cases[i].encoded + " HTTP/1.1");
    ASSERT_TRUE(ErrorReporter::WaitUntilIdle(10s));
  }
  EXPECT_EQ(Failures(), 0u);
}

TEST_F(ErrorReporterTest, AFullReportCarriesCodeUserAndText) {
  LoopbackHttpServer server;
  ErrorReporter::SetBaseUrl(server.Url("/r?t="));
  ErrorReporter::SetCode(7);
  ErrorReporter::SetUser("u1");
  EXPECT_EQ(ErrorReporter::FullText("boom"), "code=7\nuser=u1\nerror=boom");
  ErrorReporter::Report("boom");
  ASSERT_TRUE(server.WaitForRequests(1, 10s));
  EXPECT_EQ(server.RequestLines()[0],
            "GET /r?t=%63%6F%64%65%3D%37%0A%75%73%65%72%3D%75%31%0A%65%72%72%6F%72%3D%62%6F%6F%6D "
            "HTTP/1.1");
  ErrorReporter::DoNothing();
  EXPECT_EQ(ErrorReporter::Code(), 7);
  EXPECT_EQ(ErrorReporter::User(), "u1");
}

TEST_F(ErrorReporterTest, TwoReportsBackToBackEachSendTheirOwnText) {
  LoopbackHttpServer server;
  ErrorReporter::SetBaseUrl(server.Url("/?"));
  ErrorReporter::ReportRaw("1");
  ErrorReporter::ReportRaw("2");
  ASSERT_TRUE(server.WaitForRequests(2, 10s));
  auto lines = server.RequestLines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"GET /?%72%61%77%3D%31 HTTP/1.1",
                                             "GET /?%72%61%77%3D%32 HTTP/1.1"}));
}

TEST_F(ErrorReporterTest, ASilentServerTimesOutAfterFiveSecondsWithoutHoldingTheCaller) {
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Never);
  ErrorReporter::SetBaseUrl(server.Url("/?"));
  auto start = std::chrono::steady_clock::now();
  ErrorReporter::ReportRaw("late");
  // The call is back while its request is still unanswered.
  EXPECT_FALSE(ErrorReporter::WaitUntilIdle(0ms));
  ASSERT_TRUE(server.WaitForRequests(1, 10s));
  EXPECT_EQ(Failures(), 0u);
  ASSERT_TRUE(ErrorReporter::WaitUntilIdle(20s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 4900ms);  // not before the time-out
  EXPECT_EQ(Failures(), 1u);
  EXPECT_EQ(capture.log->CountContaining("timed out"), 1u) << capture.log->Lines().back().text;
}

TEST_F(ErrorReporterTest, FailuresEndAsOneErrorLine) {
  struct Case {
    std::string url;
    int status;
  } cases[] = {
      {"", 200},  // no address: nothing is sent
      {"ftp://127.0.0.1/", 200},
      {"not a url", 200},
      {"SERVER/missing?", 404},  // an error status is a failure
      {"SERVER/fails?", 500},
  };
  for (auto& c : cases) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Answer, c.status);
    std::string url = c.url.starts_with("SERVER") ? server.Url(c.url.substr(6)) : c.url;
    ErrorReporter::SetBaseUrl(url);
    capture.log->Clear();
    ErrorReporter::ReportRaw("x");
    ASSERT_TRUE(ErrorReporter::WaitUntilIdle(10s));
    EXPECT_EQ(Failures(), 1u) << url;
    auto lines = capture.log->Lines();
    ASSERT_EQ(lines.size(), 1u) << url;
    EXPECT_EQ(lines[0].type, engine::LogType::Error);
    EXPECT_EQ(server.RequestLines().size(), c.url.starts_with("SERVER") ? 1u : 0u) << url;
  }
}

TEST_F(ErrorReporterTest, TheAddressIsReadWhenTheReportIsSent) {
  LoopbackHttpServer holder(LoopbackHttpServer::Mode::Hold);
  LoopbackHttpServer target;
  ErrorReporter::SetBaseUrl(holder.Url("/?"));
  for (int i = 0; i < ErrorReporter::kMaxReportThreads; ++i) ErrorReporter::ReportRaw("busy");
  ASSERT_TRUE(holder.WaitForRequests(ErrorReporter::kMaxReportThreads, 10s));
  ErrorReporter::ReportRaw("queued");  // waits for a free thread
  ErrorReporter::SetBaseUrl(target.Url("/new?"));
  holder.Release();
  ASSERT_TRUE(target.WaitForRequests(1, 10s));
  EXPECT_EQ(target.RequestLines()[0], "GET /new?%72%61%77%3D%71%75%65%75%65%64 HTTP/1.1");
}

TEST_F(ErrorReporterTest, TheAddressComesFromTheHostSettingUntilOneIsSet) {
  auto& hostSettings = core::HostSettings::Instance();
  const std::string key(core::settings::kErrorReportUrlSetting);
  auto old = hostSettings.Get(key);
  LoopbackHttpServer server;
  hostSettings.Set(key, server.Url("/setting?"));
  ErrorReporter::SetBaseUrl(std::nullopt);
  ErrorReporter::ReportRaw("s");
  ASSERT_TRUE(ErrorReporter::WaitUntilIdle(10s));
  ErrorReporter::SetBaseUrl(server.Url("/given?"));
  ErrorReporter::ReportRaw("g");
  ASSERT_TRUE(ErrorReporter::WaitUntilIdle(10s));
  EXPECT_EQ(server.RequestLines(),
            (std::vector<std::string>{"GET /setting?%72%61%77%3D%73 HTTP/1.1",
                                      "GET /given?%72%61%77%3D%67 HTTP/1.1"}));
  // Neither given nor set: a clear failure line naming the setting.
  ErrorReporter::SetBaseUrl(std::nullopt);
  hostSettings.Remove(key);
  ErrorReporter::ReportRaw("lost");
  ASSERT_TRUE(ErrorReporter::WaitUntilIdle(10s));
  EXPECT_EQ(Failures(), 1u);
  EXPECT_EQ(capture.log->CountContaining(key), 1u);
  if (old) hostSettings.Set(key, *old);
}

// Scripts may construct an instance (it carries nothing); the functions stay on the class.
TEST(ErrorReporterScripts, ScriptsCanConstructOne) {
  luakit::ScriptState state{{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = core::RegisterErrorReporter}};
  const auto r = state.RunChunk("local e = ErrorReporter.New() return type(e), type(ErrorReporter.SetCode)");
  EXPECT_EQ(r.at(0).ToStringView(), "userdata");
  EXPECT_EQ(r.at(1).ToStringView(), "function");
}
