// Composite formatting and the network log's output rules.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/log/CompositeFormat.h"
#include "core/log/NetLog.h"

namespace {

using core::CompositeFormat;
using core::CompositeFormatError;
using core::FormatArg;
using core::NetLog;

// One row of the table below: a format, its arguments and the exact text expected.
struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, Table) {
  const auto& c = GetParam();
  EXPECT_EQ(CompositeFormat(std::string_view(c.format), c.args), c.expected) << c.format;
}

// Some rows worth tracing: in "{{{0}}}" the outer pairs are escaped braces around the item, so 7
// gives "{7}". In "[{0 , -4 :X}]" the blanks are ignored, 255 becomes "FF", and the negative width
// pads it on the right to 4. A width never cuts, so 12345 in width 2 stays whole. -1 as X gives
// sixteen F digits, a 64-bit value. Text ignores a number format, and null arguments give nothing.
INSTANTIATE_TEST_SUITE_P(
    CompositeFormat, Formatting,
    ::testing::Values(
        FormatCase{"plain", {}, "plain"}, FormatCase{"", {}, ""},
        FormatCase{"{0} and {1}", {1, "two"}, "1 and two"}, FormatCase{"{1}{0}{1}", {'a', 'b'}, "bab"},
        FormatCase{"{{{0}}}", {7}, "{7}"}, FormatCase{"}}{{", {}, "}{"},
        FormatCase{"[{0,5}]", {42}, "[   42]"}, FormatCase{"[{0,-5}]", {42}, "[42   ]"},
        FormatCase{"[{0,2}]", {12345}, "[12345]"}, FormatCase{"[{0 , -4 :X}]", {255}, "[FF  ]"},
        FormatCase{"{0:X}", {0xBEEF}, "BEEF"}, FormatCase{"{0:x8}", {0xBEEF}, "0000beef"},
        FormatCase{"{0:X}", {-1}, "FFFFFFFFFFFFFFFF"}, FormatCase{"{0:D5}", {-42}, "-00042"},
        FormatCase{"{0:N}", {1234567}, "1,234,567.00"}, FormatCase{"{0:N0}", {-1234}, "-1,234"},
        FormatCase{"{0:F3}", {2.5}, "2.500"}, FormatCase{"{0:F}", {7}, "7.00"},
        FormatCase{"{0:N1}", {-1234.56}, "-1,234.6"}, FormatCase{"{0:E2}", {1234.5}, "1.23E+003"},
        FormatCase{"{0}", {0.1}, "0.1"}, FormatCase{"{0}", {true}, "True"}, FormatCase{"{0:X}", {"text"}, "text"},
        FormatCase{"{0}|{1}", {FormatArg(), nullptr}, "|"}, FormatCase{"{0}", {uint64_t{18446744073709551615u}},
                                                                     "18446744073709551615"},
        FormatCase{"{0:G3}", {3.14159}, "3.14"}));

// Only the number of arguments matters here, because the formats fail whatever the values are.
struct ErrorCase {
  const char* format;
  int args;
};

class FormattingErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormattingErrors, Raise) {
  const auto& c = GetParam();
  // Each argument is the integer 1, so a format such as "{0:Q}" is really applied to a number;
  // text would ignore it.
  std::vector<FormatArg> args(static_cast<size_t>(c.args), FormatArg(1));
  EXPECT_THROW(CompositeFormat(std::string_view(c.format), args), CompositeFormatError) << c.format;
}

// An index must be below the argument count, so "{0}" fails with none and "{1}" with one. In
// "{0}}" the item is complete and the brace left over is the error.
INSTANTIATE_TEST_SUITE_P(CompositeFormat, FormattingErrors,
                         ::testing::Values(ErrorCase{"{0}", 0}, ErrorCase{"{1}", 1}, ErrorCase{"{", 1},
                                           ErrorCase{"}", 1}, ErrorCase{"a { b", 1}, ErrorCase{"{0", 1},
                                           ErrorCase{"{x}", 1}, ErrorCase{"{-1}", 1}, ErrorCase{"{0,}", 1},
                                           ErrorCase{"{0,x}", 1}, ErrorCase{"{0:Q}", 1},
                                           ErrorCase{"{0:X999}", 1}, ErrorCase{"{0:{}", 1},
                                           ErrorCase{"{1000000}", 1}, ErrorCase{"{0}}", 1}));

