/*
 * Builds the two text pieces scripts add to server requests: a salted SHA-1 signature and a text
 * with the client tag. Each call reads its setting or tag afresh, so nothing is kept between
 * calls.
 */
#include "content/http/RequestSigner.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "content/settings/ContentSettings.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/HostSettings.h"

namespace content {

std::string RequestSigner::Sha1Hex(std::string_view text) {
  const std::string salt = core::HostSettings::Instance().Require(settings::kSigningSaltSetting);
  // The unique_ptr frees the context on the throwing path as well.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Text then salt, nothing between: the same bytes as digesting the joined text.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
      EVP_DigestUpdate(ctx.get(), salt.data(), salt.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
    throw std::runtime_error("SHA-1 digest failed");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(length * 2, '0');
  // Each byte gives two digits, high half first: 0x3C becomes '3' (0x3C >> 4) and 'C' (0x3C &
  // 0xF). SHA-1's 20 bytes thus fill 40 characters.
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return out;
}

std::string RequestSigner::AppendTag(std::string_view text) {
  const std::string tag = core::BuildFlags::ClientTag();
  std::string out;
  // Upper-casing keeps the tag's length, so this is the exact final size.
  out.reserve(text.size() + settings::kClientTagSeparator.size() + tag.size());
  out.append(text).append(settings::kClientTagSeparator);
  // ASCII upper case only: the result never depends on the locale.
  for (char c : tag) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

}  // namespace content
