// Zip entry names through the entry guard: any bytes as a name. An accepted name must stay inside
// the target folder after normalisation, carry no "..", empty or "." segment, no backslash and no
// root, and checking its normalised form again must give the same result.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/install/ZipEntryGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  auto safe = content::CheckEntryName(name);
  if (!safe) return 0;
  const std::string& rel = safe->relative;
  if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) std::abort();
  if (!rel.empty() && (rel.front() == '/' || rel.back() == '/')) std::abort();
  if (rel.size() >= 2 && rel[1] == ':' && std::isalpha(static_cast<unsigned char>(rel[0]))) std::abort();  // a drive
  size_t start = 0;
  while (!rel.empty() && start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string_view segment(rel.data() + start, end - start);
    if (segment.empty() || segment == "." || segment == "..") std::abort();
    start = end + 1;
  }
  const std::filesystem::path base("/data/Update/Content");
  std::filesystem::path full = rel.empty() ? base : base / rel;
  if (!content::IsInsideFolder(base, full)) std::abort();
  if (!rel.empty()) {
    auto again = content::CheckEntryName(safe->folder ? rel + "/" : rel);
    if (!again || again->relative != rel || again->folder != safe->folder) std::abort();
  }
  return 0;
}
