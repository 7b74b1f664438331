// The installer's version file and its version comparison. The input's first line is the
// application's version, the rest the version file's text. Any text gives a record or none, never
// a crash; the comparison is a strict order on what it compares (no version is newer than itself,
// never both ways); and a recorded folder passes the data-root check only when it lies strictly
// inside the root by its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/install/PackageInstaller.h"
#include "content/install/ZipEntryGuard.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

// Only plain segments: not rooted, no "." or ".." or empty segment, no NUL.
bool PlainRelative(std::string_view folder) {
  if (folder.empty() || folder.front() == '/' || folder.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string_view::npos) end = folder.size();
    std::string_view segment = folder.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using content::PackageInstaller;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view application = input.substr(0, newline);
  const std::string_view text = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  Check(!PackageInstaller::IsNewerVersion(application, application));
  auto record = PackageInstaller::ParseVersionRecord(text);
  if (!record) return 0;
  const bool newer = PackageInstaller::IsNewerVersion(application, record->version);
  Check(!(newer && PackageInstaller::IsNewerVersion(record->version, application)));
  Check(!PackageInstaller::IsNewerVersion(record->version, record->version));

  if (!record->folder) return 0;
  const std::string& folder = *record->folder;
  const std::string root = "/data/root";
  const bool under = PackageInstaller::IsFolderUnderRoot(root, folder);
  if (PlainRelative(folder)) Check(under);
  if (under) {
    Check(folder.find('\0') == std::string::npos);
    const std::filesystem::path full = (std::filesystem::path(root) / folder).lexically_normal();
    Check(content::IsInsideFolder(root, full));
    Check(full.string().size() > root.size() + 1);
  }
  return 0;
}
