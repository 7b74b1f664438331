#pragma once
// Replaces a file's content so that a crash at any point leaves either the old or the new file.
#include <filesystem>
#include <functional>
#include <string_view>

namespace engine {

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// `beforeRename` runs between the flush and the rename (tests use it to stop there).
// Throws std::system_error on failure, leaving `path` untouched.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::function<void()>& beforeRename = {});

}  // namespace engine