TEST(CompositeFormat, MissingFormatIsAnError) {
  EXPECT_THROW(CompositeFormat(std::nullopt, {}), CompositeFormatError);
  // The same error can also be caught as the standard type, so callers need not know the
  // formatter's own class.
  EXPECT_THROW(CompositeFormat(std::nullopt, {}), std::invalid_argument);
}

// Keeps empty lines as empty strings, which the trace checks below depend on: "a\n\n" gives "a"
// and "".
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    const size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

std::string Capture(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  // Standard output is redirected until the text is fetched on the next line, so f has to return
  // normally and must not capture output itself.
  f();
  return ::testing::internal::GetCapturedStdout();
}

// Both formats are valid and have enough arguments, so nothing may reach standard output, where
// the tests below find the formatting errors.
TEST(NetLog, GoodLinesWriteNothing) {
  EXPECT_EQ(Capture([] {
              NetLog::Debug("connected to {0} after {1,4:F1} ms", "127.0.0.1:9000", 2.5);
              NetLog::Warn("dropped {0}", 3);
            }),
            "");
}

TEST(NetLog, FormattingErrorWritesThreeLinesPerSink) {
  const auto debug = Lines(Capture([] { NetLog::Debug("value {0}"); }));
  ASSERT_EQ(debug.size(), 3u);
  EXPECT_NE(debug[0].find("Index"), std::string::npos);
  const auto warn = Lines(Capture([] { NetLog::Warn("value {0}"); }));
  // Debug sets off one sink and Warn two, each writing the same three lines. The second group
  // therefore starts at index 3 and repeats the text at index 0.
  ASSERT_EQ(warn.size(), 6u);
  EXPECT_EQ(warn[0], debug[0]);
  EXPECT_EQ(warn[3], debug[0]);
}

TEST(NetLog, ExceptionWritesItsThreeTexts) {
  const core::ExceptionText e{"socket reset", "net", "   at net::PacketStream::Receive"};
  // None of the texts contains a brace, so each passes as a format and only the message, source
  // and trace are written, in that order.
  EXPECT_EQ(Lines(Capture([&] { NetLog::Exception(e); })),
            (std::vector<std::string>{"socket reset", "net", "   at net::PacketStream::Receive"}));
}

TEST(NetLog, ExceptionWithoutStackTrace) {
  // The missing trace is no format to check: just its empty line, and no formatting errors.
  EXPECT_EQ(Lines(Capture([] { NetLog::Exception(std::runtime_error("boom")); })),
            (std::vector<std::string>{"boom", "std::runtime_error", ""}));
}

TEST(NetLog, BracesInAnExceptionMessageAreFormattedAsAFormat) {
  const core::ExceptionText e{"bad {item}", "net", ""};
  const auto lines = Lines(Capture([&] { NetLog::Exception(e); }));
  // Two sinks fail on the message (six lines), then the message, the source and the empty trace.
  ASSERT_EQ(lines.size(), 9u);
  // "{item}" fails because an index must be a number, like "{x}" in the error table, yet the
  // message is still written out unchanged.
  EXPECT_EQ(lines[6], "bad {item}");
  EXPECT_EQ(lines[7], "net");
  EXPECT_EQ(lines[8], "");
}

// The first sink has the lower threshold, which fits the test above where Debug reached one sink
// and Warn both. They share a folder, so their file names must differ to keep the two outputs
// apart.
TEST(NetLog, Sinks) {
  EXPECT_EQ(NetLog::Sink(0).Threshold(), 1);
  EXPECT_EQ(NetLog::Sink(1).Threshold(), 3);
  EXPECT_EQ(NetLog::Sink(0).Folder(), NetLog::Sink(1).Folder());
  EXPECT_NE(NetLog::Sink(0).FileName(), NetLog::Sink(1).FileName());
}

}  // namespace
