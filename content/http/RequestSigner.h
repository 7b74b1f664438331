#pragma once
// Text functions scripts use when they build requests to the game servers: a signature (SHA-1 of
// the text followed by the signing salt, as upper-case hexadecimal) and the client tag. Stateless.
#include <string>
#include <string_view>

namespace content {

class RequestSigner {
 public:
  // 40 characters of 0-9 and A-F. The salt is the setting "signingSalt"; without it this throws
  // core::MissingSettingError.
  static std::string Sha1Hex(std::string_view text);
  // The text, "@", then the client tag (core::BuildFlags::ClientTag) in upper case.
  static std::string AppendTag(std::string_view text);
};

}  // namespace content
