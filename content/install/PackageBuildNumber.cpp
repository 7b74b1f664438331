/*
 * Keeps the counter that tells one packed content package from the next. The packer must call
 * PackageDigest before it overwrites the package and pass the result to Update afterwards; Update
 * compares it with the new file's digest and rewrites the number file through Read's format.
 */
#include "content/install/PackageBuildNumber.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "content/install/PackagePaths.h"
#include "core/files/GameUtility.h"
#include "engine/AtomicFile.h"

namespace content {

namespace fs = std::filesystem;

namespace {
fs::path BuildFile(const fs::path& streaming) { return streaming / PackagePaths::BuildNumberFileName; }
fs::path PackageFile(const fs::path& streaming) { return streaming / PackagePaths::PackageFileName; }
}  // namespace

std::optional<uint64_t> PackageBuildNumber::Read(const fs::path& streaming) {
  std::ifstream in(BuildFile(streaming), std::ios::binary);
  if (!in) return std::nullopt;
  // Trailing line ends and spaces are dropped because Update itself ends the number with a
  // newline.
  std::string text(std::istreambuf_iterator<char>(in), {});
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  uint64_t n = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be the number: "41" reads as 41, while "41x", "-3", an empty file and a
  // value beyond 64 bits all give none.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<std::string> PackageBuildNumber::PackageDigest(const fs::path& streaming) {
  std::error_code ec;
  if (!fs::is_regular_file(PackageFile(streaming), ec)) return std::nullopt;
  return core::GameUtility::FileMd5(PackageFile(streaming).string());
}

uint64_t PackageBuildNumber::Update(const fs::path& streaming, const std::optional<std::string>& digestBefore) {
  const uint64_t current = Read(streaming).value_or(0);
  // The number stays only when a package existed before, a positive number is on file and the
  // bytes are equal. A missing or unreadable number therefore becomes 1 even for an identical
  // package, and 41 with changed bytes becomes 42.
  if (digestBefore && current > 0 && PackageDigest(streaming) == digestBefore) return current;
  engine::WriteFileAtomically(BuildFile(streaming), std::to_string(current + 1) + "\n");
  return current + 1;
}

}  // namespace content
