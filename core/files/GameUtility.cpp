#include "core/files/GameUtility.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/json/TextPosition.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/Application.h"
#include "engine/Debug.h"

namespace core {

namespace fs = std::filesystem;
using engine::Application;
using engine::RuntimePlatform;

std::optional<std::string> GameUtility::packageRootOverride_;

namespace {
bool IsMobile() {
  auto p = Application::platform();
  return p == RuntimePlatform::IPhonePlayer || p == RuntimePlatform::Android;
}

std::string Join(const std::string& a, std::string_view b) { return (fs::path(a) / fs::path(b)).string(); }

void LogFailure(const std::exception& e) {
  engine::Debug::LogError(std::string(settings::kFileErrorPrefix) + e.what());
}

std::string Hex(const unsigned char* digest, unsigned len) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned i = 0; i < len; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out;
}

struct Md5 {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  Md5() { EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr); }
  void Add(const void* data, size_t n) { EVP_DigestUpdate(ctx.get(), data, n); }
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    return core::Hex(digest, len);
  }
};


std::string FromUtf16(std::string_view b, bool little) {
  if (b.size() % 2) throw DataFormatError("UTF-16 text with an odd number of bytes");
  std::string out;
  auto unit = [&](size_t i) {
    auto lo = static_cast<uint8_t>(b[i]), hi = static_cast<uint8_t>(b[i + 1]);
    return static_cast<uint32_t>(little ? lo | (hi << 8) : hi | (lo << 8));
  };
  for (size_t i = 0; i < b.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
      uint32_t v = unit(i + 2);
      if (v >= 0xDC00 && v < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
  }
  return out;
}

std::string FromUtf32(std::string_view b, bool little) {
  if (b.size() % 4) throw DataFormatError("UTF-32 text whose length is not a multiple of 4");
  std::string out;
  for (size_t i = 0; i < b.size(); i += 4) {
    uint32_t cp = 0;
    for (int k = 0; k < 4; ++k) cp |= static_cast<uint32_t>(static_cast<uint8_t>(b[i + (little ? k : 3 - k)])) << (8 * k);
    AppendUtf8(out, cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) ? 0xFFFD : cp);
  }
  return out;
}
}  // namespace

std::string GameUtility::DataRoot() {
  if (IsMobile()) return Application::temporaryCachePath();
  if (Application::platform() != RuntimePlatform::OSXEditor) return Application::dataPath();
  return Application::persistentDataPath();
}

std::string GameUtility::PersistentRoot() { return Join(DataRoot(), settings::kPersistentFolder); }

std::string GameUtility::PackageRoot() {
  return packageRootOverride_ ? *packageRootOverride_ : Application::streamingAssetsPath();
}

void GameUtility::SetPackageRoot(std::optional<std::string> path) { packageRootOverride_ = std::move(path); }

std::string GameUtility::StreamingRoot() {
  switch (Application::platform()) {
    case RuntimePlatform::IPhonePlayer: return Application::dataPath() + std::string(settings::kIphoneStreamingSuffix);
    case RuntimePlatform::Android:
      return std::string(settings::kAndroidStreamingPrefix) + Application::dataPath() +
             std::string(settings::kAndroidStreamingSuffix);
    default: return Application::dataPath() + std::string(settings::kOtherStreamingSuffix);
  }
}

std::string GameUtility::PlatformFolder() {
  if (IsMobile()) return std::string(settings::kLocalFileUrlPrefix) + DataRoot();
  if (Application::isEditor()) {
    std::string cwd = fs::current_path().string();
    for (char& c : cwd)
      if (c == '\\') c = '/';
    return std::string(settings::kPlayerFileUrlPrefix) + cwd + "/" + std::string(settings::kEditorPlatformSuffix);
  }
  return std::string(settings::kPlayerFileUrlPrefix) + Application::streamingAssetsPath() + "/";
}

bool GameUtility::EnsureDirectory(const std::optional<std::string>& path) {
  if (!path) return false;
  try {
    if (fs::is_directory(*path)) return true;
    fs::create_directories(*path);
    return true;
  } catch (const std::exception& e) {
    LogFailure(e);
    return false;
  }
}

