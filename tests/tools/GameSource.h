#pragma once
// The game folder the packer tests pack: three scripts and one schema under Lua/, and a file of
// each kind the packers leave alone (a text beside the scripts, a picture folder's note).
#include <filesystem>
#include <string>

#include "tests/support/FileText.h"

namespace reelhost::test {

inline constexpr const char* kGameMainScript = "function Main() end";
inline constexpr const char* kGameStartScript = "return { Run = function() end }";
inline constexpr const char* kGameShopScript = "return 'shop view'";
inline constexpr const char* kGameSchema = "syntax = \"proto3\";\npackage t;\nmessage Spin { int32 id = 1; }\n";

// Writes the folder as root/game and returns it.
inline std::filesystem::path WriteGameSource(const std::filesystem::path& root) {
  const std::filesystem::path game = root / "game";
  WriteText(game / "Lua/Start.lua", kGameStartScript);
  WriteText(game / "Lua/Main.lua", kGameMainScript);
  WriteText(game / "Lua/UI/Shop/ShopView.lua", kGameShopScript);
  WriteText(game / "Lua/Proto/msg/spin.proto", kGameSchema);
  WriteText(game / "Lua/notes.txt", "not a script");
  WriteText(game / "Art/readme.txt", "not content");
  return game;
}

}  // namespace reelhost::test
