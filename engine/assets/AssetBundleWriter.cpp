#include "engine/assets/AssetBundleWriter.h"

#include <zip.h>

#include <stdexcept>

#include "engine/assets/AssetBundle.h"

namespace engine {

void WriteAssetBundle(const std::string& path, const std::vector<BundleAsset>& assets) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw std::runtime_error("cannot create bundle " + path);
  std::string index;
  auto add = [&](const std::string& entry, const std::string& bytes) {
    // libzip reads the buffer at close time; the strings outlive zip_close below.
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!src || zip_file_add(zip, entry.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
      if (src) zip_source_free(src);
      zip_discard(zip);
      throw std::runtime_error("cannot add " + entry + " to bundle " + path);
    }
  };
  for (size_t i = 0; i < assets.size(); ++i) {
    const auto& a = assets[i];
    if (a.name.find_first_of("\t\n") != std::string::npos) {
      zip_discard(zip);
      throw std::invalid_argument("asset name with a tab or line break: " + a.name);
    }
    std::string entry = "assets/" + std::to_string(i);
    index += a.name + "\t" + a.type + "\t" + entry + "\n";
    add(entry, a.bytes);
  }
  add(std::string(AssetBundle::kIndexEntry), index);
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write bundle " + path);
  }
}

}  // namespace engine
