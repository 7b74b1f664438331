/*
 * Runs a ContentLoader against a loopback HTTP server and a cache folder on disk, and checks what
 * image loads deliver, store and log. The fixture builds a player, a coroutine host and a loader;
 * Load asks for a URL and its callback appends to a shared list of deliveries. Transfers and cache
 * reads finish while RunUntil steps the player, so tests first request, then wait on the
 * deliveries, a warning or Idle, and then check. Parameterised suites repeat the same path for
 * awkward folder names and for replies that must fail.
 */
#include "content/bundles/ContentLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "content/settings/ContentSettings.h"
#include "core/files/GameUtility.h"
#include "core/script/CoroutineHost.h"
#include "core/settings/CoreSettings.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/web/WebLimits.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

using content::ContentLoader;
using engine::Texture2D;
using reelhost::test::CaptureScope;
using reelhost::test::LoopbackHttpServer;
using reelhost::test::TempDir;
using reelhost::test::ReadText;
namespace fs = std::filesystem;

namespace {

std::string Png(int w, int h) {
  Texture2D t(w, h);
  t.SetPixel(0, 0, {10, 20, 30, 255});
  return t.EncodeToPNG();
}

// A JPEG of changing colours cut in the middle of its picture data: libjpeg reads it with a
// "premature end" warning and grey rows where the data stops.
std::string CutJpeg() {
  Texture2D t(64, 64);
  // Varied pixels compress badly, so the picture data far outweighs the headers and a cut at two
  // thirds falls inside it.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) t.SetPixel(x, y, {uint8_t(x * 37 + y), uint8_t(y * 91), uint8_t(x * y), 255});
  std::string jpeg = t.EncodeToJPG(90);
  return jpeg.substr(0, jpeg.size() * 2 / 3);
}

// Only the cache path varies with dataRoot, so a test can choose the name of the folder that will
// hold the cached images.
engine::PlayerConfig DeviceConfig(const TempDir& dir, const std::string& dataRoot) {
  engine::PlayerConfig config;
  config.application.platform = engine::RuntimePlatform::IPhonePlayer;  // data root: the cache path
  config.application.dataPath = dir / "data";
  config.application.persistentDataPath = dir / "persistent";
  config.application.temporaryCachePath = dir / dataRoot;
  return config;
}

// One entry for each callback that ran. Failed loads do not call back, so the size of the list
// counts successes.
struct Delivery {
  std::string url;
  std::shared_ptr<engine::Sprite> sprite;
};

// A loader whose data root is the folder `dataRoot` of a fresh temporary folder.
struct ContentLoaderImagesIn : ::testing::Test {
  CaptureScope capture;  // before the player: it logs on shut-down
  // Declared before the player, whose configuration is built from its path in the constructor; it
  // is also destroyed after the player.
  TempDir dir;
  engine::Player player;
  engine::Ref<core::CoroutineHost> host;
  std::shared_ptr<ContentLoader> loader;
  std::vector<Delivery> delivered;

  explicit ContentLoaderImagesIn(const std::string& dataRoot) : player(DeviceConfig(dir, dataRoot)) {
    engine::Application::SetTargetFrameRate(10);  // 0.1 s of game time a frame
    host = engine::GameObject::New("bootstrap")->AddComponent<core::CoroutineHost>();
    loader = ContentLoader::Create();
  }

