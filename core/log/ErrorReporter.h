#pragma once
// Short error reports to the game's report endpoint: one HTTP GET of the report address followed
// by the report text, every UTF-8 byte percent-encoded in upper-case hex. Reports are sent on
// threads of their own so the caller never waits; at most kMaxReportThreads are on their way at
// once, a few more wait for a free thread, and any further report is dropped with a log line.
// Failures end as one error-log line; nothing is retried and nothing reaches the caller.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class ErrorReporter {
 public:
  static constexpr int kMaxReportThreads = 3;
  static constexpr size_t kMaxWaitingReports = 8;
  static constexpr long kTimeoutMs = 5000;

  ErrorReporter() = default;  // scripts may make one; it carries nothing

  // Safe from any thread. The address is the host setting errorReportUrl until SetBaseUrl gives
  // another; SetBaseUrl(nullopt) goes back to the setting. SendUrl throws MissingSettingError
  // when neither is there.
  static void SetBaseUrl(std::optional<std::string> url);
  static std::string SendUrl();
  static void SetCode(int32_t code);
  static int32_t Code();
  static void SetUser(std::string user);
  static std::string User();

  // Any thread; returns at once.
  static void Report(std::string_view error);
  static void ReportRaw(std::string_view error);
  static void DoNothing() {}

  // The texts Report and ReportRaw send (built from the current code and user).
  static std::string FullText(std::string_view error);
  static std::string RawText(std::string_view error);
  // Every byte as "%" and two upper-case hex digits: "ab" -> "%61%62".
  static std::string PercentEncode(std::string_view text);

  // Waits until no report is being sent or waiting (for shut-down and tests); false on time-out.
  static bool WaitUntilIdle(std::chrono::milliseconds timeout);

 private:
  static void Start(std::string text);
  static void Send(const std::string& text);
  static void RunReports(std::string text);
};

}  // namespace core
