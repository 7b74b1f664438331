#include <gtest/gtest.h>

#include "content/install/ZipEntryGuard.h"

namespace content {
namespace {

struct GuardCase {
  const char* what;
  std::string name;
  bool accepted;
  std::string relative;
  bool folder;
};

class EntryNames : public ::testing::TestWithParam<GuardCase> {};

TEST_P(EntryNames, AreAcceptedOnlyWhenTheyStayInsideTheTarget) {
  const auto& c = GetParam();
  auto safe = CheckEntryName(c.name);
  ASSERT_EQ(safe.has_value(), c.accepted);
  if (!safe) return;
  EXPECT_EQ(safe->relative, c.relative);
  EXPECT_EQ(safe->folder, c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, EntryNames,
    ::testing::Values(GuardCase{"plain file", "a/b.txt", true, "a/b.txt", false},
                      GuardCase{"folder", "lua/", true, "lua", true},
                      GuardCase{"dot and empty segments", "./a//b/./c", true, "a/b/c", false},
                      GuardCase{"dot folder", "./", true, "", true},
                      GuardCase{"name with dots inside", "a/..b/c..", true, "a/..b/c..", false},
                      GuardCase{"utf-8 name", "lua/\xd8\xb9\xd8\xb1\xd8\xa8.txt", true, "lua/\xd8\xb9\xd8\xb1\xd8\xa8.txt", false},
                      GuardCase{"empty", "", false, "", false},
                      GuardCase{"climbs out", "../x", false, "", false},
                      GuardCase{"climbs out through a folder", "a/../../x", false, "", false},
                      GuardCase{"dot dot that stays inside", "a/../b", false, "", false},
                      GuardCase{"only dot dot", "..", false, "", false},
                      GuardCase{"absolute", "/abs", false, "", false},
                      GuardCase{"drive", "C:x", false, "", false},
                      GuardCase{"drive with slash", "c:/x", false, "", false},
                      GuardCase{"drive after a dot segment", "./C:.a/", false, "", false},
                      GuardCase{"backslashes", "a\\..\\x", false, "", false},
                      GuardCase{"a backslash alone", "a\\b", false, "", false},
                      GuardCase{"sibling folder", "../Content2/x", false, "", false},
                      GuardCase{"only a dot", ".", false, "", false},
                      GuardCase{"NUL byte", std::string("a\0b", 3), false, "", false}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(InsideFolder, ComparesWholeSegmentsNotTextPrefixes) {
  EXPECT_TRUE(IsInsideFolder("/data/Content", "/data/Content/a/b"));
  EXPECT_TRUE(IsInsideFolder("/data/Content/", "/data/Content/a"));
  EXPECT_TRUE(IsInsideFolder("/data/Content", "/data/Content"));
  EXPECT_FALSE(IsInsideFolder("/data/Content", "/data/Content2/a"));
  EXPECT_FALSE(IsInsideFolder("/data/Content", "/data/Content/../x"));
  EXPECT_FALSE(IsInsideFolder("/data/Content", "/data"));
}

}  // namespace
}  // namespace content