  // The callback writes into this fixture, so several loads of one URL give several entries in the
  // order of their callbacks.
  void Load(const std::string& url) {
    loader->LoadImage(url, [this](const std::string& u, std::shared_ptr<engine::Sprite> s) {
      delivered.push_back({u, std::move(s)});
    });
  }
  // Runs frames, with a little real time for the transfers, until done() or about 5 seconds.
  template <class Done>
  bool RunUntil(Done done) {
    // Checks before each frame, so a condition that already holds costs no frame, and once more
    // after the last one.
    for (int i = 0; i < 2500; ++i) {
      if (done()) return true;
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // True when no download is registered, running or queued. A read from the cache is not counted,
  // so a test of a cached picture must wait for its delivery or its warning instead.
  bool Idle() { return loader->RequestCount() == 0 && loader->Running() == 0 && loader->QueuedCount() == 0; }
  // Looks at warnings only; failures logged as errors are counted through CountContaining.
  size_t Warnings(std::string_view part) {
    size_t n = 0;
    for (const auto& line : capture.log->Lines())
      if (line.type == engine::LogType::Warning && line.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

struct ContentLoaderImages : ContentLoaderImagesIn {
  ContentLoaderImages() : ContentLoaderImagesIn("cache") {}
};

TEST_F(ContentLoaderImages, CacheFolderIsTheStartUpImageFolderAndFilesAreNamedByTheUrlsMd5) {
  std::string folder = core::GameUtility::DataRoot() + std::string(core::settings::kImageFolderSuffix);
  EXPECT_EQ(loader->CacheFolder(), folder);
  EXPECT_TRUE(fs::is_directory(folder));
  // The folder text ends with its separator, so the MD5 of the whole URL is appended directly. The
  // file has no extension, whatever the URL ends in.
  EXPECT_EQ(loader->CacheFile("http://x/a.png"), folder + core::GameUtility::StringMd5("http://x/a.png"));
  EXPECT_EQ(loader->MaxConcurrent(), 8);
  EXPECT_EQ(loader->TimeoutSeconds(), 8);
}

TEST_F(ContentLoaderImages, ThreeCallersOfOneUrlShareOneTransferAndTheFileIsCachedAsPng) {
  LoopbackHttpServer server;
  std::string jpeg = [] {
    Texture2D t(3, 2);
    return t.EncodeToJPG();
  }();
  server.Route("/a.jpg", 200, jpeg);
  std::string url = server.Url("/a.jpg");
  // The first call registers the download and the other two join it, so one request stands for
  // three callbacks.
  for (int i = 0; i < 3; ++i) Load(url);
  EXPECT_EQ(loader->RequestCount(), 1u);
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 3 && Idle(); }));
  EXPECT_EQ(server.RequestsFor("/a.jpg"), 1u);
  for (const auto& d : delivered) {
    EXPECT_EQ(d.url, url);
    ASSERT_TRUE(d.sprite);
    EXPECT_EQ(d.sprite->rect(), (engine::Rect{0, 0, 3, 2}));
    EXPECT_EQ(d.sprite->pivot().x, 0.5f);
    EXPECT_EQ(d.sprite->pivot().y, 0.5f);
  }
  // The picture is decoded once: the callers' sprites share one texture.
  EXPECT_EQ(delivered[0].sprite->texture(), delivered[2].sprite->texture());
  std::string cached = ReadText(loader->CacheFile(url));
  ASSERT_GE(cached.size(), 8u);
  // A PNG file starts with one non-text byte and then the letters PNG. The server sent a JPEG, so
  // this proves that the picture was encoded again for the cache.
  EXPECT_EQ(cached.substr(1, 3), "PNG");
  Texture2D back(2, 2);
  ASSERT_TRUE(back.LoadImage(cached));
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);

  // The next request reads the file: no transfer.
  delivered.clear();
  Load(url);
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 1; }));
  EXPECT_EQ(server.RequestsFor("/a.jpg"), 1u);
  EXPECT_EQ(delivered[0].sprite->texture()->width(), 3);
}

TEST_F(ContentLoaderImages, ACachedUrlIsReadFromItsFileWithoutATransfer) {
  LoopbackHttpServer server;
  std::string url = server.Url("/cached.png");
  // Puts the file where the loader will look before the URL is requested. The server has no route
  // for it, so a transfer could not supply the 5 x 4 picture.
  std::ofstream(loader->CacheFile(url), std::ios::binary) << Png(5, 4);
  Load(url);
  // A cached URL is not registered as a download, even while its file is still to be read.
  EXPECT_EQ(loader->RequestCount(), 0u);
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 1; }));
  EXPECT_EQ(delivered[0].sprite->texture()->width(), 5);
  EXPECT_EQ(delivered[0].sprite->texture()->height(), 4);
  EXPECT_TRUE(server.RequestLines().empty());
}

// Only pictures are cached: an 8 x 8 one is served from its file like any other size, after its
// download as at later requests.
TEST_F(ContentLoaderImages, AnEightByEightPictureIsDeliveredFromTheDownloadAndFromTheCache) {
  LoopbackHttpServer server;
  server.Route("/eight.png", 200, Png(8, 8));
  std::string url = server.Url("/eight.png");
  Load(url);
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 1 && Idle(); }));
  EXPECT_EQ(delivered[0].sprite->texture()->width(), 8);
  ASSERT_TRUE(fs::exists(loader->CacheFile(url)));

  Load(url);
  // The warning is part of the condition so that a rejected cache file ends the wait at once; the
  // next check then fails on the missing delivery.
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 2 || Warnings(content::settings::kImageCachedUnusable) > 0; }));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].sprite->texture()->height(), 8);
  EXPECT_EQ(server.RequestsFor("/eight.png"), 1u);
  EXPECT_EQ(Warnings(content::settings::kImageCachedUnusable), 0u);
}

