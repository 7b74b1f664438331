/*
 * Checks entry names and paths purely by their text, without touching the disk, so links are not
 * resolved here. A name passes the whole-name tests first and is then rebuilt segment by segment.
 */
#include "content/install/ZipEntryGuard.h"

#include <cctype>

namespace content {

namespace fs = std::filesystem;

namespace {
// A drive path ("C:x", "C:/x") is rooted on the platforms that read it.
bool IsDrive(std::string_view name) {
  // The cast matters: std::isalpha is undefined for a negative char, which a UTF-8 byte can be.
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}
}  // namespace

std::optional<SafeEntryName> CheckEntryName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return std::nullopt;
  if (name.front() == '/') return std::nullopt;
  if (IsDrive(name)) return std::nullopt;
  SafeEntryName out;
  // Read from the raw name, because the rebuilt one loses its trailing slash: "a//./b/" becomes
  // "a/b" with `folder` set.
  out.folder = name.back() == '/';
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") {
      if (!out.relative.empty()) out.relative += '/';
      out.relative += segment;
    }
    start = end + 1;
  }
  if (out.relative.empty() && !out.folder) return std::nullopt;  // "." or "./." name no file
  if (IsDrive(out.relative)) return std::nullopt;                   // "./C:x" is "C:x"
  return out;
}

// "/data/Content/../x" normalises to "/data/x" and is outside "/data/Content"; "/data" is outside
// too, as it runs out of segments first.
bool IsInsideFolder(const fs::path& folder, const fs::path& path) {
  fs::path base = folder.lexically_normal();
  fs::path full = path.lexically_normal();
  auto b = base.begin(), f = full.begin();
  for (; b != base.end(); ++b, ++f) {
    if (b->empty() && std::next(b) == base.end()) break;  // the trailing "" of "dir/"
    if (f == full.end() || *b != *f) return false;
  }
  return true;
}

}  // namespace content
