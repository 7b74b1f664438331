#include "core/files/DataRootFiles.h"

#include <string>
#include <system_error>

#include "core/files/GameUtility.h"
#include "core/settings/CoreSettings.h"
#include "engine/AtomicFile.h"

namespace core {

namespace fs = std::filesystem;

namespace {
[[noreturn]] void Refuse(std::string_view name, const fs::path& root) {
  throw PathOutsideDataRootError("'" + std::string(name) + "'" + std::string(settings::kOutsideDataRoot) + "'" +
                                 root.string() + "'" + std::string(settings::kOutsideDataRootHint));
}

// Inside `root` and not the root itself; both already in canonical form.
bool StrictlyInside(const fs::path& p, const fs::path& root) {
  const fs::path rel = p.lexically_relative(root);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}
}  // namespace

fs::path DataRootFiles::Resolve(std::string_view name) {
  const fs::path root = fs::weakly_canonical(fs::absolute(GameUtility::DataRoot()));
  if (name.empty() || name.find('\0') != std::string_view::npos) Refuse(name, root);
  fs::path p(name);
  if (p.is_relative()) p = root / p;
  p = p.lexically_normal();
  // Through the links of the parts that exist, so neither a ".." nor a link climbs out.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec || !StrictlyInside(real, root)) Refuse(name, root);
  return p;
}

fs::path DataRootFiles::Write(std::string_view name, std::string_view bytes) {
  const fs::path path = Resolve(name);
  try {
    engine::WriteFileAtomically(path, bytes);
  } catch (const std::system_error& e) {
    throw FileWriteError(std::string(settings::kCannotWriteFile) + "'" + path.string() + "': " + e.what());
  }
  return path;
}

}  // namespace core
