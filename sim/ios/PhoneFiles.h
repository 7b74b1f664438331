#pragma once
// The phone stand-ins' file helpers: the keychain and the store keep their state in files that a
// crash must never leave half written.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Temporary file beside `path`, flushed, then renamed over it (the folder is made when missing);
// false, with `path` untouched, when any step fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace sim
