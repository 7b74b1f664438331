// DataRootFiles: names scripts give resolve under the data root; names that lead out of it are
// refused before anything is written, and a write replaces the file or fails with the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/files/DataRootFiles.h"
#include "engine/Player.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using core::DataRootFiles;

namespace {

class DataRootFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "shots");
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::IPhonePlayer;  // the data root is the cache folder
    config.application.dataPath = dir.str();
    config.application.temporaryCachePath = root.string();
    player = std::make_unique<engine::Player>(config);
  }
  reelhost::test::TempDir dir;
  fs::path root = dir.path / "root";
  std::unique_ptr<engine::Player> player;
};

struct NameCase {
  const char* name;  // "@" stands for the data root
  const char* resolved;  // relative to the data root; null: refused
};

class DataRootNames : public DataRootFilesTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DataRootNames, ResolveUnderTheRootOrRefuse) {
  std::string name = GetParam().name;
  if (auto at = name.find('@'); at != std::string::npos) name.replace(at, 1, root.string());
  if (GetParam().resolved) {
    EXPECT_EQ(DataRootFiles::Resolve(name), root / GetParam().resolved);
  } else {
    EXPECT_THROW(DataRootFiles::Resolve(name), core::PathOutsideDataRootError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, DataRootNames,
    ::testing::Values(NameCase{"shot.jpg", "shot.jpg"}, NameCase{"shots/a.jpg", "shots/a.jpg"},
                      NameCase{"shots/../a.jpg", "a.jpg"}, NameCase{"./shots//a.jpg", "shots/a.jpg"},
                      NameCase{"@/shots/a.jpg", "shots/a.jpg"}, NameCase{"../a.jpg", nullptr},
                      NameCase{"shots/../../a.jpg", nullptr}, NameCase{"/etc/a.jpg", nullptr},
                      NameCase{"@/../a.jpg", nullptr}, NameCase{"@", nullptr}, NameCase{".", nullptr},
                      NameCase{"", nullptr}));

TEST_F(DataRootFilesTest, ALinkThatLeadsOutOfTheRootIsRefused) {
  fs::create_directories(dir.path / "elsewhere");
  fs::create_directory_symlink(dir.path / "elsewhere", root / "out");
  EXPECT_THROW(DataRootFiles::Write("out/a.jpg", "x"), core::PathOutsideDataRootError);
  EXPECT_FALSE(fs::exists(dir.path / "elsewhere/a.jpg"));
  EXPECT_THROW(DataRootFiles::Resolve(std::string("a\0b", 3)), core::PathOutsideDataRootError);
}

TEST_F(DataRootFilesTest, WriteReplacesTheFileAndAFailureNamesThePath) {
  reelhost::test::WriteText(root / "shots/a.jpg", "old");
  EXPECT_EQ(DataRootFiles::Write("shots/a.jpg", "new"), root / "shots/a.jpg");
  EXPECT_EQ(reelhost::test::ReadText(root / "shots/a.jpg"), "new");
  try {
    DataRootFiles::Write("missing/a.jpg", "x");
    FAIL() << "no error";
  } catch (const core::FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find((root / "missing/a.jpg").string()), std::string::npos) << e.what();
  }
  try {
    DataRootFiles::Resolve("../a.jpg");
    FAIL() << "no error";
  } catch (const core::PathOutsideDataRootError& e) {
    EXPECT_NE(std::string(e.what()).find("'../a.jpg' is outside the data root"), std::string::npos) << e.what();
  }
}

}  // namespace
