#pragma once
// Compares a rendered picture with a PNG checked in under tests/engine/golden/, pixel by pixel,
// each channel within `tolerance`. Goldens are written only when REELHOST_UPDATE_GOLDENS=1 is
// set (then the test passes and says so); a missing golden fails. On a mismatch the picture is
// left in the temporary folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/Texture2D.h"

namespace reelhost::test {

inline std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(REELHOST_SOURCE_DIR) / "tests/engine/golden" / (name + ".png");
}

inline void ExpectMatchesGolden(const engine::Texture2D& picture, const std::string& name, int tolerance = 0) {
  const auto path = GoldenPath(name);
  const std::string png = picture.EncodeToPNG();
  const char* update = std::getenv("REELHOST_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << png;
    std::cout << "[ golden   ] wrote " << path << "\n";
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden " << path << "; make it with REELHOST_UPDATE_GOLDENS=1 and look at it";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::Texture2D golden(1, 1);
  ASSERT_TRUE(golden.LoadImage(bytes)) << path;
  const auto actual = std::filesystem::temp_directory_path() / ("reelhost-" + name + "-actual.png");
  ASSERT_EQ(golden.width(), picture.width()) << name;
  ASSERT_EQ(golden.height(), picture.height()) << name;
  int bad = 0, worst = 0;
  for (size_t i = 0; i < golden.pixels().size(); ++i) {
    const auto g = golden.pixels()[i], p = picture.pixels()[i];
    const int d = std::max({std::abs(g.r - p.r), std::abs(g.g - p.g), std::abs(g.b - p.b), std::abs(g.a - p.a)});
    worst = std::max(worst, d);
    if (d > tolerance) ++bad;
  }
  if (bad > 0) std::ofstream(actual, std::ios::binary) << png;
  EXPECT_EQ(bad, 0) << name << ": " << bad << " pixels differ by more than " << tolerance << " (worst " << worst
                    << "); the picture is at " << actual;
}

}  // namespace reelhost::test
