// GameUtility.GunzipText on any bytes, with a small output limit so each run stays fast (the
// 64 MiB limit of scripts' calls is the same code with a larger number): the text, or
// DataFormatError (GunzipLimitError past the limit), never a crash, hang or leak. The limit is
// exact: a text of n bytes comes out whole with a limit of n and is refused with n - 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/files/GameUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kLimit = 1 << 20;
  const std::string_view gz(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = core::GameUtility::GunzipText(gz, kLimit);
  } catch (const core::DataFormatError&) {  // GunzipLimitError among them
    return 0;
  }
  if (text.size() > kLimit) std::abort();
  if (core::GameUtility::GunzipText(gz, text.size()) != text) std::abort();
  if (!text.empty()) {
    try {
      core::GameUtility::GunzipText(gz, text.size() - 1);
      std::abort();
    } catch (const core::GunzipLimitError&) {
    }
  }
  return 0;
}
