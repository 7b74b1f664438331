#include "engine/assets/AssetBundleWriter.h"

#include <zip.h>

#include <ctime>
#include <stdexcept>

#include "engine/assets/AssetBundle.h"

namespace engine {

namespace {
constexpr time_t kEntryTime = 946728000;  // 2000-01-01 12:00 UTC, a valid zip date in every zone
}

void WriteAssetBundle(const std::string& path, const std::vector<BundleAsset>& assets) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw std::runtime_error("cannot create bundle " + path);
  std::string index;
  auto add = [&](const std::string& entry, const std::string& bytes) {
    // libzip reads the buffer at close time; the strings outlive zip_close below.
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_int64_t at = src ? zip_file_add(zip, entry.c_str(), src, ZIP_FL_OVERWRITE) : -1;
    if (at < 0) {
      if (src) zip_source_free(src);
      zip_discard(zip);
      throw std::runtime_error("cannot add " + entry + " to bundle " + path);
    }
    // A fixed entry time: the same assets make the same bundle bytes.
    zip_file_set_mtime(zip, static_cast<zip_uint64_t>(at), kEntryTime, 0);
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