// Nothing is delivered for a bad file, so the wait is for the warning. The file is there, so the
// loader tries it first.
TEST_F(ContentLoaderImages, AnUnreadableCacheFileIsNotDelivered) {
  std::string url = "http://127.0.0.1:9/broken.png";
  std::ofstream(loader->CacheFile(url), std::ios::binary) << "not a picture";
  Load(url);
  EXPECT_TRUE(RunUntil([&] { return Warnings(content::settings::kImageCachedUnusable) == 1; }));
  EXPECT_TRUE(delivered.empty());
}

// ---- a data root whose path holds characters that URLs escape

class ContentLoaderDataRoots : public ContentLoaderImagesIn, public ::testing::WithParamInterface<const char*> {
 public:
  // GoogleTest sets the parameter before it builds the fixture, so it can be used here to name the
  // folder. WithParamInterface adds the parameter without a second Test base.
  ContentLoaderDataRoots() : ContentLoaderImagesIn(GetParam()) {}
};

// The first load writes the file and the second must find it through the same path. One request in
// total shows that the picture came from the disk.
TEST_P(ContentLoaderDataRoots, ADownloadedPictureIsReadBackFromTheCacheWithoutASecondTransfer) {
  LoopbackHttpServer server;
  server.Route("/a.png", 200, Png(3, 5));
  std::string url = server.Url("/a.png");
  Load(url);
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 1 && Idle(); }));
  ASSERT_TRUE(fs::exists(loader->CacheFile(url)));

  Load(url);
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 2 || Warnings(content::settings::kImageCachedUnusable) > 0; }));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].sprite->texture()->height(), 5);
  EXPECT_EQ(server.RequestsFor("/a.png"), 1u);
}

// Read as a URL without escaping, these names would go wrong: "#" and "?" would end the path,
// "%41" would turn into "A", and "100%" holds an incomplete escape. Tests are named by index
// because such characters are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(Folders, ContentLoaderDataRoots,
                         ::testing::Values("my cache", "cache#2", "100%", "%41", "a?b", "caf\xC3\xA9"),
                         [](const auto& info) { return "Folder" + std::to_string(info.index); });

// ---- failed downloads: no callback, one warning, nothing cached, the URL free again

struct FailureCase {
  const char* name;
  LoopbackHttpServer::Mode mode;
  int status;
  std::string body;
  std::string_view warning;
};

// Uses the plain "cache" folder and takes the server's behaviour and the expected warning from the
// parameter.
class ContentLoaderFailures : public ContentLoaderImages, public ::testing::WithParamInterface<FailureCase> {};

// Two callers share the failing download, so there is one request and one warning, not two. The
// later load must reach the server again: the count of 2 shows that the failure left neither a
// cache file nor a registered URL behind.
TEST_P(ContentLoaderFailures, NoCallbackNoCacheFileAndTheNextRequestDownloadsAgain) {
  const FailureCase& c = GetParam();
  LoopbackHttpServer server(c.mode);
  server.Route("/img", c.status, c.body);
  // Set before the loads, since a download takes its timeout when it starts. One second keeps the
  // case where the server never answers well inside RunUntil's time.
  loader->SetTimeout(1);
  std::string url = server.Url("/img");
  Load(url);
  Load(url);
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(Warnings(c.warning), 1u);
  EXPECT_FALSE(fs::exists(loader->CacheFile(url)));
  EXPECT_EQ(server.RequestsFor("/img"), 1u);

  Load(url);
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_EQ(server.RequestsFor("/img"), 2u);
  EXPECT_TRUE(delivered.empty());
}

