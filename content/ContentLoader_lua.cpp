// ContentLoader for scripts: ContentLoader.Instance and its loads, called with ':'. Scripts hold
// engine objects by handle only, so every sprite and texture handed to a script is kept alive by
// the loader until the script (or anyone) destroys it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/ContentLoader.h"
#include "content/ContentLuaClasses.h"
#include "luakit/Binder.h"

namespace content {

namespace {
using engine::Sprite;
using engine::Texture2D;
using SpriteFn = std::function<void(std::shared_ptr<Sprite>)>;
using TextureFn = std::function<void(std::shared_ptr<Texture2D>)>;
using UrlSpriteFn = std::function<void(std::string, std::shared_ptr<Sprite>)>;

// The loader is held weakly: a callback waiting in the loader's own tables must not keep it.
std::weak_ptr<ContentLoader> Weak(ContentLoader& loader) { return loader.shared_from_this(); }

template <class T>
std::shared_ptr<T> Kept(const std::weak_ptr<ContentLoader>& loader, std::shared_ptr<T> asset) {
  if (auto l = loader.lock()) l->KeepAlive(asset);
  return asset;
}
}  // namespace

void RegisterContentLoader(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<ContentLoader>(state, "ContentLoader")
      .StaticReadOnly("Instance", [] { return ContentLoader::InstancePtr(); })
      .ReadOnly("MaxConcurrent", &ContentLoader::MaxConcurrent)
      .ReadOnly("TimeoutSeconds", &ContentLoader::TimeoutSeconds)
      .ReadOnly("Running", &ContentLoader::Running)
      .ReadOnly("CacheFolder", &ContentLoader::CacheFolder)
      .Method("SetMaxConcurrent", &ContentLoader::SetMaxConcurrent)
      .Method("SetTimeout", &ContentLoader::SetTimeout)
      .Method("CacheFile", [](const ContentLoader& c, const std::string& url) { return c.CacheFile(url); })
      .Method("LoadAsset", [](ContentLoader& c, const std::string& path) { return Kept(Weak(c), c.LoadAsset(path)); })
      .Method("LoadAssetAsync",
              [](ContentLoader& c, std::string path, SpriteFn fn) {
                c.LoadAssetAsync(std::move(path), [weak = Weak(c), fn](std::shared_ptr<Sprite> s) {
                  if (fn) fn(Kept(weak, std::move(s)));
                });
              })
      .Method("LoadTexture", [](ContentLoader& c, const std::string& path) { return Kept(Weak(c), c.LoadTexture(path)); })
      .Method("LoadTextureAsync",
              [](ContentLoader& c, std::string path, TextureFn fn) {
                c.LoadTextureAsync(std::move(path), [weak = Weak(c), fn](std::shared_ptr<Texture2D> t) {
                  if (fn) fn(Kept(weak, std::move(t)));
                });
              })
      .Method("LoadImage", [](ContentLoader& c, engine::Ref<engine::Image> image,
                              std::string url) { c.LoadImage(std::move(image), std::move(url)); })
      .Method("LoadImage",
              [](ContentLoader& c, std::string url, UrlSpriteFn fn) {
                c.LoadImage(std::move(url), [weak = Weak(c), fn](const std::string& u, std::shared_ptr<Sprite> s) {
                  if (fn) fn(u, Kept(weak, std::move(s)));
                });
              })
      .Method("SetImage", [](ContentLoader&, engine::Image& image,
                             std::shared_ptr<Texture2D> texture) { ContentLoader::SetImage(image, texture); })
      .Method("FindEditorFile", [](ContentLoader&, const std::optional<std::string>& name) {
        return ContentLoader::FindEditorFile(name.value_or(""));
      });
}

}  // namespace content
