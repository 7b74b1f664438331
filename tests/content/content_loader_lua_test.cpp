// ContentLoader as scripts see it: ContentLoader.Instance and its loads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/ContentLuaClasses.h"
#include "content/bundles/ContentLoader.h"
#include "core/CoreLuaClasses.h"
#include "core/script/CoroutineHost.h"
#include "core/script/ScriptHost.h"
#include "core/utility/HostHooks.h"
#include "engine/GameObject.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LuaHostFixture.h"

using content::ContentLoader;
using reelhost::test::LoopbackHttpServer;

namespace {

// Registers the content classes for the host the fixture makes, and forgets the loader of an
// earlier player.
struct ContentClasses {
  // The class hook must be in place before a script host is made. Resetting the loader here makes
  // the next ContentLoader.Instance a new one with default settings, so limits set by one test
  // cannot reach another.
  ContentClasses() {
    core::HostHooks::subsystemClasses.Install(content::RegisterContentClasses);
    ContentLoader::ResetInstance();
  }
  ~ContentClasses() {
    ContentLoader::ResetInstance();
    core::HostHooks::subsystemClasses.Reset();
  }
};

struct ContentLoaderLua : ::testing::Test {
  // Declared before lua because members are built in order and destroyed in reverse: the hook
  // exists when the fixture makes its host, and is removed after that host is gone.
  ContentClasses classes;
  reelhost::test::LuaHostFixture lua;
  LoopbackHttpServer server;

  ContentLoaderLua() {
    engine::Application::SetTargetFrameRate(10);
    // Image loads run on a coroutine host; without one a load logs an error and delivers nothing.
    engine::GameObject::New("bootstrap")->AddComponent<core::CoroutineHost>();
    // Unequal sides, so a mix-up of width and height would show in the checks.
    engine::Texture2D picture(6, 3);
    server.Route("/banner.png", 200, picture.EncodeToPNG());
    lua.host->RunChunk("URL = '" + server.Url("/banner.png") + "'");
  }
  // Evaluates the Lua condition before each frame and compares its text with "true", so the
  // condition must yield a boolean. The sleeps alone give transfers about 5 seconds of real time.
  bool RunUntil(const std::string& condition) {
    for (int i = 0; i < 2500; ++i) {
      if (lua.Eval(condition) == "true") return true;
      lua.player->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(ContentLoaderLua, ScriptsLoadAWebImageIntoACallbackAndIntoAnImage) {
  // LoadImage takes either a URL and a callback or an Image and a URL. Both calls ask for the same
  // URL before any frame runs, so they share one transfer and the server counts one request.
  lua.host->RunChunk(R"lua(
    local loader = ContentLoader.Instance
    note(loader.MaxConcurrent .. "/" .. loader.TimeoutSeconds)
    loader:SetMaxConcurrent(3)
    loader:SetTimeout(5)
    note(loader.MaxConcurrent .. "/" .. loader.TimeoutSeconds)
    loader:LoadImage(URL, function(url, sprite)
      note(url == URL)
      kept = sprite
    end)
    image = GameObject.New("banner"):AddComponent("Image")
    loader:LoadImage(image, URL)
  )lua");
  ASSERT_TRUE(RunUntil("kept ~= nil and image.sprite ~= nil"));
  lua.player->Step();  // the sprite outlives the callback that received it
  EXPECT_EQ(lua.Eval("kept.texture.width .. 'x' .. kept.texture.height"), "6x3");
  EXPECT_EQ(lua.Eval("image.sprite.texture.width"), "6");
  EXPECT_EQ(lua.Eval("kept.pivot.x"), "0.5");
  // Notes in call order: the defaults 8/8, the new settings 3/5, then the callback's URL check.
  EXPECT_EQ(lua.Calls(), "8/8,3/5,true");
  EXPECT_EQ(lua.Eval("ContentLoader.Instance == ContentLoader.Instance"), "true");
  EXPECT_EQ(server.RequestsFor("/banner.png"), 1u);
  EXPECT_EQ(lua.Eval("ContentLoader.Instance:CacheFile(URL) == ContentLoader.Instance.CacheFolder .. GameUtility.StringMd5(URL)"),
            "true");

  // SetImage shows a whole-texture sprite of any texture.
  lua.host->RunChunk(R"lua(
    other = GameObject.New("other"):AddComponent("Image")
    ContentLoader.Instance:SetImage(other, kept.texture)
  )lua");
  EXPECT_EQ(lua.Eval("other.sprite.texture.height"), "3");
}

TEST_F(ContentLoaderLua, BadSettingsAreScriptErrorsAndEditorPathLoadsGiveNil) {
  // The refused timeout reaches the script as a catchable error and leaves the 8 in place. The
  // asynchronous loads call back with nil before RunChunk returns, since no frame is stepped
  // before the notes are read.
  lua.host->RunChunk(R"lua(
    local loader = ContentLoader.Instance
    ok, err = pcall(function() loader:SetTimeout(0) end)
    asset = loader:LoadAsset("ui/icons/star.png")
    texture = loader:LoadTexture("ui/icons/star")
    loader:LoadAssetAsync("ui/icons/star", function(s) note("sprite " .. tostring(s)) end)
    loader:LoadTextureAsync("ui/icons/star", function(t) note("texture " .. tostring(t)) end)
  )lua");
  EXPECT_EQ(lua.Eval("ok"), "false");
  EXPECT_NE(lua.Eval("err").find("at least 1"), std::string::npos);
  EXPECT_EQ(lua.Eval("ContentLoader.Instance.TimeoutSeconds"), "8");
  EXPECT_EQ(lua.Eval("asset"), "nil");
  EXPECT_EQ(lua.Eval("texture"), "nil");
  EXPECT_EQ(lua.Calls(), "sprite nil,texture nil");
}

}  // namespace
