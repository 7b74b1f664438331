/*
 * Sets up curl and compares text in ASCII only, independent of the locale.
 */
#include "engine/web/WebCommon.h"

#include <curl/curl.h>

#include <mutex>

namespace engine {

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string LowerAscii(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsHttpUrl(std::string_view url) {
  const std::string lower = LowerAscii(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace engine