// The 404 carries a valid PNG, so the status alone must refuse it. An empty body with status 200
// counts as a failed download, not as a bad image. The cut PNG lacks its last 12 bytes, the length
// of the closing IEND chunk, so its pixels are complete and just the end is missing.
INSTANTIATE_TEST_SUITE_P(
    Replies, ContentLoaderFailures,
    ::testing::Values(
        FailureCase{"NotFound", LoopbackHttpServer::Mode::Answer, 404, Png(2, 2), content::settings::kImageDownloadFailed},
        FailureCase{"NotAnImage", LoopbackHttpServer::Mode::Answer, 200, "<html>nope</html>",
                    content::settings::kImageNotAnImage},
        FailureCase{"EmptyBody", LoopbackHttpServer::Mode::Answer, 200, "", content::settings::kImageDownloadFailed},
        FailureCase{"JpegCutInsideItsScan", LoopbackHttpServer::Mode::Answer, 200, CutJpeg(),
                    content::settings::kImageNotAnImage},
        FailureCase{"PngCutBeforeItsEnd", LoopbackHttpServer::Mode::Answer, 200, Png(40, 30).substr(0, Png(40, 30).size() - 12),
                    content::settings::kImageNotAnImage},
        FailureCase{"TimeOut", LoopbackHttpServer::Mode::Never, 200, "", content::settings::kImageDownloadFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentLoaderImages, AWebImageOfAnotherSchemeOrAboveTheReplyLimitIsNeitherDeliveredNorCached) {
  const std::string picture = Png(4, 4);
  reelhost::test::WriteText(dir / "local.png", picture);
  const std::string local = "file://" + (dir / "local.png");
  LoopbackHttpServer server;
  server.Route("/big", 200, picture);
  const std::string big = server.Url("/big");
  {
    // The limit is one byte below the picture's size, so the reply is just too large. The wait
    // sits inside the block because the limits apply while this object lives; leaving the block
    // brings the old ones back for the last load.
    engine::ScopedWebLimits limits({engine::kWebRedirectLimit, engine::kWebStallBytesPerSecond,
                                    engine::kWebStallSeconds, picture.size() - 1});
    Load(local);
    Load(big);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  }
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(Warnings("Not an HTTP URL: " + local), 1u);
  EXPECT_EQ(Warnings("The reply is larger than " + std::to_string(picture.size() - 1) + " bytes"), 1u);
  EXPECT_FALSE(fs::exists(loader->CacheFile(local)));
  EXPECT_FALSE(fs::exists(loader->CacheFile(big)));
  Load(big);  // within the limit again
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 1; }));
}

// The server never answers, so only the timeout can end the download. If the later 60 seconds
// applied to it, RunUntil would give up after about 5 and the test would fail.
TEST_F(ContentLoaderImages, ANewTimeoutAppliesToDownloadsStartedAfterwardsOnly) {
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Never);
  loader->SetTimeout(1);
  Load(server.Url("/slow"));
  loader->SetTimeout(60);  // the running download keeps its one second
  EXPECT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_EQ(Warnings(content::settings::kImageDownloadFailed), 1u);
}

TEST_F(ContentLoaderImages, TenUrlsInOneFrameStartEightTransfersAndTheRestAfterASlotFrees) {
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Hold);
  for (int i = 0; i < 10; ++i) server.Route("/p" + std::to_string(i), 200, Png(2, 1));
  for (int i = 0; i < 10; ++i) Load(server.Url("/p" + std::to_string(i)));
  // Load starts transfers at once, before any frame: with the default limit of 8, ten URLs give 8
  // running and 2 queued.
  EXPECT_EQ(loader->Running(), 8);
  EXPECT_EQ(loader->QueuedCount(), 2u);
  // Waits until the eight requests have arrived, so that the count after the next frames shows the
  // limit and not slow connections.
  ASSERT_TRUE(RunUntil([&] { return server.RequestLines().size() >= 8; }));
  for (int i = 0; i < 30; ++i) player.Step();  // three seconds: the queued two stay queued
  EXPECT_EQ(server.RequestLines().size(), 8u);
  EXPECT_EQ(loader->QueuedCount(), 2u);
  // The held replies now go out, and each finished transfer frees a slot for a queued URL.
  server.Release();
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 10 && Idle(); }));
  EXPECT_EQ(server.RequestLines().size(), 10u);
  EXPECT_LE(server.MaxOpenConnections(), 8);
}

