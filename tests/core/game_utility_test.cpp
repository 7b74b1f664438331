/*
 * Covers GameUtility's root paths per platform, its file and directory helpers, text decoding, MD5
 * hashes, gunzip and the editor content check. The path tests build an engine::Player from a
 * made-up configuration and then call static functions that are not handed the player, so the one
 * in scope decides what they answer. The file tests work inside a TempDir, and the gunzip tests
 * compress their own input with zlib so that the expected text is known exactly.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "core/files/GameUtility.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/Player.h"
#include "tests/support/TempDir.h"

using core::GameUtility;
using engine::RuntimePlatform;
namespace fs = std::filesystem;

namespace {
// Gives each root a different value, so that an expected string shows which of them a result was
// built from.
engine::PlayerConfig Paths(RuntimePlatform platform) {
  engine::PlayerConfig c;
  c.application.platform = platform;
  c.application.dataPath = "/app/Data";
  c.application.streamingAssetsPath = "/app/Data/Raw";
  c.application.temporaryCachePath = "/cache";
  c.application.persistentDataPath = "/docs";
  return c;
}

using reelhost::test::TempDir;

std::string Gzip(const std::string& text) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer takes the worst case up front, because the single deflate call with Z_FINISH has to
  // complete the stream without more room.
  std::string out(deflateBound(&zs, text.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}
}  // namespace

TEST(GameUtilityPaths, PerPlatform) {
  struct Case {
    RuntimePlatform platform;
    std::string dataRoot, streamingRoot, platformFolderStart;
    bool editor;
  };
  const Case cases[] = {
      {RuntimePlatform::IPhonePlayer, "/cache", "/app/Data/Raw", "file:///cache", false},
      {RuntimePlatform::Android, "/cache", "jar:file:///app/Data!/assets", "file:///cache", false},
      {RuntimePlatform::OSXEditor, "/docs", "/app/Data/StreamingAssets", "file:///", true},
      {RuntimePlatform::WindowsEditor, "/app/Data", "/app/Data/StreamingAssets", "file:///", true},
      {RuntimePlatform::LinuxPlayer, "/app/Data", "/app/Data/StreamingAssets", "file:////app/Data/Raw/", false},
  };
  for (const auto& c : cases) {
    // Each case gets its own player, which goes at the end of the iteration before the next
    // platform is set up.
    engine::Player player(Paths(c.platform));
    SCOPED_TRACE(static_cast<int>(c.platform));
    EXPECT_EQ(GameUtility::DataRoot(), c.dataRoot);
    // Built on the data root, not on the configured persistentDataPath: on IPhonePlayer this is
    // /cache/Persistent although that path is /docs.
    EXPECT_EQ(GameUtility::PersistentRoot(), c.dataRoot + "/Persistent");
    EXPECT_EQ(GameUtility::StreamingRoot(), c.streamingRoot);
    // rfind limited to position 0 is a prefix test; the whole path goes into the message because
    // the table fixes just its start.
    EXPECT_EQ(GameUtility::PlatformFolder().rfind(c.platformFolderStart, 0), 0u) << GameUtility::PlatformFolder();
    EXPECT_EQ(core::BuildFlags::IsEditor(), c.editor);
    EXPECT_EQ(core::BuildFlags::DataFolderPath(), "/app/Data/GameData");
  }
}

TEST(GameUtilityPaths, PackageRootOverride) {
  engine::Player player(Paths(RuntimePlatform::IPhonePlayer));
  EXPECT_EQ(GameUtility::PackageRoot(), "/app/Data/Raw");
  GameUtility::SetPackageRoot("/cache/content");
  EXPECT_EQ(GameUtility::PackageRoot(), "/cache/content");
  GameUtility::SetPackageRoot("");
  EXPECT_EQ(GameUtility::PackageRoot(), "");
  // nullopt takes the override away, so the answer is the streaming root again, as before the
  // first call.
  GameUtility::SetPackageRoot(std::nullopt);
  EXPECT_EQ(GameUtility::PackageRoot(), "/app/Data/Raw");
}

TEST(GameUtilityFiles, DirectoryAndFileOperations) {
  engine::Player player;
  TempDir dir;
  auto sub = (dir.path / "a/b").string();
  // No path is a failure here, while DeleteFile below counts it as done.
  EXPECT_FALSE(GameUtility::EnsureDirectory(std::nullopt));
  EXPECT_TRUE(GameUtility::EnsureDirectory(sub));
  EXPECT_TRUE(GameUtility::DirectoryExists(sub));
  // One file beside the subdirectory and one inside it: the listing must leave out both and name
  // a/b alone.
  std::ofstream(dir.path / "a/file.txt") << "x";
  std::ofstream(dir.path / "a/b/inner.txt") << "y";
  auto subs = GameUtility::ListSubdirectories((dir.path / "a").string());
  ASSERT_TRUE(subs);
  EXPECT_EQ(*subs, (std::vector<std::string>{(dir.path / "a" / "b").string()}));
  EXPECT_FALSE(GameUtility::ListSubdirectories((dir.path / "missing").string()));
  EXPECT_TRUE(GameUtility::DeleteFile(std::nullopt));
  // Success means that the file is not there afterwards, so a missing one counts as deleted.
  EXPECT_TRUE(GameUtility::DeleteFile((dir.path / "missing.txt").string()));
  EXPECT_TRUE(GameUtility::DeleteFile((dir.path / "a/file.txt").string()));
  EXPECT_FALSE(GameUtility::FileExists((dir.path / "a/file.txt").string()));
  // Clearing a directory that does not exist succeeds and must not create it.
  EXPECT_TRUE(GameUtility::ClearDirectory((dir.path / "nothing").string()));
  EXPECT_FALSE(fs::exists(dir.path / "nothing"));
  EXPECT_TRUE(GameUtility::ClearDirectory((dir.path / "a").string()));
  EXPECT_TRUE(fs::is_directory(dir.path / "a"));
  EXPECT_TRUE(fs::is_empty(dir.path / "a"));
}

TEST(GameUtilityFiles, ReadTextHonoursByteOrderMarks) {
  TempDir dir;
  struct Case {
    std::string bytes, text;
  };
  // The explicit lengths keep the zero bytes, at which a plain literal would end. In the UTF-16
  // row the units D83D DE00 are a surrogate pair and become the four bytes F0 9F 98 80. The last
  // row is UTF-32, whose mark begins with the same FF FE as little-endian UTF-16, so the longer
  // mark has to be tried first.
  const Case cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {"\xEF\xBB\xBFwith bom", "with bom"},
      {std::string("\xFF\xFE" "h\0\xE9\0=\xD8\x00\xDE", 10), "h\xC3\xA9\xF0\x9F\x98\x80"},
      {std::string("\xFE\xFF\0h", 4), "h"},
      {std::string("\xFF\xFE\0\0h\0\0\0", 8), "h"},
  };
  for (const auto& c : cases) {
    // The temporary stream truncates the file of the case before and closes at the end of the
    // statement, so the bytes are on disk before ReadText opens it.
    std::ofstream(dir.path / "t.txt", std::ios::binary) << c.bytes;
    EXPECT_EQ(GameUtility::ReadText((dir.path / "t.txt").string()), c.text);
  }
  EXPECT_THROW(GameUtility::ReadText((dir.path / "none.txt").string()), core::FileReadError);
}

TEST(GameUtilityHashes, Md5OfTextAndFile) {
  EXPECT_EQ(GameUtility::StringMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(GameUtility::StringMd5("http://x/loading.png"), GameUtility::StringMd5("http://x/loading.png"));
  EXPECT_EQ(GameUtility::StringMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  TempDir dir;
  std::string big(10000, 'a');
  std::ofstream(dir.path / "f", std::ios::binary) << big;
  // StringMd5 is held to known digests above, so it can serve as the expected value for the file.
  EXPECT_EQ(GameUtility::FileMd5((dir.path / "f").string()), GameUtility::StringMd5(big));
  try {
    GameUtility::FileMd5((dir.path / "missing").string());
    FAIL();
  } catch (const core::FileReadError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("GameUtility.FileMd5 failed: ", 0), 0u);
  }
}

// A small archive may expand without end: past the limit is a typed error, not all memory.
TEST(GameUtilityHashes, GunzipStopsAtItsOutputLimit) {
  const std::string text(1000, 'a');
  // The limit itself is allowed: 1000 bytes pass at 1000, while 1001 at 1000 and 1000 at 999 are
  // refused.
  EXPECT_EQ(GameUtility::GunzipText(Gzip(text), 1000), text);
  EXPECT_THROW(GameUtility::GunzipText(Gzip(text + "b"), 1000), core::GunzipLimitError);
  EXPECT_THROW(GameUtility::GunzipText(Gzip(text), 999), core::GunzipLimitError);
  // The build's limit: 64 MiB of output, from an archive of some 64 KiB.
  const std::string bomb = Gzip(std::string(core::settings::kGunzipOutputLimit + 1, '\0'));
  // Makes sure that the archive is small, so the refusal below is about the size of the output.
  ASSERT_LT(bomb.size(), 200u * 1024);
  try {
    GameUtility::GunzipText(bomb);
    ADD_FAILURE() << "no error";
  } catch (const core::GunzipLimitError& e) {
    EXPECT_NE(std::string(e.what()).find("67108864"), std::string::npos) << e.what();
  }
}

TEST(GameUtilityHashes, GunzipKeepsMultiByteTextAcrossChunks) {
  EXPECT_EQ(GameUtility::GunzipText(""), "");
  // One unit is 1 + 2 + 3 + 4 = 10 bytes, and 2048 is no multiple of 10, so the cuts move through
  // it: the first falls 8 bytes in, inside the four-byte character, and the third, at 6144, 4
  // bytes in, inside the three-byte one.
  std::string text;
  while (text.size() < 9000) text += "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB0";  // é € 🎰, shifting across 2 KB chunks
  EXPECT_EQ(GameUtility::GunzipText(Gzip(text)), text);
  EXPECT_THROW(GameUtility::GunzipText("not gzip at all"), core::DataFormatError);
  auto gz = Gzip(text);
  // Half an archive stops before the gzip trailer; that is an error, not a shortened text.
  EXPECT_THROW(GameUtility::GunzipText(gz.substr(0, gz.size() / 2)), core::DataFormatError);
}

TEST(GameUtilityFiles, EditorContentCheckIsZeroOnPlayers) {
  engine::Player player(Paths(RuntimePlatform::IPhonePlayer));
  EXPECT_EQ(GameUtility::CheckEditorContent(), 0);
  TempDir dir;
  auto cfg = Paths(RuntimePlatform::OSXEditor);
  cfg.application.dataPath = dir.path.string();
  // The first player is still alive here, and the results below follow the newer one. They also
  // show the order of the check: -1 until the streaming version file is there, then -2 until the
  // Lua entry script is.
  engine::Player editor(cfg);
  EXPECT_EQ(GameUtility::CheckEditorContent(), -1);
  fs::create_directories(dir.path / "StreamingAssets");
  std::ofstream(dir.path / "StreamingAssets/version.json") << "{}";
  EXPECT_EQ(GameUtility::CheckEditorContent(), -2);
  fs::create_directories(dir.path / "GameData/Lua");
  std::ofstream(dir.path / "GameData/Lua/Main.lua") << "";
  EXPECT_EQ(GameUtility::CheckEditorContent(), 0);
}
