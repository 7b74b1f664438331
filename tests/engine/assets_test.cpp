/*
 * Checks that pictures, resource files and asset bundles come back as they were stored, and that
 * broken, missing or dishonest input gives a null or false result. Most tests write their files
 * into a TempDir and read them back through the engine's own loaders. Asynchronous loads move on
 * as the test calls Player::Step, so those tests poll in loops with a frame limit. Ref handles
 * show when an asset has been unloaded, even though a local variable still points at it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Behaviour.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/web/WebRequest.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
using reelhost::test::TempDir;
using reelhost::test::ReadText;
using reelhost::test::WriteText;

// The sides differ, so swapped width and height would show. The two painted pixels sit in opposite
// corners, which exposes a flipped picture, and the alpha of 128 exposes a lost alpha channel.
std::string CheckerPng() {
  Texture2D t(3, 2);
  t.SetPixel(0, 0, {255, 0, 0, 255});
  t.SetPixel(2, 1, {0, 0, 255, 128});
  return t.EncodeToPNG();
}

// An empty component, there because a coroutine is started on a Behaviour.
class Host : public Behaviour {};
}  // namespace

TEST(Texture2D, PngRoundTripKeepsPixels) {
  auto png = CheckerPng();
  ASSERT_FALSE(png.empty());
  // Starts at another size than the picture, so the 3 x 2 found later proves that LoadImage
  // resizes the texture.
  Texture2D back(2, 2);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);
  EXPECT_EQ(back.GetPixel(0, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(back.GetPixel(2, 1), (Color32{0, 0, 255, 128}));
}

TEST(Texture2D, JpegDecodesAndBadDataLeavesTheTextureAlone) {
  Texture2D big(16, 8);
  auto jpg = big.EncodeToJPG(90);
  Texture2D t(2, 2);
  ASSERT_TRUE(t.LoadImage(jpg));
  EXPECT_EQ(t.width(), 16);
  // The 40 bytes of PNG hold the 8-byte signature and the 25-byte IHDR chunk, so the size is
  // readable but the next chunk is cut off after 7 bytes. A readable header must not be enough to
  // resize the texture.
  for (std::string bad : {std::string(), std::string("not a picture"), jpg.substr(0, jpg.size() / 3),
                          CheckerPng().substr(0, 40)}) {
    Texture2D keep(5, 5);
    EXPECT_FALSE(keep.LoadImage(bad));
    EXPECT_EQ(keep.width(), 5);
  }
  // Columns run from 0 to 15 here, so 16 is the first one outside: it throws rather than being
  // clamped or wrapped.
  EXPECT_THROW(t.GetPixel(16, 0), std::out_of_range);
}

TEST(Texture2D, APictureClaimingMoreThan4096x4096PixelsIsRefusedUndecoded) {
  Texture2D small(8, 8);
  std::string jpg = small.EncodeToJPG(90);
  // FF C0 is the baseline frame header's marker. After it come a 2-byte length and a 1-byte
  // precision, then the height at offset 5 and the width at offset 7, each 2 bytes with the high
  // byte first.
  size_t sof = jpg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  std::string bomb = jpg;  // a few hundred bytes that claim 16000 x 16000
  for (size_t at : {sof + 5, sof + 7}) {
    // 0x3E80 is 16000, so the claim is 256,000,000 pixels against a limit of 16,777,216.
    bomb[at] = static_cast<char>(0x3E);
    bomb[at + 1] = static_cast<char>(0x80);
  }
  Texture2D keep(3, 3);
  EXPECT_FALSE(keep.LoadImage(bomb));
  EXPECT_EQ(keep.width(), 3);
  // A long side is fine while the whole stays small.
  Texture2D wide(5000, 2);
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(wide.EncodeToJPG(90)));
  EXPECT_EQ(back.width(), 5000);
}

TEST(Resources, LoadsByPathWithoutTheLastExtension) {
  TempDir dir;
  WriteText(dir.path / "Resources/Lua/Main.lua.bytes", "print('hi')");
  WriteText(dir.path / "Resources/Images/logo.png", CheckerPng());
  PlayerConfig config;
  config.application.dataPath = dir.path.string();
  Player player(config);
  auto script = Resources::Load<TextAsset>("Lua/Main.lua");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->text(), "print('hi')");
  auto logo = Resources::Load<Texture2D>("Images/logo");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->width(), 3);
  EXPECT_FALSE(Resources::Load("Lua/Missing.lua"));
  // A path that climbs out with .. gives null, like a missing file.
  EXPECT_FALSE(Resources::Load("../etc/passwd"));
  Ref<TextAsset> handle(script);
  // The variable script still holds its pointer after this, so the handle turning false reflects
  // the unloading, not the end of ownership.
  Resources::UnloadAsset(script.get());
  EXPECT_FALSE(handle);
}

TEST(AssetBundle, LoadFindUnloadAndRefuseDuplicates) {
  TempDir dir;
  auto path = (dir.path / "lua_ui.bundle").string();
  // The explicit length of 3 keeps the zero byte in the string, so content cut at the first zero
  // would be noticed.
  WriteAssetBundle(path, {{"ShopView.lua.bytes", "TextAsset", std::string("a\0b", 3)},
                          {"icon.png", "Texture2D", CheckerPng()}});
  Player player;
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 2u);
  auto text = bundle->LoadAsset<TextAsset>("ShopView.lua.bytes");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes(), std::string("a\0b", 3));
  // Lookup ignores case, and the next line shows that the extension may be left out too.
  EXPECT_TRUE(bundle->LoadAsset<TextAsset>("shopview.lua.bytes"));
  EXPECT_TRUE(bundle->LoadAsset<Texture2D>("icon"));
  EXPECT_FALSE(bundle->LoadAsset("nothing"));
  EXPECT_FALSE(AssetBundle::LoadFromFile(path));  // the same file twice
  Ref<TextAsset> handle(text);
  // Passing true also unloads the assets already handed out, which is why the handle to text goes
  // false.
  bundle->Unload(true);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(bundle->LoadAsset("icon"));
  // The result is dropped at the end of this statement and the next load must succeed, so a bundle
  // let go without Unload may not keep its path taken.
  EXPECT_TRUE(AssetBundle::LoadFromFile(path));  // loadable again once unloaded

  // The same file under other names is the same bundle: a link, a detour, a relative path.
  auto held = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(held);
  // The folder must exist, because the file system resolves sub/.. only through a real directory.
  fs::create_directory(dir.path / "sub");
  fs::create_symlink(path, dir.path / "link.bundle");
  const fs::path relative = fs::relative(path, fs::current_path());
  for (const std::string& other : {(dir.path / "link.bundle").string(), (dir.path / "sub" / ".." / "lua_ui.bundle").string(),
                                   (dir.path / "." / "lua_ui.bundle").string(), relative.string()})
    EXPECT_FALSE(AssetBundle::LoadFromFile(other)) << other;

  WriteText(dir.path / "junk.bundle", "not a zip");
  EXPECT_FALSE(AssetBundle::LoadFromFile((dir.path / "junk.bundle").string()));
  EXPECT_FALSE(AssetBundle::LoadFromFile((dir.path / "missing.bundle").string()));
}

namespace {
// The strings are taken by value so that they live in the coroutine across its suspensions. The
// results go through pointers, so the caller's variables must outlive the run.
Coroutine LoadBoth(std::string path, std::string url, std::shared_ptr<AssetBundle>* bundle, std::string* body,
                   bool* finished) {
  auto request = AssetBundle::LoadFromFileAsync(path);
  co_await WaitFor(request);
  *bundle = request->assetBundle;
  auto web = WebRequest::Get(url);
  co_await WaitFor(web->SendWebRequest());
  *body = web->error().empty() ? web->downloadedBytes() : "error: " + web->error();
  *finished = true;
}
}  // namespace

TEST(AssetBundle, AsyncLoadAndLocalFileRequestFromACoroutine) {
  TempDir dir;
  auto path = (dir.path / "async.bundle").string();
  WriteAssetBundle(path, {{"a.txt", "TextAsset", "x"}});
  WriteText(dir.path / "cached.jpg", "jpeg bytes");
  Player player;
  auto host = GameObject::New("host")->AddComponent<Host>();
  std::shared_ptr<AssetBundle> bundle;
  std::string body;
  bool finished = false;
  host->StartCoroutine(LoadBoth(path, "file://" + (dir.path / "cached.jpg").string(), &bundle, &body, &finished));
  // Sleeping 1 ms per frame gives the loads real time to finish, and the limit of 200 frames turns
  // a stuck load into a failed assertion instead of a hang.
  for (int i = 0; i < 200 && !finished; ++i) {
    player.Step();
    usleep(1000);
  }
  ASSERT_TRUE(finished);
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(bundle->Contains("a.txt"));
  EXPECT_EQ(body, "jpeg bytes");

  auto missing = WebRequest::Get("file://" + (dir.path / "nope.jpg").string());
  auto op = missing->SendWebRequest();
  for (int i = 0; i < 200 && !op->isDone(); ++i) player.Step();
  EXPECT_FALSE(missing->error().empty());
}

namespace {
}  // namespace

// An entry's size as the zip's headers state it sets no allocation: only the bytes that really
// arrive are held, so a damaged or hostile header costs nothing beyond its own data.
TEST(AssetBundle, AnEntryClaimingGigabytesIsRefusedWithoutAllocatingThem) {
  TempDir dir;
  auto path = (dir.path / "liar.bundle").string();
  WriteAssetBundle(path, {{"a.txt", "TextAsset", "alpha"}});
  std::string bytes = ReadText(path);
  const std::string index(AssetBundle::kIndexEntry);
  // Still below 2^31, so it stays positive even if read as a signed 32-bit number.
  const uint32_t claimed = 0x76000000;  // about 1.9 GB
  int patched = 0;
  for (size_t at = bytes.find(index); at != std::string::npos; at = bytes.find(index, at + 1)) {
    // The name follows a fixed-size header, 30 bytes in the local one and 46 in the central one,
    // so stepping back from the name finds the header's start. The signature check skips any other
    // place where the name occurs.
    auto patch = [&](size_t header, std::string_view signature, size_t sizeField) {
      if (at < header || bytes.compare(at - header, 4, signature) != 0) return;
      // Zip fields are little-endian: the claim is stored as 00 00 00 76.
      for (int i = 0; i < 4; ++i) bytes[at - header + sizeField + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
      ++patched;
    };
    patch(30, "PK\3\4", 22);  // local header: uncompressed size
    patch(46, "PK\1\2", 24);  // central directory: uncompressed size
  }
  ASSERT_EQ(patched, 2);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes, "liar.bundle"));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is a peak, so even a buffer filled and freed during the load would count. The bound
  // is 256 MB, far below the claimed size.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024);  // kilobytes
}

// A long chain of bundles, each needing the next, is walked without one call per link.
TEST(AssetBundleManifest, AVeryLongDependencyChainIsWalkedInOrder) {
  constexpr int kLinks = 300000;
  std::map<std::string, std::vector<std::string>, std::less<>> direct;
  // The last link, b300000, is named only as a dependency and has no entry of its own. The walk
  // must still list it, while leaving out b0, which gives exactly 300000 names.
  for (int i = 0; i < kLinks; ++i) direct["b" + std::to_string(i)] = {"b" + std::to_string(i + 1)};
  AssetBundleManifest manifest(std::move(direct));
  auto all = manifest.GetAllDependencies("b0");
  ASSERT_EQ(all.size(), static_cast<size_t>(kLinks));
  EXPECT_EQ(all.front(), "b" + std::to_string(kLinks));  // the deepest first
  EXPECT_EQ(all.back(), "b1");
}

TEST(AssetBundle, LoadFromMemoryOwnsItsBytesAndRefusesJunk) {
  TempDir dir;
  auto path = (dir.path / "mem.bundle").string();
  WriteAssetBundle(path, {{"a.txt", "TextAsset", "alpha"}, {"b.txt", "TextAsset", "beta"}});
  Player player;
  std::string bytes = ReadText(path);
  auto bundle = AssetBundle::LoadFromMemory(bytes, "web/mem.bundle");
  // Wiped before any asset is loaded, so the text "beta" below can only come from the bundle's
  // copy.
  bytes.assign(bytes.size(), '\0');  // the bundle keeps its own copy
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->path(), "web/mem.bundle");
  auto b = bundle->LoadAsset<TextAsset>("b.txt");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text(), "beta");
  // The same bytes twice are fine: memory bundles have no file to clash over.
  EXPECT_TRUE(AssetBundle::LoadFromMemory(ReadText(path)));
  std::string full = ReadText(path);
  // A zip keeps its central directory at the end, so the first half has lost it.
  for (std::string bad : {std::string(), std::string("not a zip"), full.substr(0, full.size() / 2)})
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bad)) << bad.size();
  // A zip without the index entry is not a bundle.
  std::string noIndex = ReadText(path);
  // One character is overwritten in place, so lengths and offsets stay the same and only the
  // search for the index can fail.
  auto pos = noIndex.find(AssetBundle::kIndexEntry);
  ASSERT_NE(pos, std::string::npos);
  // Renaming the entry in both the local and central headers keeps the zip valid.
  for (size_t at = pos; at != std::string::npos; at = noIndex.find(AssetBundle::kIndexEntry, at + 1))
    noIndex[at + 2] = 'X';
  EXPECT_FALSE(AssetBundle::LoadFromMemory(noIndex));
  Ref<TextAsset> handle(b);
  bundle->Unload(true);
  EXPECT_FALSE(handle);
}

TEST(AssetBundle, LoadFromMemoryAsyncCompletesAtALaterFrame) {
  TempDir dir;
  auto path = (dir.path / "mem.bundle").string();
  WriteAssetBundle(path, {{"a.txt", "TextAsset", "alpha"}});
  Player player;
  auto good = AssetBundle::LoadFromMemoryAsync(ReadText(path), "good");
  auto bad = AssetBundle::LoadFromMemoryAsync("junk", "bad");
  // No frame has been stepped yet, so the request may not be complete when the call returns.
  EXPECT_FALSE(good->isDone());
  for (int i = 0; i < 2000 && !(good->isDone() && bad->isDone()); ++i) {
    player.Step();
    usleep(1000);
  }
  ASSERT_TRUE(good->isDone());
  ASSERT_TRUE(bad->isDone());
  ASSERT_TRUE(good->assetBundle);
  EXPECT_TRUE(good->assetBundle->Contains("a.txt"));
  // Being done does not mean success: junk also completes, with a null bundle.
  EXPECT_FALSE(bad->assetBundle);
}
