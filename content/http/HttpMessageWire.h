#pragma once
// The HTTP message client's wire format: a request body is the message id as 4 big-endian bytes
// followed by the payload; a reply body is the result code and the id (4 big-endian bytes each)
// followed by the payload; the identity header is a JSON object of the user id, the token and
// the sequence number, in that order. Pure functions, safe from any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace content {

// BigEndianToInt of fewer than 4 bytes.
class ByteCountError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

struct MessageReplyFields {
  int32_t Code = 0;
  int32_t Id = 0;
  std::string Payload;
  bool operator==(const MessageReplyFields&) const = default;
};

// 4 bytes, most significant first.
std::string IntToBigEndian(int32_t value);
// The first four bytes, most significant first. Throws ByteCountError for fewer than 4.
int32_t BigEndianToInt(std::span<const uint8_t> bytes);
inline int32_t BigEndianToInt(std::string_view bytes) {
  return BigEndianToInt({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// One allocation: the id's 4 bytes, then the payload.
std::string EncodeMessageBody(int32_t id, std::string_view payload);
// Null for a body shorter than 8 bytes (it holds no message).
std::optional<MessageReplyFields> ReadMessageReply(std::string_view body);
// The identity header's value.
std::string IdentityHeaderValue(int64_t userId, std::string_view token, int32_t seq);

}  // namespace content
