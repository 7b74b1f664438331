/*
 * Writes eight bundles to a temporary directory and opens each twice, once from its bytes and once
 * from its path, so sixteen requests are in flight together. The player is then stepped until all
 * of them report done, and each loaded text is matched to the bundle it came from.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

// Many bundles opened on workers at once, from memory and from files, completed by the frame poller.
TEST(AssetBundleThreads, ManyAsyncOpensFromMemoryAndFiles) {
  reelhost::test::TempDir temp;
  fs::path dir = temp.path;
  Player player;
  std::vector<std::shared_ptr<AssetBundle::CreateRequest>> requests;
  for (int i = 0; i < 8; ++i) {
    auto path = (dir / ("b" + std::to_string(i) + ".bundle")).string();
    WriteAssetBundle(path, {{"a.txt", "TextAsset", "bundle " + std::to_string(i)}});
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    requests.push_back(AssetBundle::LoadFromMemoryAsync(bytes, "mem" + std::to_string(i)));
    requests.push_back(AssetBundle::LoadFromFileAsync(path));
  }
  auto allDone = [&] {
    for (auto& r : requests)
      if (!r->isDone()) return false;
    return true;
  };
  // Bounded, so a request that never finishes fails the assertion below instead of hanging the
  // run.
  for (int i = 0; i < 5000 && !allDone(); ++i) {
    player.Step();
    usleep(500);
  }
  ASSERT_TRUE(allDone());
  for (size_t i = 0; i < requests.size(); ++i) {
    ASSERT_TRUE(requests[i]->assetBundle) << i;
    auto text = requests[i]->assetBundle->LoadAsset<TextAsset>("a.txt");
    ASSERT_TRUE(text);
    // Requests were pushed in pairs, memory then file: 6 and 7 both expect "bundle 3".
    EXPECT_EQ(text->text(), "bundle " + std::to_string(i / 2));
  }
  requests.clear();
}
