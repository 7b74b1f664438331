/*
 * Runs network log lines through one or both of two fixed sinks, where formatting is done only for
 * the error it may raise. Exception sends each of its texts down that same path and then prints
 * it. All printing goes through WriteLine, whose mutex covers one line at a time.
 */
#include "core/log/NetLog.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "core/settings/CoreSettings.h"

namespace core {

namespace {

using settings::kNetLogAllLinesFile;
using settings::kNetLogFolder;
using settings::kNetLogFormatErrorSource;
using settings::kNetLogWarningsFile;

std::mutex& OutputMutex() {
  static std::mutex m;
  return m;
}

std::string Demangled(const char* name) {
  int status = 0;
  // The demangler allocates its result with malloc, so std::free has to release it. On failure the
  // raw type name is used.
  std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(name);
}

}  // namespace

ExceptionText ExceptionText::From(const std::exception& e) {
  // typeid looks through the reference to the object's dynamic type, so the source names the
  // derived class.
  return {e.what(), Demangled(typeid(e).name()), std::nullopt};
}

void RollingLogFile::Log(int level, std::optional<std::string_view> format, std::span<const FormatArg> args) const {
  if (level < threshold_) return;
  try {
    (void)CompositeFormat(format, args);
  } catch (const CompositeFormatError& e) {
    NetLog::WriteLine(e.what());
    NetLog::WriteLine(kNetLogFormatErrorSource);
    NetLog::WriteLine("   at core::RollingLogFile::Log (" + folder_ + "/" + fileName_ + ")");
  }
}

void NetLog::WriteLine(std::string_view text) {
  std::lock_guard lock(OutputMutex());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const RollingLogFile& NetLog::Sink(int index) {
  static const RollingLogFile sinks[2] = {
      RollingLogFile(DebugLevel, std::string(kNetLogFolder), std::string(kNetLogAllLinesFile)),
      RollingLogFile(WarnLevel, std::string(kNetLogFolder), std::string(kNetLogWarningsFile)),
  };
  // Any index other than 0 gives the warnings sink, so the array is never read out of bounds.
  return sinks[index == 0 ? 0 : 1];
}

void NetLog::Debug(std::optional<std::string_view> format, std::span<const FormatArg> args) {
  Sink(0).Log(DebugLevel, format, args);
}

void NetLog::Warn(std::optional<std::string_view> format, std::span<const FormatArg> args) {
  // Level 3 reaches both thresholds, 1 and 3, so a format that fails is reported by each sink: six
  // lines, not three.
  Sink(0).Log(WarnLevel, format, args);
  Sink(1).Log(WarnLevel, format, args);
}

void NetLog::Exception(const std::exception& e) { Exception(ExceptionText::From(e)); }

void NetLog::Exception(const ExceptionText& e) {
  for (const std::optional<std::string>& text :
       {std::optional<std::string>(e.Message), e.Source, e.StackTrace}) {
    // A text the exception does not have is nothing to format: only its empty line.
    if (text) Warn(std::optional<std::string_view>(*text), {});
    WriteLine(text ? *text : std::string());
  }
}

}  // namespace core
