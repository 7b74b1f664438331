#pragma once
// The diagnostic log of the network code. It keeps nothing: each call formats its line when the
// level reaches a sink's threshold and drops it. Only two things reach the standard output: the
// texts of an exception given to NetLog::Exception, and the three lines of a formatting error.
// Safe to call from any thread.
#include <array>
#include <concepts>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/log/CompositeFormat.h"

namespace core {

// The three texts of an exception that the log writes. C++ exceptions carry no stack trace;
// the source names the exception's type.
struct ExceptionText {
  std::string Message;
  std::optional<std::string> Source;
  std::optional<std::string> StackTrace;

  static ExceptionText From(const std::exception& e);
};

class RollingLogFile {
 public:
  RollingLogFile(int threshold, std::string folder, std::string fileName)
      : threshold_(threshold), folder_(std::move(folder)), fileName_(std::move(fileName)) {}

  int Threshold() const { return threshold_; }
  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return fileName_; }

  // Formats the line when `level` reaches the threshold; a formatting error writes its
  // message, source and stack trace as three lines to the standard output.
  void Log(int level, std::optional<std::string_view> format, std::span<const FormatArg> args) const;

 private:
  int threshold_;
  std::string folder_;
  std::string fileName_;
};

class NetLog {
 public:
  static constexpr int DebugLevel = 1;
  static constexpr int InfoLevel = 2;
  static constexpr int WarnLevel = 3;

  template <class... Args>
    requires(std::constructible_from<FormatArg, const Args&> && ...)
  static void Debug(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> a{FormatArg(args)...};
    Debug(std::optional<std::string_view>(format), std::span<const FormatArg>(a));
  }
  static void Debug(std::optional<std::string_view> format, std::span<const FormatArg> args);

  template <class... Args>
    requires(std::constructible_from<FormatArg, const Args&> && ...)
  static void Warn(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> a{FormatArg(args)...};
    Warn(std::optional<std::string_view>(format), std::span<const FormatArg>(a));
  }
  static void Warn(std::optional<std::string_view> format, std::span<const FormatArg> args);

  // For each of message, source and stack trace: a warning with that text as its format (and
  // no arguments), then the text as a line on the standard output; a text the exception does
  // not have (no stack trace) is only an empty line.
  static void Exception(const std::exception& e);
  static void Exception(const ExceptionText& e);

  // Sink 0 takes every line, sink 1 warnings only.
  static const RollingLogFile& Sink(int index);

  // One line to the standard output, whole.
  static void WriteLine(std::string_view text);
};

}  // namespace core
