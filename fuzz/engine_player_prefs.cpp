// The player-preferences file reader on any bytes: whatever it keeps, written back and read again,
// gives the same file (nothing is lost or changed on the second trip); never a crash or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/PlayerPrefs.h"

namespace {

struct Folder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("reelhost-fuzz-prefs-" + std::to_string(::getpid()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads `file` and writes what it kept back to it; returns the written text.
std::string LoadAndRewrite(const std::filesystem::path& file) {
  engine::PrefsStore store(file);
  store.EnsureLoaded();
  // Marks the store changed so that Save writes; a probe key in the input is dropped both times.
  const std::string probe = "\x01probe";
  store.SetInt(probe, 0);
  store.DeleteKey(probe);
  store.Save();
  return ReadAll(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folder run;
  const std::filesystem::path file = run.path / "prefs";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string first = LoadAndRewrite(file);
  const std::string second = LoadAndRewrite(file);
  if (first != second) __builtin_trap();
  return 0;
}
