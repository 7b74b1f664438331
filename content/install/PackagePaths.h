#pragma once
// The installer's fixed names: the content package among the streaming assets, the folders it
// installs into under the data root, and the version file that records an installation.
// Tie: data root + DefaultContentFolder is UpdateDir + ContentSubfolderName.
#include <string_view>

namespace content {

struct PackagePaths {
  static constexpr std::string_view PackageFileName = "content.zip";
  // Beside the package: the build number the packer raises whenever the package's bytes change.
  static constexpr std::string_view BuildNumberFileName = "content.build";
  static constexpr std::string_view UpdateFolderName = "Update";
  static constexpr std::string_view OldFolderName = "UpdateOld";
  static constexpr std::string_view ContentSubfolderName = "Content";
  static constexpr std::string_view DefaultContentFolder = "Update/Content";
  static constexpr std::string_view VersionFileName = "version.json";
  static constexpr std::string_view FallbackVersionFileName = "version.fallback.json";
  static constexpr std::string_view FolderKey = "folder";
  static constexpr std::string_view VersionKey = "version";
  static constexpr char Separator = '/';
};

}  // namespace content