bool GameUtility::FileExists(const std::optional<std::string>& path) {
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

bool GameUtility::DirectoryExists(const std::optional<std::string>& path) {
  std::error_code ec;
  return path && fs::is_directory(*path, ec);
}

bool GameUtility::DeleteFile(const std::optional<std::string>& path) {
  if (!FileExists(path)) return true;
  try {
    fs::remove(*path);
    return true;
  } catch (const std::exception& e) {
    LogFailure(e);
    return false;
  }
}

bool GameUtility::ClearDirectory(const std::optional<std::string>& path) {
  if (!DirectoryExists(path)) return true;
  try {
    fs::remove_all(*path);
    fs::create_directories(*path);
    return true;
  } catch (const std::exception& e) {
    LogFailure(e);
    return false;
  }
}

std::optional<std::vector<std::string>> GameUtility::ListSubdirectories(const std::optional<std::string>& path) {
  if (!DirectoryExists(path)) return std::nullopt;
  try {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(*path))
      if (entry.is_directory()) out.push_back(Join(*path, entry.path().filename().string()));
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string GameUtility::ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileReadError("Could not find file \"" + path + "\"");
  std::string b((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw FileReadError("Could not read file \"" + path + "\"");
  return DecodeText(std::move(b));
}

std::string GameUtility::DecodeText(std::string b) {
  using namespace std::string_view_literals;  // the marks hold zero bytes
  auto starts = [&](std::string_view bom) { return b.size() >= bom.size() && b.compare(0, bom.size(), bom) == 0; };
  if (starts("\xFF\xFE\x00\x00"sv)) return FromUtf32(std::string_view(b).substr(4), true);
  if (starts("\x00\x00\xFE\xFF"sv)) return FromUtf32(std::string_view(b).substr(4), false);
  if (starts("\xEF\xBB\xBF")) return b.substr(3);
  if (starts("\xFF\xFE")) return FromUtf16(std::string_view(b).substr(2), true);
  if (starts("\xFE\xFF")) return FromUtf16(std::string_view(b).substr(2), false);
  return b;
}

std::string GameUtility::StringMd5(std::string_view text) {
  Md5 md5;
  md5.Add(text.data(), text.size());
  return md5.Hex();
}

std::string GameUtility::FileMd5(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileReadError(std::string(settings::kFileMd5ErrorPrefix) + "Could not find file \"" + path + "\"");
  Md5 md5;
  std::array<char, 4096> block;
  while (in.read(block.data(), block.size()) || in.gcount() > 0) md5.Add(block.data(), static_cast<size_t>(in.gcount()));
  if (in.bad()) throw FileReadError(std::string(settings::kFileMd5ErrorPrefix) + "read error in \"" + path + "\"");
  return md5.Hex();
}

std::string GameUtility::GunzipText(std::string_view data) { return GunzipText(data, settings::kGunzipOutputLimit); }

std::string GameUtility::GunzipText(std::string_view data, std::size_t limit) {
  if (data.empty()) return {};
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw DataFormatError("cannot start the gzip reader");
  std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&zs, &inflateEnd);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::string out;
  std::array<char, 2048> chunk;
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_out = static_cast<uInt>(chunk.size());
    int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = chunk.size() - zs.avail_out;
    if (produced > limit - out.size())
      throw GunzipLimitError(std::string(settings::kGunzipLimitMessage) + std::to_string(limit) + " bytes");
    out.append(chunk.data(), produced);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) throw DataFormatError(std::string("invalid gzip data: ") + (zs.msg ? zs.msg : "truncated stream"));
    if (zs.avail_in == 0 && zs.avail_out != 0) throw DataFormatError("invalid gzip data: truncated stream");
  }
  return out;
}

int32_t GameUtility::CheckEditorContent() {
  if (!BuildFlags::IsEditor()) return 0;
  auto hasFiles = [](const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      if (e.is_regular_file(ec)) return true;
    return false;
  };
  fs::path f = Application::dataPath() + std::string(settings::kOtherStreamingSuffix);
  std::error_code ec;
  if (!hasFiles(f) || !fs::is_regular_file(f / settings::kEditorContentMarker, ec)) return -1;
  fs::path g = BuildFlags::DataFolderPath() + std::string(settings::kEditorGameDataSuffix);
  if (!hasFiles(g)) return -2;
  return 0;
}

}  // namespace core
