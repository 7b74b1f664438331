#pragma once
// The loading overlay between scenes: one panel whose root object survives the scene loads of
// the loading flow (the scene names in UiSettings.h) and is destroyed by the first load of any
// other scene. Scripts show, hide and animate it through GameUtility.ShowLoading and
// GameUtility.SetLoadingState, which reach it through the core's loading-panel hook. A second
// panel that wakes while one exists logs an error and destroys its own root. The instance is
// kept per player. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "core/utility/HostHooks.h"
#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/anim/Animator.h"

namespace ui {

class LoadingPanel : public engine::Behaviour, public core::LoadingPanelControl {
 public:
  static constexpr std::string_view kTypeName = "LoadingPanel";
  std::string_view TypeName() const override { return kTypeName; }

  LoadingPanel();

  // The panel of the current player; null before the first one wakes and once it is destroyed.
  static engine::Ref<LoadingPanel> Instance();

  // The object that is kept across scenes, shown, hidden and destroyed (the panel's own object
  // when none is set before it wakes).
  engine::Ref<engine::GameObject> Root;
  // The animator that SetState triggers; may be none.
  engine::Ref<engine::Animator> Animator;
  // A setting of the panel's own; the host does not read it.
  bool Enabled = true;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Root", &LoadingPanel::Root),
                Field("Animator", &LoadingPanel::Animator),
                Field("Enabled", &LoadingPanel::Enabled));
  }
  // The scenes across which the panel lives (exact, case-sensitive names).
  const std::vector<std::string>& SceneNames() const { return sceneNames_; }

  void SetVisible(bool visible) override;
  // Visibility, then the animator trigger when there is an animator and a trigger (an empty
  // trigger is none).
  void SetState(bool active, std::string_view trigger) override;
  void OnSceneLoaded(const engine::Scene& scene, engine::LoadSceneMode mode);

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> sceneNames_;
  int sceneLoadedToken_ = 0;
};

}  // namespace ui
