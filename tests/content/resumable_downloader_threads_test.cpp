// ResumableDownloader against loopback servers: fresh downloads, resumes after a cut, servers
// that ignore ranges or change the file, a temporary file that is already whole, errors, and
// the hand-over of events one per frame.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "content/download/ResumableDownloader.h"
#include "content/settings/ContentSettings.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/web/WebLimits.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

using reelhost::test::ReadText;
using reelhost::test::WriteText;

namespace {

namespace fs = std::filesystem;
using content::DownloadErrorCode;
using content::DownloadEvent;
using content::DownloadEventKind;
using content::ResumableDownloader;
using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;
using reelhost::test::RangePolicy;
using reelhost::test::ServeContent;

// Each byte depends on its position, so a piece written at the wrong offset shows up in a
// comparison. With salt 0, byte 1 is 131, byte 2 is 262 & 255 = 6 and byte 7 is (917 + 1) & 255 =
// 150. The i / 7 term breaks the plain 256-byte cycle. Salts 1 and 2 give texts that differ at
// every position.
std::string Pattern(size_t n, char salt = 0) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7 + salt) & 0xff);
  return s;
}

// Events are compared whole, so an expected failure must match in its code as well as in its kind.
DownloadEvent Failed(DownloadErrorCode code) { return {DownloadEventKind::Failed, code}; }
const DownloadEvent kFinished{DownloadEventKind::Finished, std::monostate{}};

// Owns one downloader in a running player and collects what its callback receives. The three paths
// build on one another and rely on declaration order: target first, then temp, then validator.
// Tests write to temp before Start to imitate what an earlier run left behind.
struct DownloaderTest : ::testing::Test {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir dir;
  engine::Player player;
  engine::Ref<ResumableDownloader> downloader;
  std::vector<DownloadEvent> events;
  std::string target = dir / "file.bin";
  std::string temp = target + std::string(content::settings::kDownloadTempSuffix);
  std::string validator = temp + std::string(content::settings::kDownloadValidatorSuffix);

  DownloaderTest() {
    downloader = engine::GameObject::New("downloads")->AddComponent<ResumableDownloader>();
    // The callback captures the fixture, which is why the destructor shuts the player down in its
    // body, while the events vector still exists.
    downloader->SetCallback([this](const DownloadEvent& e) { events.push_back(e); });
  }
  ~DownloaderTest() override { player.Shutdown(); }

