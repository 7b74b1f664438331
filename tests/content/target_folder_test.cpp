/*
 * Exercises writing files and folders below a target folder, refusing paths that lead out of it,
 * and flushing the result. Files go through a shared helper that creates, writes, reports and
 * closes them in that order. A watcher passed to the target records the flushed paths, so the
 * second test can compare their exact sequence.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "content/install/TargetFolder.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using reelhost::test::ReadText;
using reelhost::test::WriteText;

void WriteAll(TargetFolder& target, const std::string& relative, const std::string& bytes) {
  int fd = target.CreateFile(relative);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // The file is reported as written while its descriptor is still open, since the call takes that
  // descriptor.
  target.Written(fd, relative);
  ::close(fd);
}

TEST(TargetFolder, WritesBelowTheFolderAndRefusesWhatWouldLeadOut) {
  reelhost::test::TempDir dir;
  TargetFolder target(dir / "t/");
  WriteAll(target, "a/b/c.txt", "c");
  WriteAll(target, "a/b/c.txt", "again");  // replaced
  target.MakeFolder("x/y");
  EXPECT_EQ(ReadText(dir / "t/a/b/c.txt"), "again");
  EXPECT_TRUE(fs::is_directory(dir / "t/x/y"));
  EXPECT_EQ(target.path(), dir / "t");
  // The link points from inside the target to its parent, so up/escape.txt contains no dot-dot and
  // would still land outside. Checking the text of the path would not catch it.
  fs::create_directory_symlink(dir.path, dir / "t/up");
  for (const char* bad : {"../escape.txt", "a/../../escape.txt", "up/escape.txt"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(target.CreateFile(bad), ZipWriteError);
    EXPECT_THROW(target.MakeFolder(std::string(bad) + "/deeper"), ZipWriteError);
  }
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
  EXPECT_FALSE(fs::exists(dir / "escape.txt/deeper"));
}

TEST(TargetFolder, APlainTargetFlushesNothingAndADurableOneWhatItWrote) {
  reelhost::test::TempDir dir;
  std::vector<std::string> flushed;
  // Paths are recorded relative to the temporary folder, so "." in the expected list is the folder
  // that holds the target d.
  auto watch = [&](const fs::path& p) { flushed.push_back(p.lexically_relative(dir.path).generic_string()); };
  {
    TargetFolder plain(dir / "p", TargetFolder::Durability::Plain, watch);
    WriteAll(plain, "f.txt", "f");
    plain.Flush();
    EXPECT_TRUE(flushed.empty());
  }
  WriteText(dir / "d/old/kept.txt", "kept");
  TargetFolder durable(dir / "d", TargetFolder::Durability::Flushed, watch);
  WriteAll(durable, "new/f.txt", "f");
  WriteAll(durable, "old/kept.txt", "rewritten");  // an existing name: its folder gains no entry
  EXPECT_TRUE(flushed.empty()) << "nothing before Flush";
  durable.Flush();
  // Files come first, then folders. The folder d gained the entry new, and d/new gained f.txt. The
  // folder d/old is absent because rewriting kept.txt added no entry to it.
  EXPECT_EQ(flushed, (std::vector<std::string>{"d/new/f.txt", "d/old/kept.txt", "d", "d/new", "."}));
}

}  // namespace
}  // namespace content
