#pragma once
// The application's main bundle: a resource folder of the caller's choice, and property lists as
// small text files of "Key = value" lines: a value is a quoted text (escapes: a backslash before
// a quote or a backslash), true, false or a number. Blank lines and lines starting with # are skipped.
//
//   CFBundleVersion = "1.4.2"
//   ITSAppUsesNonExemptEncryption = false
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sim {

// A number with the text it was written as ("1.10", "007"): the value is what it counts as,
// the text what a reader of the file's own characters gets.
struct PlistNumber {
  double value = 0;
  std::string text;
  bool operator==(const PlistNumber&) const = default;
};

using PlistValue = std::variant<std::string, bool, PlistNumber>;
using PlistDictionary = std::map<std::string, PlistValue, std::less<>>;

// A value as the platform's "%@" format writes it: texts as they are, booleans as 1 or 0,
// numbers in shortest form, none as "(null)".
std::string DescribePlistValue(const std::optional<PlistValue>& value);

// The dictionary of a property-list file; none when the file is missing or not well formed.
std::optional<PlistDictionary> ReadPlistFile(const std::filesystem::path& path);
std::optional<PlistDictionary> ParsePlist(std::string_view text);

class MainBundle {
 public:
  static MainBundle& Shared();

  void SetResourcePath(std::filesystem::path folder);
  // The resource folder itself (empty before one is set).
  std::filesystem::path resourcePath() const;
  // resource folder / name.type, when that file exists.
  std::optional<std::filesystem::path> PathForResource(std::string_view name, std::string_view type) const;
  // The build's number, standing in for the bundle version when Info.plist names none (the host
  // sets it from the content package's build number); none until set.
  void SetBuildNumber(std::optional<std::string> number);
  std::optional<std::string> buildNumber() const;
  // How many times a resource path was looked up (tests check when files are read).
  int lookups() const;

 private:
  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  std::optional<std::string> buildNumber_;
  mutable int lookups_ = 0;
};

}  // namespace sim
