/*
 * Builds one zip package of scripts and asset bundles: both are packed into a scratch folder,
 * which is then zipped into the streaming folder. Entries are sorted and get a fixed time and
 * fixed modes, so listing order and file dates leave no trace in the archive. The zip is written
 * under a temporary name and renamed once it is complete.
 */
#include "content/pack/ContentPackager.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "content/install/PackagePaths.h"
#include "content/pack/PackMessages.h"

namespace content {

namespace fs = std::filesystem;

namespace {
constexpr time_t kEntryTime = 946728000;  // 2000-01-01 12:00 UTC, a valid zip date in every zone
constexpr zip_uint32_t kFileMode = 0100644, kFolderMode = 040755;

// A scratch folder removed with everything in it at the end of the scope.
struct Stage {
  fs::path path;
  Stage() {
    std::string pattern = (fs::temp_directory_path() / "reelpack-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw ContentPackError("cannot create a scratch folder under " + QuotedPath(fs::temp_directory_path()));
    path = pattern;
  }
  ~Stage() {
    // The error code overload keeps a failed removal from throwing while another error unwinds the
    // stack.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || in.bad()) throw ContentPackError("cannot read " + QuotedPath(path));
  return std::move(bytes).str();
}
}  // namespace

size_t ContentPackager::WritePackage(const fs::path& root, const fs::path& zipPath) {
  std::vector<std::pair<std::string, bool>> entries;  // relative name, folder
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string rel = it->path().lexically_relative(root).generic_string();
    if (it->is_directory(ec)) entries.emplace_back(rel + "/", true);
    else if (it->is_regular_file(ec)) entries.emplace_back(rel, false);
  }
  if (ec) throw ContentPackError("cannot list " + QuotedPath(root) + ": " + ec.message());
  // A folder's name ends in a slash, so it sorts ahead of what it holds: "ui/" comes before
  // "ui/a.txt".
  std::sort(entries.begin(), entries.end());

  // Stands beside the final file, so that the rename below stays on one file system.
  fs::path temporary = zipPath;
  temporary += ".partial";
  fs::remove(temporary, ec);
  int code = 0;
  zip_t* zip = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) throw ContentPackError("cannot create " + QuotedPath(temporary));
  std::vector<std::string> data;  // libzip reads the buffers when the archive closes
  // Without the reserve, growth would move the strings, and a short string can keep its bytes
  // inside the object, so libzip would be left with a dangling pointer.
  data.reserve(entries.size());
  // Valid only while the archive is open: it discards the handle, removes the temporary file and
  // throws, so the code after a call does not run.
  auto fail = [&](const std::string& why) {
    zip_discard(zip);
    fs::remove(temporary, ec);
    throw ContentPackError(why);
  };
  for (const auto& [name, folder] : entries) {
    zip_int64_t at = -1;
    if (folder) {
      at = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      try {
        data.push_back(ReadFile(root / name));
      } catch (const ContentPackError& e) {
        fail(e.what());
      }
      zip_source_t* src = zip_source_buffer(zip, data.back().data(), data.back().size(), 0);
      at = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
      // A successful add hands the source to the archive; only after a failed one is it still ours
      // to free.
      if (at < 0 && src) zip_source_free(src);
    }
    if (at < 0) fail("cannot add " + Quoted(name) + " to " + QuotedPath(zipPath) + ": " + zip_strerror(zip));
    auto index = static_cast<zip_uint64_t>(at);
    zip_file_set_mtime(zip, index, kEntryTime, 0);
    // The Unix mode sits in the upper 16 bits of the external attributes.
    zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (folder ? kFolderMode : kFileMode) << 16);
  }
  // A failed close leaves the archive open, so fail may still discard it; after a successful one
  // the handle is gone.
  if (zip_close(zip) != 0) fail("cannot write " + QuotedPath(zipPath) + ": " + zip_strerror(zip));
  fs::rename(temporary, zipPath, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw ContentPackError("cannot write " + QuotedPath(zipPath) + ": " + ec.message());
  }
  return entries.size();
}

ContentPackResult ContentPackager::Pack(const fs::path& source, const fs::path& streaming) const {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) throw ContentPackError("source folder " + QuotedPath(source) + " does not exist");

  // Everything is packed into the scratch folder first: bad input writes nothing under streaming.
  Stage stage;
  ContentPackResult result;
  fs::path scripts = source / kScriptFolder;
  if (!fs::is_directory(scripts, ec))
    throw ContentPackError("source folder " + QuotedPath(source) + " has no script folder " + Quoted(kScriptFolder));
  try {
    result.scripts = scripts_.Pack(scripts, stage.path, kScriptFolder);
  } catch (const ScriptPackError& e) {
    throw ContentPackError(e.what());
  }
  const fs::path assets = source / kAssetFolder;
  // A missing list or a missing bundle packer is no error: the package is still made, and the note
  // tells which of the two it was.
  if (!fs::exists(assets / kBundleList, ec))
    result.note = "warning: no " + QuotedPath(assets / kBundleList) + ": no asset bundles are packed";
  else if (assetBundles_)
    result.assetBundles = assetBundles_(assets, stage.path);
  else
    result.note = QuotedPath(assets / kBundleList) + ": asset bundles are not packed by this build; the package holds scripts and schemas";
  fs::create_directories(streaming, ec);
  if (!fs::is_directory(streaming, ec)) throw ContentPackError("cannot create the output folder " + QuotedPath(streaming));
  result.package = streaming / PackagePaths::PackageFileName;
  result.entries = WritePackage(stage.path, result.package);
  return result;
}

}  // namespace content
