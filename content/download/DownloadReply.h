#pragma once
// What a download does with the response it got, decided from the status, the headers and the
// state of the temporary file alone (no I/O), for both the resumable downloader and the worker:
// splice the body onto the temporary file, start the file again, finish at once (the file is
// already whole), or fail. A download counts as finished only when the file then holds the whole
// entity: the total of Content-Range, or the Content-Length of a 200 (a 200 without a length
// ends with its stream).
#include <cstdint>
#include <string>
#include <string_view>

namespace content {

// The response head as far as the decision reads it (header values as sent; empty when absent).
struct DownloadReplyHead {
  long status = 0;
  std::string contentRange;
  std::string contentLength;
  std::string validator;  // the response's ETag, else its Last-Modified
};

// The temporary file as the request left it.
struct DownloadTempState {
  int64_t offset = 0;     // bytes it holds, and the range asked from; 0: a plain request
  std::string validator;  // of the response it began with; may be empty
};

enum class DownloadAction { Splice, Restart, Finish, Fail };

struct DownloadDecision {
  DownloadAction action = DownloadAction::Fail;
  // Splice and Restart: the size the file must reach to hold the whole entity; -1: unknown (a
  // 200 without a length, finished by the end of its stream).
  int64_t entitySize = -1;
  // Fail: the temporary file is no true prefix of the server's file (another version, or a
  // reply that contradicts it) and the next download must begin again without it.
  bool discardTemp = false;
  std::string reason;  // Fail: why, for the log
  bool operator==(const DownloadDecision&) const = default;
};

DownloadDecision DecideDownloadReply(const DownloadReplyHead& head, const DownloadTempState& temp);

// After a transfer that ended without a transport error: whether the file, now fileSize bytes
// long, holds the whole entity the decision expected.
bool DownloadHoldsWholeEntity(const DownloadDecision& decision, int64_t fileSize);

// "bytes 100-199/200" -> {100, 199, 200}; "bytes */200" -> {-1, -1, 200}; a total of "*" is -1.
// ok is false for anything else (also a last below the first or not below the total).
struct ContentRangeValue {
  bool ok = false;
  int64_t first = -1;
  int64_t last = -1;
  int64_t total = -1;
  bool operator==(const ContentRangeValue&) const = default;
};
ContentRangeValue ParseContentRange(std::string_view value);

}  // namespace content
