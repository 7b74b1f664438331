#include "content/download/DownloadReply.h"

#include <limits>

namespace content {

namespace {

// Decimal digits only, no sign; -1 when empty, not a number or beyond 64 bits.
int64_t ParseCount(std::string_view text) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    const int digit = c - '0';
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return -1;
    value = value * 10 + digit;
  }
  return value;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

DownloadDecision Fail(std::string reason, bool discard = false) {
  DownloadDecision d;
  d.action = DownloadAction::Fail;
  d.discardTemp = discard;
  d.reason = std::move(reason);
  return d;
}

DownloadDecision Write(DownloadAction action, int64_t entitySize) {
  DownloadDecision d;
  d.action = action;
  d.entitySize = entitySize;
  return d;
}

// A 206's range against what was asked: whole-entity size, or why it cannot be written.
DownloadDecision PartialContent(const DownloadReplyHead& head, const DownloadTempState& temp) {
  const ContentRangeValue range = ParseContentRange(head.contentRange);
  if (!range.ok || range.first < 0) return Fail("a 206 without a byte range", temp.offset > 0);
  if (range.first != temp.offset)
    return Fail("a 206 from byte " + std::to_string(range.first) + " to a request from byte " +
                    std::to_string(temp.offset),
                temp.offset > 0);
  if (range.total < 0) return Fail("a 206 that does not name the file's length");
  const int64_t length = ParseCount(Trim(head.contentLength));
  if (length >= 0 && length != range.last - range.first + 1) return Fail("a 206 whose length is not its range's");
  return Write(temp.offset > 0 ? DownloadAction::Splice : DownloadAction::Restart, range.total);
}

}  // namespace

ContentRangeValue ParseContentRange(std::string_view value) {
  std::string_view v = Trim(value);
  constexpr std::string_view kUnit = "bytes";
  if (v.substr(0, kUnit.size()) != kUnit) return {};
  v.remove_prefix(kUnit.size());
  if (v.empty() || (v.front() != ' ' && v.front() != '\t')) return {};
  v = Trim(v);
  const size_t slash = v.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view range = v.substr(0, slash), total = v.substr(slash + 1);
  ContentRangeValue r;
  if (total != "*") {
    r.total = ParseCount(total);
    if (r.total < 0) return {};
  }
  if (range == "*") {
    if (r.total < 0) return {};  // "bytes */*" says nothing
    r.ok = true;
    return r;
  }
  const size_t dash = range.find('-');
  if (dash == std::string_view::npos) return {};
  r.first = ParseCount(range.substr(0, dash));
  r.last = ParseCount(range.substr(dash + 1));
  if (r.first < 0 || r.last < r.first || (r.total >= 0 && r.last >= r.total)) return {};
  r.ok = true;
  return r;
}

DownloadDecision DecideDownloadReply(const DownloadReplyHead& head, const DownloadTempState& temp) {
  const bool resumed = temp.offset > 0;
  if (head.status == 206) {
    if (resumed && !temp.validator.empty() && !head.validator.empty() && head.validator != temp.validator)
      return Fail("the file changed on the server", true);
    return PartialContent(head, temp);
  }
  if (resumed && head.status == 416) {
    // Nothing left to send: whole when the server's length is the temporary file's.
    const ContentRangeValue range = ParseContentRange(head.contentRange);
    if (range.ok && range.first < 0 && range.total == temp.offset) return Write(DownloadAction::Finish, temp.offset);
    return Fail("a 416 for a temporary file the server's file does not continue", true);
  }
  const bool whole = resumed ? head.status == 200 : head.status >= 200 && head.status < 300;
  if (whole) return Write(DownloadAction::Restart, ParseCount(Trim(head.contentLength)));
  return Fail("HTTP status " + std::to_string(head.status) + (resumed ? " to a resumed request" : ""));
}

bool DownloadHoldsWholeEntity(const DownloadDecision& decision, int64_t fileSize) {
  switch (decision.action) {
    case DownloadAction::Finish:
      return true;
    case DownloadAction::Splice:
    case DownloadAction::Restart:
      return decision.entitySize < 0 || fileSize == decision.entitySize;
    case DownloadAction::Fail:
      break;
  }
  return false;
}

}  // namespace content
