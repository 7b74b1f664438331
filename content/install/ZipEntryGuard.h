#pragma once
// Decides whether a zip entry name may be written under a target folder. Archives come from the
// application package or from downloads, so an entry name is outside input: a name that climbs
// out (a ".." segment), is rooted ("/abs", "C:x"), or uses backslashes (which another platform
// reads as separators) is refused before anything is written. Accepted names come back
// normalised ('/' separators, no "." or empty segments), relative to the target folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace content {

struct SafeEntryName {
  std::string relative;   // normalised; empty only for a folder entry that names the target itself
  bool folder = false;    // the name ended in '/': only the folder is made
};

// The normalised name, or none when the name is empty, holds a NUL or a backslash, is absolute
// or names a drive, or has a ".." segment.
std::optional<SafeEntryName> CheckEntryName(std::string_view name);

// True when `path` lies inside `folder` (or is the folder), compared segment by segment after
// lexical normalisation, so that "/data/Content2" is not inside "/data/Content".
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace content
