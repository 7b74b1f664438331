#pragma once
// Prefabs: a game-object tree described in JSON, read through the type registry, and
// Instantiate, which makes live copies of a prefab or of a live object. The format:
//   {"name": "Panel", "active": true, "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//    "components": [{"type": "Image", "enabled": true, "fields": {"sprite": {"asset": "ui/coin.png"}}}],
//    "children": [ ...objects of the same shape... ]}
// A UI object adds "rect": {"anchorMin": [x,y], "anchorMax": [x,y], "anchoredPosition": [x,y],
// "sizeDelta": [w,h], "pivot": [x,y]} (each optional) and gets a RectTransform; its "position"
// then only gives z.
// Field values: true/false, numbers, texts, {"object": "Child/Path", "component": "Type"} (an
// object of the same prefab, "" for the root; "component" optional) and {"asset": "path"} (an
// asset by its path: an entry of an open bundle of that exact name, else the resource of that
// path without its extension); null clears. A component type or field the registry does not
// know is one error line naming the prefab and the field; the rest of the prefab still loads.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/TypeRegistry.h"

namespace engine {

// The prefab text is not JSON, or not an object tree of the format above (bad member types,
// nesting deeper than kMaxDepth).
class PrefabFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PrefabValue {
  FieldKind kind = FieldKind::Number;
  bool isNull = false;
  FieldValue plain;          // Bool, Number, Text
  std::string objectPath;    // ObjectRef
  std::string componentType; // ObjectRef to a component; empty for the game object
  std::string assetPath;     // AssetRef
};

struct PrefabComponent {
  std::string type;
  std::optional<bool> enabled;
  std::vector<std::pair<const ComponentField*, PrefabValue>> fields;
};

struct PrefabNode {
  std::string name;
  bool active = true;
  Vector3 position, rotation, scale{1, 1, 1};
  struct RectPlacement {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, anchoredPosition, sizeDelta{100, 100}, pivot{0.5f, 0.5f};
  };
  std::optional<RectPlacement> rect;
  std::vector<PrefabComponent> components;
  std::vector<PrefabNode> children;
};

class Prefab : public Object {
 public:
  static constexpr std::string_view kTypeName = "Prefab";
  static constexpr int kMaxDepth = 64;
  std::string_view TypeName() const override { return kTypeName; }

  // Reads the text; unknown types and fields are logged (and listed in errors()). Throws
  // PrefabFormatError.
  static std::shared_ptr<Prefab> Parse(std::string_view json, std::string name);
  // Every asset path the text refers to, sorted, without the registry (for the content packer).
  // Throws PrefabFormatError.
  static std::vector<std::string> ReferencedAssets(std::string_view json);

  const PrefabNode& root() const { return root_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // The asset at a path, found once and then kept with the prefab; null (and an error line) when
  // no open bundle or resource has it.
  std::shared_ptr<Object> ResolveAsset(const std::string& path);

  Prefab(std::string name, PrefabNode root, std::vector<std::string> errors)
      : Object(std::move(name)), root_(std::move(root)), errors_(std::move(errors)) {}

 protected:
  void DestroyNow() override;

 private:
  PrefabNode root_;
  std::vector<std::string> errors_;
  std::map<std::string, std::shared_ptr<Object>, std::less<>> assets_;
};

// A new root object copied from the prefab, named after it with "(Clone)": every object,
// component and field is made first, then the tree is activated (Awake and OnEnable in the
// engine's order). The copy shares nothing with the prefab but its assets.
Ref<GameObject> Instantiate(const std::shared_ptr<Prefab>& prefab);
// A copy of a live object and its children, with the registered fields of every registered
// component; references inside the copied tree point to the copies.
Ref<GameObject> Instantiate(const Ref<GameObject>& original);

}  // namespace engine
