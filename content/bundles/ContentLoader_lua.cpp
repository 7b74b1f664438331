// ContentLoader for scripts: ContentLoader.Instance and its loads, called with ':'. Scripts hold
// engine objects by handle only; the loader keeps the pictures it makes (see KeepAlive), and
// assets from bundles live as long as their bundle holds them.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/bundles/BundlesLuaClasses.h"
#include "content/bundles/ContentLoader.h"
#include "luakit/Binder.h"

namespace content {

namespace {
using engine::Sprite;
using engine::Texture2D;
using SpriteFn = std::function<void(std::shared_ptr<Sprite>)>;
using TextureFn = std::function<void(std::shared_ptr<Texture2D>)>;
using UrlSpriteFn = std::function<void(std::string, std::shared_ptr<Sprite>)>;
}  // namespace

// Publishes the loader to scripts as a class whose Instance property yields the shared loader,
// creating it on first use. Most entries go straight to the C++ method; small lambdas stand in
// where a script value has to be turned into a view, a moved string or a callback of another
// shape. LoadImage is registered twice, once for an image reference and once for a URL with a
// callback, mirroring the two C++ overloads. Static helpers take an unused loader argument so that
// scripts can call them with ':' like the rest.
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
      .Method("LoadAsset", [](ContentLoader& c, const std::string& path) { return c.LoadAsset(path); })
      .Method("LoadAssetAsync",
              [](ContentLoader& c, std::string path, SpriteFn fn) { c.LoadAssetAsync(std::move(path), std::move(fn)); })
      .Method("LoadTexture", [](ContentLoader& c, const std::string& path) { return c.LoadTexture(path); })
      .Method("LoadTextureAsync",
              [](ContentLoader& c, std::string path, TextureFn fn) { c.LoadTextureAsync(std::move(path), std::move(fn)); })
      .Method("LoadImage", [](ContentLoader& c, engine::Ref<engine::Image> image,
                              std::string url) { c.LoadImage(std::move(image), std::move(url)); })
      .Method("LoadImage",
              [](ContentLoader& c, std::string url, UrlSpriteFn fn) {
                // Bridges two callback types: the loader passes the URL by reference, while the
                // script function takes its own string. The function is copied into the lambda
                // because the picture may arrive long after this call has returned.
                c.LoadImage(std::move(url), [fn](const std::string& u, std::shared_ptr<Sprite> s) {
                  if (fn) fn(u, std::move(s));
                });
              })
      .Method("SetImage", [](ContentLoader&, engine::Image& image,
                             std::shared_ptr<Texture2D> texture) { ContentLoader::SetImage(image, texture); })
      .Method("FindEditorFile", [](ContentLoader&, const std::optional<std::string>& name) {
        // A missing name is passed on as empty text, because FindEditorFile takes a view and has
        // no form for an absent value.
        return ContentLoader::FindEditorFile(name.value_or(""));
      });
}

}  // namespace content
