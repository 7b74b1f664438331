#pragma once
// The host's folders, and file, directory, hashing and gzip operations. Scripts call them, with
// the device, value and scene helpers of core/utility (DeviceUtility, ValueUtility,
// SceneUtility), through the one GameUtility module.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A file could not be read.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Bytes are not in the format the operation reads (a bad gzip stream, bad UTF-16).
class DataFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A gzip stream expands past the output limit (settings::kGunzipOutputLimit by default).
class GunzipLimitError : public DataFormatError {
 public:
  using DataFormatError::DataFormatError;
};

class GameUtility {
 public:
  // Folders; computed on every call from the engine's paths.
  static std::string DataRoot();
  static std::string PersistentRoot();
  static std::string PackageRoot();
  // Null brings back the streaming-assets folder; an empty text counts as set.
  static void SetPackageRoot(std::optional<std::string> path);
  static std::string StreamingRoot();
  static std::string PlatformFolder();

  // File operations; a null path is std::nullopt.
  static bool EnsureDirectory(const std::optional<std::string>& path);
  static bool FileExists(const std::optional<std::string>& path);
  static bool DirectoryExists(const std::optional<std::string>& path);
  static bool DeleteFile(const std::optional<std::string>& path);
  static bool ClearDirectory(const std::optional<std::string>& path);
  static std::optional<std::vector<std::string>> ListSubdirectories(const std::optional<std::string>& path);
  // UTF-8 unless a byte-order mark names UTF-16 or UTF-32; throws FileReadError or DataFormatError.
  static std::string ReadText(const std::string& path);
  // ReadText's decoding of a file's bytes: the mark removed, UTF-16 and UTF-32 made UTF-8 (a lone
  // surrogate or a value past U+10FFFF becomes U+FFFD); throws DataFormatError for a length that
  // is not whole code units.
  static std::string DecodeText(std::string bytes);

  static std::string StringMd5(std::string_view text);
  // Throws FileReadError with a fixed prefix.
  static std::string FileMd5(const std::string& path);
  // Empty for no data; throws DataFormatError for a bad stream and GunzipLimitError once the
  // output passes `limit` bytes.
  static std::string GunzipText(std::string_view data);
  static std::string GunzipText(std::string_view data, std::size_t limit);
  static int32_t CheckEditorContent();

 private:
  static std::optional<std::string> packageRootOverride_;
};

}  // namespace core
