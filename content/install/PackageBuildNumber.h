#pragma once
// The content package's build number: a decimal count in <streaming folder>/content.build that the
// packer raises each time it writes a package whose bytes differ from the one it replaces. On a
// phone every new package comes with a new build of the application; the host takes this number
// as the bundle version when the data folder's Info.plist names none, so a repacked game is
// installed again on its next start.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace content {

class PackageBuildNumber {
 public:
  // The number in the streaming folder's build file; none when it is missing or not a number.
  static std::optional<uint64_t> Read(const std::filesystem::path& streaming);

  // What the packer notes before it packs: the current package's digest (none: no package yet).
  static std::optional<std::string> PackageDigest(const std::filesystem::path& streaming);

  // After packing: raises the number (from 0 when missing) when the package differs from the one
  // whose digest was taken before, writes it atomically and returns it; else returns it unchanged.
  static uint64_t Update(const std::filesystem::path& streaming, const std::optional<std::string>& digestBefore);
};

}  // namespace content
