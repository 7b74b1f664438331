// Binders follow the language: texts from the localizer, images loaded by their localized
// path through the content loader (resources mode here), the Lua notification once per switch;
// disabled or destroyed binders hear nothing, and the subscription goes from the localizer it
// was made on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/bundles/ContentLoader.h"
#include "core/CoreLuaClasses.h"
#include "core/script/LuaComponent.h"
#include "core/settings/BuildFlags.h"
#include "core/utility/HostHooks.h"
#include "core/utility/TextLocalizer.h"
#include "engine/assets/Texture2D.h"
#include "tests/support/LuaHostFixture.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "ui/screens/LocalizedContentBinder.h"
#include "ui/settings/UiSettings.h"

namespace fs = std::filesystem;

namespace {

using core::TextLocalizer;
using reelhost::test::LuaHostFixture;
using ui::LocalizedContentBinder;

constexpr const char* kTexts = R"lua(
LocalizedTexts = {
  title = { ar = "AR title", en = "Spin", fr = "Tourner" },
  banner = { ar = "UI/Banners/banner_ar.png", en = "UI/Banners/banner_en.png", fr = "UI/Banners/none.png" },
}
Binding = class("Binding")
function Binding:OnContentRefreshed() note("refreshed " .. self.gameObject.name) end
)lua";

struct Binders : ::testing::Test {
  std::unique_ptr<LuaHostFixture> f;
  engine::Ref<TextLocalizer> localizer;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Image> banner;

  void SetUp() override {
    ui::RegisterUiComponentTypes();
    core::HostHooks::subsystemClasses.Install(ui::RegisterUiClasses);
    f = std::make_unique<LuaHostFixture>(kTexts);
    // A player on the device in resources mode: pictures come from <data>/Resources.
    f->player->application().platform = engine::RuntimePlatform::IPhonePlayer;
    core::BuildFlags::ResourcesMode = true;
    content::ContentLoader::ResetInstance();
    fs::create_directories(f->dir / "Resources/UI/Banners");
    WritePng("banner_ar.png", 3);
    WritePng("banner_en.png", 5);
    localizer = engine::GameObject::New("Localizer")->AddComponent<TextLocalizer>();
    title = engine::GameObject::New("Title")->AddComponent<engine::Text>();
    banner = engine::GameObject::New("Banner")->AddComponent<engine::Image>();
  }
  void TearDown() override {
    f.reset();
    content::ContentLoader::ResetInstance();
    core::BuildFlags::ResourcesMode = false;
    core::HostHooks::subsystemClasses.Reset();
  }
  void WritePng(const std::string& name, int width) {
    std::ofstream(f->dir / ("Resources/UI/Banners/" + name), std::ios::binary) << engine::Texture2D(width, 1).EncodeToPNG();
  }
  // An inactive object with a binder (and a Lua table when asked), its entries set, then woken.
  engine::Ref<LocalizedContentBinder> Bind(const std::string& name, bool withLua = true) {
    auto go = f->Inactive(name);
    if (withLua) go->AddComponent<core::LuaComponent>("Binding");
    auto binder = go->AddComponent<LocalizedContentBinder>();
    binder->Texts = {{title, "title"}, {nullptr, "title"}, {title, ""}};
    binder->Images = {{banner, "banner"}, {nullptr, "banner"}};
    go->SetActive(true);
    return binder;
  }
  int BannerWidth() const { return banner->sprite ? banner->sprite->texture()->width() : 0; }
};

TEST_F(Binders, EnablingFillsTextsAndImagesAndEachLanguageSwitchRefillsThemOnce) {
  localizer->SetLanguage("en");
  auto binder = Bind("Binder");
  EXPECT_EQ(title->text, "Spin");
  EXPECT_EQ(BannerWidth(), 5);
  EXPECT_EQ(f->Calls(), "refreshed Binder");
  EXPECT_TRUE(binder->Subscribed());

  f->ClearCalls();
  localizer->SetLanguage("ar");
  EXPECT_EQ(title->text, "AR title");
  EXPECT_EQ(BannerWidth(), 3);
  localizer->SetLanguage("ar");  // no change, no refresh
  EXPECT_EQ(f->Calls(), "refreshed Binder");

  // A picture path that is not found clears the image.
  localizer->SetLanguage("fr");
  EXPECT_EQ(title->text, "Tourner");
  EXPECT_FALSE(banner->sprite);
  EXPECT_EQ(f->Calls(), "refreshed Binder,refreshed Binder");
}

