/*
 * Converts between message fields and the bytes or JSON text that travel over HTTP.
 * EncodeMessageBody and ReadMessageReply both build on the big-endian pair, so the byte order is
 * decided in one place; the functions share no state.
 */
#include "content/http/HttpMessageWire.h"

#include "content/settings/ContentSettings.h"
#include "core/json/JsonCodec.h"

namespace content {

std::string IntToBigEndian(int32_t value) {
  // Shifting the unsigned copy gives the two's complement bytes for negative ids too: 258 becomes
  // 00 00 01 02, and -2 becomes FF FF FF FE.
  const auto u = static_cast<uint32_t>(value);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

int32_t BigEndianToInt(std::span<const uint8_t> b) {
  if (b.size() < 4) throw ByteCountError("BigEndianToInt needs 4 bytes, got " + std::to_string(b.size()));
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]});
}

std::string EncodeMessageBody(int32_t id, std::string_view payload) {
  std::string body;
  body.reserve(4 + payload.size());
  body += IntToBigEndian(id);
  body.append(payload);
  return body;
}

std::optional<MessageReplyFields> ReadMessageReply(std::string_view body) {
  // Exactly 8 bytes is a valid reply with an empty payload; the check also keeps BigEndianToInt
  // from throwing below.
  if (body.size() < 8) return std::nullopt;
  MessageReplyFields r;
  r.Code = BigEndianToInt(body.substr(0, 4));
  r.Id = BigEndianToInt(body.substr(4, 4));
  r.Payload.assign(body.substr(8));
  return r;
}

std::string IdentityHeaderValue(int64_t userId, std::string_view token, int32_t seq) {
  core::JsonMap identity;
  identity.Set(std::string(settings::kIdentityUserKey), userId);
  identity.Set(std::string(settings::kIdentityTokenKey), std::string(token));
  identity.Set(std::string(settings::kIdentitySeqKey), seq);
  return core::JsonCodec::ToJson(identity);
}

}  // namespace content