  // Steps frames until the run ends (Finished or Failed delivered); bounded.
  DownloadEvent RunToEnd() {
    // Counting starts from the events already present, so the end of an earlier run in the same
    // test is not taken for the end of this one.
    size_t seen = events.size();
    // 5000 rounds with a 2 ms pause give a download at least ten seconds before the test is
    // failed.
    for (int i = 0; i < 5000; ++i) {
      player.Step();
      for (; seen < events.size(); ++seen)
        if (events[seen].Kind != DownloadEventKind::Progress) return events[seen];
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the download did not end";
    return {};
  }
  // Keeps delivery order and skips the other kinds. std::get throws if a Progress event holds
  // anything but an int32_t, which would fail the test.
  std::vector<int32_t> Percentages() const {
    std::vector<int32_t> out;
    for (auto& e : events)
      if (e.Kind == DownloadEventKind::Progress) out.push_back(std::get<int32_t>(e.Value));
    return out;
  }
};

TEST_F(DownloaderTest, AFreshDownloadReportsRisingProgressThenFinishesAndLeavesNoTemporaryFile) {
  const std::string file = Pattern(300000);
  HttpTestServer server([&](const HttpTestRequest& r) { return ServeContent(r, file, "\"v1\""); });
  downloader->Start(server.Url("/file.bin"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(validator));
  ASSERT_EQ(server.RequestCount(), 1u);
  // With no temporary file on disk there is nothing to continue, so the request has to ask for the
  // whole file.
  EXPECT_FALSE(server.Requests()[0].HasHeader("range"));
  auto p = Percentages();
  ASSERT_FALSE(p.empty());
  // The first percentage is measured against 0 and later ones against their predecessor: 2 then 5
  // gives rises of 2 and 3.
  for (size_t i = 0; i < p.size(); ++i) EXPECT_GE(p[i] - (i ? p[i - 1] : 0), 2) << i;
  // 100 is queued only when it rose by two; after 99 it is left out and Finished follows.
  EXPECT_GE(p.back(), 99);
}

// The first reply breaks off after 70000 of 200000 bytes. The second Start must ask for the rest
// from offset 70000 and name the kept validator, so that the server sends a part only if the file
// is still the same one.
TEST_F(DownloaderTest, ACutTransferResumesWithIfRangeAndAppendsThePartialContent) {
  const std::string file = Pattern(200000);
  std::atomic<int> attempt{0};
  HttpTestServer server([&](const HttpTestRequest& r) {
    auto reply = ServeContent(r, file, "\"v1\"");
    // The counter lives outside the handler and is raised per request, so the cut applies to the
    // first reply and the second one runs to its end.
    if (attempt++ == 0) reply.cutAfter = 70000;
    return reply;
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(fs::file_size(temp), 70000u);  // kept for the next attempt

  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(validator));
  auto second = server.Requests().at(1);
  EXPECT_EQ(second.Header("range"), "bytes=70000-");
  EXPECT_EQ(second.Header("if-range"), "\"v1\"");
}

// Seeds a correct 1000-byte prefix without a validator file beside it. The resume offset therefore
// comes from the length of the temporary file alone, and the condition header has to be left out.
TEST_F(DownloaderTest, ATemporaryFileOfAnEarlierRunIsContinuedFromItsLength) {
  const std::string file = Pattern(5000);
  WriteText(temp, file.substr(0, 1000));
  HttpTestServer server([&](const HttpTestRequest& r) { return ServeContent(r, file, ""); });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
  EXPECT_EQ(server.Requests().at(0).Header("range"), "bytes=1000-");
  EXPECT_FALSE(server.Requests().at(0).HasHeader("if-range"));  // no validator was kept
}

TEST_F(DownloaderTest, AServerThatIgnoresRangeRewritesTheTemporaryFile) {
  const std::string file = Pattern(5000);
  // The seeded bytes are deliberately not a prefix of the file. Appending the full reply would
  // give 6000 bytes starting with x, so the final comparison passes only if the old content was
  // discarded.
  WriteText(temp, std::string(1000, 'x'));
  HttpTestServer server([&](const HttpTestRequest& r) { return ServeContent(r, file, "\"v1\"", {false, true}); });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
}

TEST_F(DownloaderTest, AFileChangedBetweenAttemptsIsDownloadedAgainWhole) {
  // The two versions differ in length and in every byte. If the second reply were appended to the
  // 40000 kept bytes, the result would be 160000 bytes long instead of 120000.
  const std::string v1 = Pattern(100000, 1), v2 = Pattern(120000, 2);
  std::atomic<int> attempt{0};
  HttpTestServer server([&](const HttpTestRequest& r) {
    if (attempt++ == 0) {
      auto reply = ServeContent(r, v1, "\"v1\"");
      reply.cutAfter = 40000;
      return reply;
    }
    return ServeContent(r, v2, "\"v2\"");  // If-Range "v1" does not match: 200 with the new file
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), v2);
}

// Covers a server that answers the resume with a part of a different version. Both versions are
// 100000 bytes long, so the total length cannot reveal the mismatch, but the entity tag in the
// reply has changed. The run must fail and drop the temporary file, so that the third Start sends
// no range and fetches the second version whole.
TEST_F(DownloaderTest, A206OfAnotherVersionIsNeverSplicedAndTheNextStartBeginsAgain) {
  const std::string v1 = Pattern(100000, 1), v2 = Pattern(100000, 2);
  std::atomic<int> attempt{0};
  HttpTestServer server([&](const HttpTestRequest& r) {
    const int n = attempt++;
    if (n == 0) {
      auto reply = ServeContent(r, v1, "\"v1\"");
      reply.cutAfter = 40000;
      return reply;
    }
    return ServeContent(r, v2, "\"v2\"", {true, false});  // ranges served whatever If-Range says
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(temp));  // the spliced start is gone
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), v2);
  EXPECT_FALSE(server.Requests().at(2).HasHeader("range"));
}

// One reply with status 416, sent while the temporary file already holds 4000 bytes. The case says
// which total length the server reports and whether the download may count as complete.
struct WholeTemporaryCase {
  const char* name;
  int64_t serverLength;  // the length the 416 names
  bool finishes;
};

struct WholeTemporaryFile : DownloaderTest, ::testing::WithParamInterface<WholeTemporaryCase> {};

// A resume from the end of a whole file asks for a range that does not exist, and the server
// answers 416. A reported length of 4000 equals the temporary file, so it becomes the target
// without any body being received. A reported length of 3000 means the bytes belong to some other
// file, so the run fails and they are deleted.
TEST_P(WholeTemporaryFile, A416CompletesOnlyWhenItsLengthIsTheTemporaryFiles) {
  const auto& c = GetParam();
  const std::string file = Pattern(4000);
  WriteText(temp, file);
  HttpTestServer server([&](const HttpTestRequest&) {
    HttpTestReply r = HttpTestReply::Text(416, "");
    r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(c.serverLength));
    return r;
  });
  downloader->Start(server.Url("/f"), target);
  if (c.finishes) {
    EXPECT_EQ(RunToEnd(), kFinished);
    EXPECT_EQ(ReadText(target), file);
  } else {
    EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_FALSE(fs::exists(temp));  // moved into place, or not a prefix of the server's file
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeTemporaryFile,
                         ::testing::Values(WholeTemporaryCase{"SameLength", 4000, true},
                                           WholeTemporaryCase{"ShorterOnServer", 3000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, AnErrorStatusFailsAndLeavesTheTemporaryFileAndTargetAsTheyWere) {
  // Both files are seeded so that the test can tell whether the error page's body was written into
  // either of them.
  WriteText(temp, "partial");
  WriteText(target, "old");
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(404, "not here"); });
  downloader->Start(server.Url("/missing"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  EXPECT_EQ(ReadText(temp), "partial");
  EXPECT_EQ(ReadText(target), "old");
}

TEST_F(DownloaderTest, AnUnreachableHostFailsTheTransferAfterALogLine) {
  int port;
  {
    // The server exists just long enough to obtain a port number. It is destroyed at the end of
    // the block, before the download starts, so the connection attempt finds no server of this
    // test behind the port.
    HttpTestServer gone([](const HttpTestRequest&) { return HttpTestReply::Text(200, ""); });
    port = gone.port();
  }
  downloader->Start("http://127.0.0.1:" + std::to_string(port) + "/f", target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  EXPECT_EQ(capture.log->CountContaining(content::settings::kDownloaderFailed), 1u);
}

// None passes no path and Empty passes an empty text. Both must be refused with the same code, so
// they are kept apart here to exercise each form.
enum class TargetKind { None, Empty, File };

struct StartCase {
  const char* name;
  std::optional<std::string> url;
  TargetKind target;
  DownloadErrorCode code;
};

struct StartFailures : DownloaderTest, ::testing::WithParamInterface<StartCase> {};

// Covers starts that cannot succeed. Each must report through the callback as a single Failed
// event, with no progress before it and no target file left behind.
TEST_P(StartFailures, EndWithOneFailedEvent) {
  const auto& c = GetParam();
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Text(200, "the whole file"); });
  std::string url = c.url.value_or("");
  // The server's address is known only at run time, so the case table holds a placeholder. Its 8
  // characters are replaced by the base address, and the rest, such as /f, stays behind it.
  // Addresses without the placeholder pass through unchanged.
  if (size_t at = url.find("{server}"); at != std::string::npos) url.replace(at, 8, server.Url(""));
  const std::optional<std::string> to = c.target == TargetKind::File    ? std::optional<std::string>(target)
                                        : c.target == TargetKind::Empty ? std::optional<std::string>("")
                                                                        : std::nullopt;
  downloader->Start(url, to);
  EXPECT_EQ(RunToEnd(), Failed(c.code));
  EXPECT_EQ(events.size(), 1u);
  EXPECT_FALSE(fs::exists(target));
  // An empty target plus the suffix would be a bare relative name, which is the file looked for
  // here.
  EXPECT_FALSE(fs::exists(content::settings::kDownloadTempSuffix));  // nothing in the working folder
  // The codes other than TransferFailed stand for starts refused up front, so the server must not
  // have seen a request.
  if (c.code != DownloadErrorCode::TransferFailed) {
    EXPECT_EQ(server.RequestCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailures,
    ::testing::Values(StartCase{"NoTarget", "{server}/f", TargetKind::None, DownloadErrorCode::NoTargetPath},
                      StartCase{"EmptyTarget", "{server}/f", TargetKind::Empty, DownloadErrorCode::NoTargetPath},
                      StartCase{"NotAUri", "no uri at all", TargetKind::File, DownloadErrorCode::StartFailed},
                      StartCase{"NotHttp", "ftp://127.0.0.1/f", TargetKind::File, DownloadErrorCode::TransferFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// Describes one fixed reply and the state expected after it. tempSize is what the earlier run left
// and tempAfter is what the next run may build on.
struct ShortCase {
  const char* name;
  size_t tempSize;  // bytes of the file already in the temporary file; 0: none
  int status;
  const char* contentRange;  // "" for none
  size_t bodyFrom, bodySize;  // the body is these bytes of the file
  int64_t tempAfter;          // the temporary file's size afterwards; -1: gone
};

struct ShortOrRefusedReplies : DownloaderTest, ::testing::WithParamInterface<ShortCase> {};

// None of these replies completes the file, so each run has to fail and leave the old target
// untouched. What is left in the temporary file is compared with the start of the real file, not
// just by size, because the next resume trusts its length as an offset.
TEST_P(ShortOrRefusedReplies, FailTheDownloadAndKeepATemporaryFileOnlyWhereItIsATruePrefix) {
  const auto& c = GetParam();
  const std::string file = Pattern(1048576);
  if (c.tempSize > 0) WriteText(temp, file.substr(0, c.tempSize));
  WriteText(target, "old");
  // The handler ignores the request's own range and sends what the case dictates. This makes it
  // possible to answer with a range nobody asked for.
  HttpTestServer server([&](const HttpTestRequest&) {
    auto r = HttpTestReply::Text(c.status, file.substr(c.bodyFrom, c.bodySize));
    if (*c.contentRange) r.headers.emplace_back("Content-Range", c.contentRange);
    return r;
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  EXPECT_EQ(ReadText(target), "old");
  if (c.tempAfter < 0) {
    EXPECT_FALSE(fs::exists(temp));
  } else {
    ASSERT_TRUE(fs::exists(temp));
    EXPECT_EQ(ReadText(temp), file.substr(0, static_cast<size_t>(c.tempAfter)));
  }
  // A run makes one attempt. Continuing after a short reply is left to the next Start.
  EXPECT_EQ(server.RequestCount(), 1u);
}

// A valid but short part is kept: 307200 bytes on disk plus 1000 received leave 308200. A part
// starting at 500 does not fit 1000 bytes on disk, so the temporary file is dropped. The replies
// 304, 202 and 204 carry no usable part, so the 1000 bytes stay as they were, even though the 202
// has a body.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortOrRefusedReplies,
    ::testing::Values(ShortCase{"PartOfTheFileToAPlainRequest", 0, 206, "bytes 0-999/1048576", 0, 1000, 1000},
                      ShortCase{"APieceOfTheRestToAResume", 307200, 206, "bytes 307200-308199/1048576", 307200, 1000,
                                308200},
                      ShortCase{"ARangeStartingElsewhereToAResume", 1000, 206, "bytes 500-1048575/1048576", 500,
                                1048076, -1},
                      ShortCase{"NotModifiedToAResume", 1000, 304, "", 0, 0, 1000},
                      ShortCase{"AcceptedToAResume", 1000, 202, "", 0, 1000, 1000},
                      ShortCase{"NoContentToAResume", 1000, 204, "", 0, 0, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the short reply of the cases above through a second Start. The 1000 bytes kept from the
// failed run become the offset of the next request, and the remaining 4000 complete the file.
TEST_F(DownloaderTest, AShortFileIsResumedByTheNextStartAndThenFinishes) {
  const std::string file = Pattern(5000);
  std::atomic<int> attempt{0};
  HttpTestServer server([&](const HttpTestRequest& r) {
    if (attempt++ == 0) {  // a part of the file only, as a 206 to a plain request
      auto reply = HttpTestReply::Text(206, file.substr(0, 1000));
      reply.headers.emplace_back("Content-Range", "bytes 0-999/5000");
      return reply;
    }
    return ServeContent(r, file, "");
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
  EXPECT_EQ(server.Requests().at(1).Header("range"), "bytes=1000-");
}

// The reply offers an entity tag and a modification date, but If-Range can carry a single
// validator. The tag must win, since a date has a resolution of one second and can miss a quick
// change.
TEST_F(DownloaderTest, WithBothValidatorsTheResumeNamesTheETag) {
  const std::string file = Pattern(100000);
  std::atomic<int> attempt{0};
  HttpTestServer server([&](const HttpTestRequest& r) {
    auto reply = ServeContent(r, file, "\"e1\"");
    reply.headers.emplace_back("Last-Modified", "Wed, 21 Oct 2026 07:28:00 GMT");
    if (attempt++ == 0) reply.cutAfter = 30000;
    return reply;
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
  EXPECT_EQ(server.Requests().at(1).Header("if-range"), "\"e1\"");
}

TEST_F(DownloaderTest, AStalledTransferFailsAndTheNextStartIsAccepted) {
  // The lowered limits apply to this test's scope; the redirect and reply size limits keep their
  // usual values. With them the silent first transfer ends within the bound of RunToEnd.
  engine::ScopedWebLimits limits({engine::kWebRedirectLimit, 1, 1, engine::kWebReplySizeLimit});
  const std::string file = Pattern(4000);
  std::atomic<int> attempt{0};
  HttpTestServer server([&](const HttpTestRequest& r) {
    if (attempt++ == 0) return HttpTestReply::Never();  // accepts, then sends nothing
    return ServeContent(r, file, "");
  });
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  // The running state must be cleared by the time the failure has been delivered, or the next
  // Start would be refused as busy.
  EXPECT_FALSE(downloader->IsRunning());
  downloader->Start(server.Url("/f"), target);
  EXPECT_EQ(RunToEnd(), kFinished);
  EXPECT_EQ(ReadText(target), file);
}

TEST_F(DownloaderTest, ARedirectLoopFailsAfterTheLimit) {
  HttpTestServer server([](const HttpTestRequest& r) {
    auto reply = HttpTestReply::Text(302, "");
    // Redirecting to the requested path itself makes the chain endless, so only the limit can end
    // it.
    reply.headers.emplace_back("Location", r.target);
    return reply;
  });
  downloader->Start(server.Url("/loop"), target);
  EXPECT_EQ(RunToEnd(), Failed(DownloadErrorCode::TransferFailed));
  // The first request is not a redirect, hence one more request than the limit.
  EXPECT_EQ(server.RequestCount(), static_cast<size_t>(engine::kWebRedirectLimit) + 1);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloaderTest, StartWhileRunningIsRefusedAndLeavesTheRunningDownloadAlone) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply::Never(); });
  downloader->Start(server.Url("/slow"), target);
  // Waits until the first transfer has reached the server, so the second Start surely meets a
  // running download. That server never answers, so the transfer cannot end by itself in between.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  downloader->Start(server.Url("/other"), dir / "other.bin");
  player.Step();
  // A single frame is enough: the refusal is the only event queued, as the first download has made
  // no progress.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], Failed(DownloadErrorCode::StartFailed));
  EXPECT_EQ(downloader->TargetPath(), target);
  EXPECT_EQ(downloader->TempPath(), temp);
  EXPECT_TRUE(downloader->IsRunning());
  EXPECT_EQ(capture.log->CountContaining(content::settings::kDownloaderBusy), 1u);
  // Destruction cancels the transfer; the Cancelled event reaches nobody.
  engine::Object::DestroyImmediate(downloader.get());
  player.Step();
  EXPECT_EQ(events.size(), 1u);
}

// reported is fed in order to the downloader, and queued is what should come out as Progress
// events.
struct ProgressCase {
  const char* name;
  std::vector<int> reported;
  std::vector<int32_t> queued;
};

struct ProgressFilter : DownloaderTest, ::testing::WithParamInterface<ProgressCase> {};

// Feeds percentages straight into the downloader, with no server involved. The comparison is with
// the last queued value, not the last reported one: after 1 is dropped, 2 still counts as a rise
// of two from 0. In the first case 3 and 6 are dropped because they rise by one from 2 and 5. In
// the second case 100 is dropped after 99.
TEST_P(ProgressFilter, QueuesAPercentageOnlyWhenItRoseByTwo) {
  for (int p : GetParam().reported) downloader->OnProgress({p, 100, p});
  // One event is delivered per frame, so ten frames are enough to drain the six values of the
  // longest case.
  for (int i = 0; i < 10; ++i) player.Step();
  EXPECT_EQ(Percentages(), GetParam().queued);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressFilter,
                         ::testing::Values(ProgressCase{"FromZero", {1, 2, 3, 5, 6, 100}, {2, 5, 100}},
                                           ProgressCase{"NearTheEnd", {95, 97, 99, 100}, {95, 97, 99}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three events queued together need three frames. Without a callback the queue still drains at one
// event per frame, so the pending count goes from 2 to 1 to 0 and nothing is saved up for a later
// callback.
TEST_F(DownloaderTest, EventsReachTheCallbackOnePerFrameAndAreDroppedWithoutOne) {
  downloader->OnProgress({10, 100, 10});
  downloader->OnProgress({20, 100, 20});
  downloader->OnProgress({30, 100, 30});
  for (size_t frame = 1; frame <= 3; ++frame) {
    player.Step();
    EXPECT_EQ(events.size(), frame);
  }
  EXPECT_EQ(Percentages(), (std::vector<int32_t>{10, 20, 30}));

  downloader->SetCallback(nullptr);
  downloader->OnProgress({40, 100, 40});
  downloader->OnProgress({50, 100, 50});
  player.Step();
  EXPECT_EQ(downloader->PendingEvents(), 1u);
  player.Step();
  EXPECT_EQ(downloader->PendingEvents(), 0u);
  EXPECT_EQ(events.size(), 3u);
}

}  // namespace