TEST_F(Binders, DisabledAndDestroyedBindersHearNoSwitchesAndLeaveNoSubscription) {
  auto kept = Bind("Kept", false);
  auto binder = Bind("Binder");
  EXPECT_EQ(localizer->LanguageChangedCount(), 2u);
  binder->SetEnabled(false);
  EXPECT_FALSE(binder->Subscribed());
  EXPECT_EQ(localizer->LanguageChangedCount(), 1u);
  f->ClearCalls();
  localizer->SetLanguage("en");
  EXPECT_EQ(f->Calls(), "");
  EXPECT_EQ(title->text, "Spin");  // the enabled binder without a table

  binder->SetEnabled(true);  // enabling refreshes and subscribes again
  EXPECT_EQ(f->Calls(), "refreshed Binder");
  engine::Object::DestroyImmediate(binder->gameObject().get());
  EXPECT_EQ(localizer->LanguageChangedCount(), 1u);
  f->ClearCalls();
  localizer->SetLanguage("fr");
  EXPECT_EQ(f->Calls(), "");
  EXPECT_EQ(title->text, "Tourner");
}

TEST_F(Binders, TheSubscriptionIsDroppedFromTheLocalizerItWasMadeOnEvenAfterANewerOneStarted) {
  auto binder = Bind("Binder");
  auto newer = engine::GameObject::New("Newer")->AddComponent<TextLocalizer>();
  ASSERT_EQ(TextLocalizer::Instance(), newer.get());
  engine::Object::DestroyImmediate(binder->gameObject().get());
  // The first localizer no longer holds a call into the destroyed binder.
  EXPECT_EQ(localizer->LanguageChangedCount(), 0u);
  EXPECT_EQ(newer->LanguageChangedCount(), 0u);
  localizer->SetLanguage("en");
  EXPECT_EQ(f->Exceptions(""), 0u);
}

TEST_F(Binders, WithoutALocalizerARefreshOfAKeyedEntryIsANullReferenceAndNothingSubscribes) {
  engine::Object::DestroyImmediate(localizer->gameObject().get());
  ASSERT_EQ(TextLocalizer::Instance(), nullptr);
  auto binder = Bind("Binder");
  EXPECT_EQ(f->Exceptions(ui::settings::kBinderNoLocalizer), 1u);  // OnEnable's error, logged by the engine
  EXPECT_FALSE(binder->Subscribed());
  EXPECT_THROW(binder->Refresh(), ui::MissingLocalizerError);
  // Entries without a key or target need no localizer.
  binder->Texts = {{title, ""}};
  binder->Images = {{nullptr, "banner"}};
  f->ClearCalls();
  EXPECT_NO_THROW(binder->Refresh());
  EXPECT_EQ(f->Calls(), "refreshed Binder");
}

TEST_F(Binders, ScriptsAddEntriesAndRefreshAndAMissingImageKeyClearsThePicture) {
  localizer->SetLanguage("en");
  auto r = f->host->RunChunk(R"(
    local go = GameObject.New("Scripted")
    local binder = go:AddComponent("LocalizedContentBinder")
    local picture = GameObject.New("Picture"):AddComponent("Image")
    local other = GameObject.New("Other"):AddComponent("Image")
    local label = GameObject.New("Label"):AddComponent("Text")
    binder:AddText(label, "title")
    binder:AddImage(picture, "banner")
    binder:AddImage(other, "missing")
    binder:Refresh()
    local width = picture.sprite.texture.width
    TextLocalizer.Instance:SetLanguage("ar")
    return width, picture.sprite.texture.width, other.sprite == nil, binder.TextCount, binder.ImageCount, label.text
  )");
  EXPECT_EQ(std::get<double>(r.at(0)), 5.0);
  EXPECT_EQ(std::get<double>(r.at(1)), 3.0);
  EXPECT_EQ(std::get<bool>(r.at(2)), true);
  EXPECT_EQ(std::get<double>(r.at(3)), 1.0);
  EXPECT_EQ(std::get<double>(r.at(4)), 2.0);
  EXPECT_EQ(std::get<std::string>(r.at(5)), "AR title");
  EXPECT_EQ(f->Errors("missing: no text in the current language"), 2u);
}

}  // namespace
