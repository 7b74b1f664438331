// What a download does with its response (splice, restart, finish, fail), decided from the
// status, the headers and the temporary file alone, and when the file then holds the whole file.
#include <gtest/gtest.h>

#include "content/download/DownloadReply.h"

namespace {

using content::ContentRangeValue;
using content::DecideDownloadReply;
using content::DownloadAction;
using content::DownloadHoldsWholeEntity;

TEST(ContentRange, ReadsRangesAndLengthsAndRefusesTheRest) {
  struct Case {
    const char* text;
    ContentRangeValue value;
  };
  // The refused rows include a sign before a number and a number too large for 64 bits, so the
  // parser has to be stricter than a plain integer conversion and must report overflow as a
  // failure.
  for (const Case& c : {
           Case{"bytes 100-199/200", {true, 100, 199, 200}},
           Case{"bytes 0-0/*", {true, 0, 0, -1}},
           Case{"bytes */4000", {true, -1, -1, 4000}},
           Case{"  bytes   7-9/10 ", {true, 7, 9, 10}},
           Case{"bytes */*", {}},
           Case{"bytes 5-4/10", {}},   // last before first
           Case{"bytes 5-10/10", {}},  // last not below the length
           Case{"bytes -5-9/10", {}},
           Case{"bytes 1-2/+3", {}},
           Case{"bytes 99999999999999999999-1/2", {}},
           Case{"items 1-2/3", {}},
           Case{"bytes1-2/3", {}},
           Case{"bytes 1-2", {}},
           Case{"", {}},
       })
    EXPECT_EQ(content::ParseContentRange(c.text), c.value) << c.text;
}

// One row is one response together with what the download had on disk when it asked. An empty
// string for a header or a validator stands for its absence.
struct ReplyCase {
  const char* name;
  long status;
  const char* contentRange;
  // When both are present, this must agree with the range: "bytes 1000-4999/5000" carries 4999 -
  // 1000 + 1 = 4000 bytes, so a length of 3999 fails. An empty length is accepted for a partial
  // reply.
  const char* contentLength;
  const char* validator;
  int64_t offset;              // the temporary file's length; 0: a plain request
  // It is compared with the reply's validator when a partial reply would be spliced, and only if
  // both are present: "v1" against "v2" fails, "v1" against none splices. A 200 reply restarts the
  // file from its first byte, so there a different validator does no harm.
  const char* keptValidator;
  DownloadAction action;
  // Size of the whole file, not of this reply's body; -1 when the server did not give it.
  int64_t entitySize;          // Splice, Restart, Finish
  // True when the bytes on disk cannot be continued: the range starts elsewhere, the validator
  // differs, or the server answers 416 without confirming the file's size. Other failures, such as
  // 503, keep the file for a later resume.
  bool discardTemp;            // Fail
};

struct DownloadReplies : ::testing::TestWithParam<ReplyCase> {};

TEST_P(DownloadReplies, DecideHowTheBodyIsWritten) {
  const auto& c = GetParam();
  // The function receives everything it judges by in these two aggregates, the reply and then the
  // state on disk, so the cases need neither a server nor a file.
  const auto d = DecideDownloadReply({c.status, c.contentRange, c.contentLength, c.validator}, {c.offset, c.keptValidator});
  EXPECT_EQ(d.action, c.action) << d.reason;
  // Each action has its own result fields. For Fail the table's entitySize is not compared, and
  // for the other actions its discardTemp is not, so the 0 and false in those columns are fillers.
  // The reason must exist exactly when the action is Fail, but its wording is left free.
  if (c.action == DownloadAction::Fail) {
    EXPECT_EQ(d.discardTemp, c.discardTemp);
    EXPECT_FALSE(d.reason.empty());
  } else {
    EXPECT_EQ(d.entitySize, c.entitySize);
    EXPECT_TRUE(d.reason.empty());
  }
}

constexpr auto kSplice = DownloadAction::Splice, kRestart = DownloadAction::Restart, kFinish = DownloadAction::Finish,
               kFail = DownloadAction::Fail;

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadReplies,
    ::testing::Values(
        // Plain requests.
        ReplyCase{"WholeFile", 200, "", "5000", "", 0, "", kRestart, 5000, false},
        ReplyCase{"WholeFileWithoutLength", 200, "", "", "", 0, "", kRestart, -1, false},
        ReplyCase{"OtherSuccess", 203, "", "10", "", 0, "", kRestart, 10, false},
        ReplyCase{"PartialFromTheStart", 206, "bytes 0-999/1048576", "1000", "", 0, "", kRestart, 1048576, false},
        ReplyCase{"PartialFromElsewhere", 206, "bytes 10-999/1048576", "990", "", 0, "", kFail, 0, false},
        ReplyCase{"PartialWithoutRange", 206, "", "1000", "", 0, "", kFail, 0, false},
        ReplyCase{"NotModified", 304, "", "", "", 0, "", kFail, 0, false},
        ReplyCase{"NotFound", 404, "", "9", "", 0, "", kFail, 0, false},
        ReplyCase{"RangeNotSatisfiableUnasked", 416, "bytes */0", "", "", 0, "", kFail, 0, false},
        // Resumed requests (the temporary file holds `offset` bytes).
        ReplyCase{"Continues", 206, "bytes 1000-4999/5000", "4000", "\"v1\"", 1000, "\"v1\"", kSplice, 5000, false},
        ReplyCase{"ContinuesWithAPiece", 206, "bytes 307200-308199/1048576", "1000", "", 307200, "", kSplice, 1048576,
                  false},
        ReplyCase{"ContinuesWithoutValidators", 206, "bytes 1000-4999/5000", "", "", 1000, "\"v1\"", kSplice, 5000,
                  false},
        ReplyCase{"StartsElsewhere", 206, "bytes 500-4999/5000", "4500", "", 1000, "", kFail, 0, true},
        ReplyCase{"AnotherVersion", 206, "bytes 1000-4999/5000", "4000", "\"v2\"", 1000, "\"v1\"", kFail, 0, true},
        ReplyCase{"UnknownLength", 206, "bytes 1000-4999/*", "4000", "", 1000, "", kFail, 0, false},
        ReplyCase{"LengthNotTheRanges", 206, "bytes 1000-4999/5000", "3999", "", 1000, "", kFail, 0, false},
        ReplyCase{"WholeFileAgain", 200, "", "5000", "\"v2\"", 1000, "\"v1\"", kRestart, 5000, false},
        ReplyCase{"AlreadyWhole", 416, "bytes */1000", "", "", 1000, "", kFinish, 1000, false},
        ReplyCase{"LongerThanTheServers", 416, "bytes */900", "", "", 1000, "", kFail, 0, true},
        ReplyCase{"RangeNotSatisfiableWithoutRange", 416, "", "", "", 1000, "", kFail, 0, true},
        ReplyCase{"NotModifiedToAResume", 304, "", "", "", 1000, "", kFail, 0, false},
        ReplyCase{"AcceptedToAResume", 202, "", "1", "", 1000, "", kFail, 0, false},
        ReplyCase{"NoContentToAResume", 204, "", "", "", 1000, "", kFail, 0, false},
        ReplyCase{"ServerErrorToAResume", 503, "", "4", "", 1000, "", kFail, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadEntity, AFileIsWholeOnlyAtTheExpectedSize) {
  // The splice itself is valid, but 1000 kept bytes plus 1000 new ones make 2000 of 5000, so
  // success of the transfer alone must not count as completion.
  const auto splice = DecideDownloadReply({206, "bytes 1000-1999/5000", "1000", ""}, {1000, ""});
  EXPECT_FALSE(DownloadHoldsWholeEntity(splice, 2000));
  EXPECT_TRUE(DownloadHoldsWholeEntity(DecideDownloadReply({206, "bytes 1000-4999/5000", "", ""}, {1000, ""}), 5000));
  // The expected size comes from the range's total, 1048576, and not from the Content-Length of
  // 1000, which describes just this piece.
  const auto plain = DecideDownloadReply({206, "bytes 0-999/1048576", "1000", ""}, {});
  EXPECT_FALSE(DownloadHoldsWholeEntity(plain, 1000));
  EXPECT_TRUE(DownloadHoldsWholeEntity(DecideDownloadReply({200, "", "10", ""}, {}), 10));
  EXPECT_FALSE(DownloadHoldsWholeEntity(DecideDownloadReply({200, "", "10", ""}, {}), 9));
  // With no length given, entitySize is -1 and no size can be checked, so whatever arrived is
  // accepted as whole.
  EXPECT_TRUE(DownloadHoldsWholeEntity(DecideDownloadReply({200, "", "", ""}, {}), 12345));  // ends with its stream
  EXPECT_TRUE(DownloadHoldsWholeEntity(DecideDownloadReply({416, "bytes */1000", "", ""}, {1000, ""}), 1000));
  // A Fail decision is not whole at the size checked here, although 1000 bytes are on disk.
  EXPECT_FALSE(DownloadHoldsWholeEntity(DecideDownloadReply({304, "", "", ""}, {1000, ""}), 1000));
}

}  // namespace
