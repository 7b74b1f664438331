#pragma once
// Static build switches read across the host; scripts read and write the free values.
#include <cstdint>
#include <string>

namespace core {

class BuildFlags {
 public:
  // Scripts, schemas, prefabs and assets from the engine's resources; no content check.
  static bool ResourcesMode;
  static std::string ExtraText1;
  static int32_t ExtraNumber;
  static std::string ExtraText2;

  static std::string ClientTag();
  static std::string DataFolderPath();  // the engine's data path + a fixed suffix
  static bool IsEditor();               // platform value 0 (macOS editor) or 7 (Windows editor)
};

}  // namespace core
