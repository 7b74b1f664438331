#pragma once
// A table of fixed texts, each constant beside the text it must read as, for the tests that pin a
// subsystem's texts once.
#include <gtest/gtest.h>

#include <span>
#include <string_view>

namespace reelhost::test {

struct PinnedText {
  const char* name;
  std::string_view constant;
  std::string_view text;
};

inline void ExpectPinned(std::span<const PinnedText> texts) {
  for (const PinnedText& p : texts) EXPECT_EQ(p.constant, p.text) << p.name;
}

}  // namespace reelhost::test
