#pragma once
// Scenes by build index and name. A scene is a builder that makes its objects; loading one
// (at the start of the next frame) destroys every object not kept across loads, builds the
// new scene and raises sceneLoaded.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"

namespace engine {

struct Scene {
  int handle = 0;
  int buildIndex = -1;
  std::string name;
  bool IsValid() const { return handle != 0; }
};

enum class LoadSceneMode : int { Single = 0, Additive = 1 };

class SceneList {
 public:
  using Builder = std::function<void()>;
  // The next build index; returns it.
  int Register(std::string name, Builder builder);
  int IndexOf(std::string_view name) const;
  int count() const { return static_cast<int>(scenes_.size()); }

  void RequestLoad(int buildIndex);
  std::optional<int> TakeRequest() { return std::exchange(pending_, std::nullopt); }
  const Builder& builder(int index) const { return scenes_.at(index).builder; }
  const std::string& name(int index) const { return scenes_.at(index).name; }

  Scene active;
  Event<Scene, LoadSceneMode> sceneLoaded;
  int nextHandle = 1;

 private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  std::vector<Entry> scenes_;
  std::optional<int> pending_;
};

// A build index or name that is not in the scene list.
class SceneNotFoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneManager {
 public:
  static void LoadScene(int buildIndex);
  static void LoadScene(std::string_view name);
  static Scene GetActiveScene();
  static int sceneCountInBuildSettings();
  static int SubscribeSceneLoaded(std::function<void(Scene, LoadSceneMode)> handler);
  static void UnsubscribeSceneLoaded(int token);
};

}  // namespace engine
