// The HTTP message client's reply reader over arbitrary reply bodies: it must never read past
// the body, must refuse a body shorter than 8 bytes, and what it reads must write back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/http/HttpMessageWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto reply = content::ReadMessageReply(body);
  if (size < 8) {
    if (reply) std::abort();
    try {
      content::BigEndianToInt(body);
      if (size < 4) std::abort();
    } catch (const content::ByteCountError&) {
      if (size >= 4) std::abort();
    }
    return 0;
  }
  if (!reply || reply->Payload.size() != size - 8) std::abort();
  const std::string again = content::IntToBigEndian(reply->Code) + content::EncodeMessageBody(reply->Id, reply->Payload);
  if (again != body) std::abort();
  return 0;
}
