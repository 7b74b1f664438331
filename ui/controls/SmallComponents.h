#pragma once
// Small components that each do one thing: TrailClearer clears a trail when it is enabled (an
// object taken from a pool starts without its old trail); SelfDestroyer destroys its own object
// at once at Start when DestroyNow is set; DebugLogBehaviour writes a debug line at Awake,
// OnEnable, Start, OnDisable and OnDestroy; EmptyBehaviour is a marker with two empty messages.
// ObjectListHolder and the plain data objects are plain classes that only hold data.
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Object.h"
#include "engine/TrailRenderer.h"

namespace ui {

class TrailClearer : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "TrailClearer";
  std::string_view TypeName() const override { return kTypeName; }
  engine::Ref<engine::TrailRenderer> Trail;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("Trail", &TrailClearer::Trail));
  }
  void Clear();
  void OnEnable() override { Clear(); }
};

class SelfDestroyer : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "SelfDestroyer";
  std::string_view TypeName() const override { return kTypeName; }
  bool DestroyNow = false;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("DestroyNow", &SelfDestroyer::DestroyNow));
  }
  void Run();
  void Start() override { Run(); }
};

class DebugLogBehaviour : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "DebugLogBehaviour";
  std::string_view TypeName() const override { return kTypeName; }
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
};

class EmptyBehaviour : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "EmptyBehaviour";
  std::string_view TypeName() const override { return kTypeName; }
  void Start() override {}
  void Update() override {}
};

class ObjectListHolder {
 public:
  std::vector<engine::Ref<engine::Object>> Items;
};

class PlainDataObject {
 public:
  PlainDataObject() = default;
};

class OtherPlainDataObject {
 public:
  OtherPlainDataObject() = default;
};

}  // namespace ui