// Four requests join one download: a plain callback, one that throws, a null one and another plain
// one. The null is accepted and passed over, the exception is logged once, and the last callback
// still runs, giving the order 1, 2, 3.
TEST_F(ContentLoaderImages, AThrowingCallbackDoesNotStopTheOthersNorTheDownloadsEnd) {
  LoopbackHttpServer server;
  server.Route("/a.png", 200, Png(2, 2));
  std::string url = server.Url("/a.png");
  std::vector<int> order;
  loader->RequestDownload(url, [&](const auto&) { order.push_back(1); });
  loader->RequestDownload(url, [&](const auto&) {
    order.push_back(2);
    throw std::runtime_error("script failed");
  });
  loader->RequestDownload(url, nullptr);
  loader->RequestDownload(url, [&](const auto&) { order.push_back(3); });
  // The second callback records its number before it throws, so three entries mean that all of the
  // non-null callbacks ran.
  ASSERT_TRUE(RunUntil([&] { return order.size() == 3 && Idle(); }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(capture.log->CountContaining("script failed"), 1u);
}

TEST_F(ContentLoaderImages, ACacheWriteFailureStillDeliversThePicture) {
  LoopbackHttpServer server;
  server.Route("/a.png", 200, Png(2, 3));
  std::string folder = loader->CacheFolder();
  fs::remove_all(folder);
  // Dropping the trailing separator gives the folder's own name. With a plain file of that name in
  // its place, no cache file can be created below it, while the download itself is unaffected.
  std::ofstream(folder.substr(0, folder.size() - 1)) << "a file where the folder was";
  Load(server.Url("/a.png"));
  ASSERT_TRUE(RunUntil([&] { return delivered.size() == 1 && Idle(); }));
  EXPECT_EQ(delivered[0].sprite->texture()->height(), 3);
}

TEST_F(ContentLoaderImages, AnImageComponentShowsThePictureAndAGoneOneIsLeftAlone) {
  LoopbackHttpServer server;
  server.Route("/a.png", 200, Png(4, 2));
  auto shown = engine::GameObject::New("shown")->AddComponent<engine::Image>();
  auto gone = engine::GameObject::New("gone")->AddComponent<engine::Image>();
  loader->LoadImage(shown, server.Url("/a.png"));
  loader->LoadImage(gone, server.Url("/a.png"));
  // Destroyed after its request was registered, so the finished download finds a component that no
  // longer exists. It must skip that one and still set the other's sprite.
  engine::Object::DestroyImmediate(gone->gameObject().get());
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  ASSERT_TRUE(shown->sprite);
  EXPECT_EQ(shown->sprite->rect(), (engine::Rect{0, 0, 4, 2}));
}

// Keeping the same sprite twice counts once, so the list starts with two entries. KeepAlive with
// null adds nothing but drops destroyed entries, which brings the count from 2 to 1 to 0.
TEST_F(ContentLoaderImages, KeptAssetsGoOnceTheyOrTheirTexturesAreDestroyed) {
  auto texture = std::make_shared<Texture2D>(2, 2);
  auto sprite = ContentLoader::WholeSprite(texture);
  auto other = std::make_shared<Texture2D>(1, 1);
  loader->KeepAlive(sprite);
  loader->KeepAlive(sprite);
  loader->KeepAlive(other);
  EXPECT_EQ(loader->KeptCount(), 2u);
  // The sprite itself is not destroyed, only its texture, and that is enough to drop it. The local
  // pointers still hold both objects, so the loader goes by the destroyed state and not by the
  // number of owners.
  engine::Object::DestroyImmediate(texture.get());
  loader->KeepAlive(nullptr);
  EXPECT_EQ(loader->KeptCount(), 1u);
  engine::Object::DestroyImmediate(other.get());
  loader->KeepAlive(nullptr);
  EXPECT_EQ(loader->KeptCount(), 0u);
}

// Both settings accept 1 and above. A refused value throws and leaves the old one in place, so the
// defaults of 8 are still there afterwards.
TEST_F(ContentLoaderImages, SettingsBelowOneAreRefused) {
  EXPECT_THROW(loader->SetMaxConcurrent(0), content::ContentLoaderSettingError);
  EXPECT_THROW(loader->SetTimeout(0), content::ContentLoaderSettingError);
  EXPECT_THROW(loader->SetTimeout(-3), content::ContentLoaderSettingError);
  EXPECT_EQ(loader->MaxConcurrent(), 8);
  EXPECT_EQ(loader->TimeoutSeconds(), 8);
  loader->SetMaxConcurrent(2);
  loader->SetTimeout(3);
  EXPECT_EQ(loader->MaxConcurrent(), 2);
  EXPECT_EQ(loader->TimeoutSeconds(), 3);
}

TEST_F(ContentLoaderImages, WithoutACoroutineHostAnImageIsOneErrorLine) {
  // Without its host the loader has nothing to run the download on. The load must then end inside
  // the call, leaving no registered or queued request that would block the URL later.
  engine::Object::DestroyImmediate(host->gameObject().get());
  Load("http://127.0.0.1:9/a.png");
  EXPECT_TRUE(Idle());
  EXPECT_EQ(capture.log->CountContaining(content::settings::kImageNoCoroutineHost), 1u);
}

}  // namespace
