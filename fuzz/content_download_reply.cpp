// The downloads' reply decision over arbitrary response heads and temporary files. The input is
// six lines: status, Content-Range, Content-Length, the response's validator, the temporary
// file's length and its kept validator. A decision must agree with what it read: a splice only
// continues the temporary file at its length, a finish only for a 416 naming that length, a
// known whole size never below what is already there, and a failure never holds a whole file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/download/DownloadReply.h"

namespace {

std::vector<std::string> Lines(std::string_view data) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < 6) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    lines.emplace_back(start <= data.size() ? data.substr(start, end - start) : std::string_view());
    start = end + 1;
  }
  return lines;
}

int64_t Number(const std::string& text, int64_t fallback) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() ? fallback : v;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size));
  const content::DownloadReplyHead head{static_cast<long>(Number(lines[0], 0)), lines[1], lines[2], lines[3]};
  int64_t offset = Number(lines[4], 0);
  if (offset < 0) offset = 0;
  const content::DownloadTempState temp{offset, lines[5]};

  const auto range = content::ParseContentRange(head.contentRange);
  if (range.ok) {
    if (range.first < 0) {
      Check(range.last == -1 && range.total >= 0);
    } else {
      Check(range.first <= range.last && (range.total < 0 || range.last < range.total));
      const std::string again = "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                                (range.total < 0 ? std::string("*") : std::to_string(range.total));
      Check(content::ParseContentRange(again) == range);
    }
  }

  const auto d = content::DecideDownloadReply(head, temp);
  using content::DownloadAction;
  switch (d.action) {
    case DownloadAction::Splice:
      Check(head.status == 206 && offset > 0 && range.ok && range.first == offset && d.entitySize == range.total);
      Check(d.entitySize > offset);
      break;
    case DownloadAction::Restart:
      Check(d.entitySize >= -1);
      if (head.status == 206) Check(range.ok && range.first == 0 && d.entitySize == range.total);
      if (offset > 0) Check(head.status == 200 || head.status == 206);
      break;
    case DownloadAction::Finish:
      Check(head.status == 416 && offset > 0 && d.entitySize == offset);
      Check(content::DownloadHoldsWholeEntity(d, offset));
      break;
    case DownloadAction::Fail:
      Check(!d.reason.empty());
      Check(!content::DownloadHoldsWholeEntity(d, offset) && !content::DownloadHoldsWholeEntity(d, d.entitySize));
      break;
  }
  if (d.action == DownloadAction::Splice || d.action == DownloadAction::Restart) {
    Check(d.reason.empty() && !d.discardTemp);
    if (d.entitySize >= 0) {
      Check(content::DownloadHoldsWholeEntity(d, d.entitySize));
      Check(!content::DownloadHoldsWholeEntity(d, d.entitySize + 1));
    }
  }
  return 0;
}
