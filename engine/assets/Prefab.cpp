#include "engine/assets/Prefab.h"

#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/SerializedField.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/AssetCast.h"
#include "engine/Transform.h"

namespace engine {

using json = nlohmann::json;

namespace {

const char* KindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "true or false";
    case FieldKind::Number: return "a number";
    case FieldKind::Text: return "a text";
    case FieldKind::ObjectRef: return "{\"object\": path}";
    case FieldKind::AssetRef: return "{\"asset\": path}";
  }
  return "a value";
}

std::string Where(const std::string& path) { return path.empty() ? "the root" : "'" + path + "'"; }

std::string ChildPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

json ParseJson(std::string_view text) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) throw PrefabFormatError("prefab is not JSON");
  return doc;
}

Vector3 ReadVector(const json& node, const char* key, Vector3 fallback) {
  auto it = node.find(key);
  if (it == node.end()) return fallback;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
    throw PrefabFormatError(std::string("\"") + key + "\" is not a list of 3 numbers");
  auto at = [&](size_t i) { return field_detail::ToNumber<float>((*it)[i].get<double>()); };
  return {at(0), at(1), at(2)};
}

Vector2 ReadVector2(const json& node, const char* key, Vector2 fallback) {
  auto it = node.find(key);
  if (it == node.end()) return fallback;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    throw PrefabFormatError(std::string("\"") + key + "\" is not a list of 2 numbers");
  auto at = [&](size_t i) { return field_detail::ToNumber<float>((*it)[i].get<double>()); };
  return {at(0), at(1)};
}

class Reader {
 public:
  explicit Reader(std::string prefabName) : prefab_(std::move(prefabName)) {}

  PrefabNode ReadNode(const json& node, const std::string& path, int depth) {
    if (depth > Prefab::kMaxDepth) throw PrefabFormatError("prefab objects nest deeper than " + std::to_string(Prefab::kMaxDepth));
    if (!node.is_object()) throw PrefabFormatError("an object of the prefab is not a JSON object (" + Where(path) + ")");
    PrefabNode out;
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) throw PrefabFormatError("\"name\" is not a text (" + Where(path) + ")");
      out.name = it->get<std::string>();
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (!it->is_boolean()) throw PrefabFormatError("\"active\" is not true or false (" + Where(path) + ")");
      out.active = it->get<bool>();
    }
    out.position = ReadVector(node, "position", {});
    out.rotation = ReadVector(node, "rotation", {});
    out.scale = ReadVector(node, "scale", {1, 1, 1});
    if (auto it = node.find("rect"); it != node.end()) {
      if (!it->is_object()) throw PrefabFormatError("\"rect\" is not a JSON object (" + Where(path) + ")");
      PrefabNode::RectPlacement r;
      r.anchorMin = ReadVector2(*it, "anchorMin", r.anchorMin);
      r.anchorMax = ReadVector2(*it, "anchorMax", r.anchorMax);
      r.anchoredPosition = ReadVector2(*it, "anchoredPosition", r.anchoredPosition);
      r.sizeDelta = ReadVector2(*it, "sizeDelta", r.sizeDelta);
      r.pivot = ReadVector2(*it, "pivot", r.pivot);
      out.rect = r;
    }
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) throw PrefabFormatError("\"components\" is not a list (" + Where(path) + ")");
      for (const json& c : *it)
        if (auto comp = ReadComponent(c, path)) out.components.push_back(std::move(*comp));
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) throw PrefabFormatError("\"children\" is not a list (" + Where(path) + ")");
      for (const json& child : *it) {
        std::string name = child.is_object() && child.contains("name") && child["name"].is_string()
                               ? child["name"].get<std::string>() : std::string();
        out.children.push_back(ReadNode(child, ChildPath(path, name), depth + 1));
      }
    }
    return out;
  }

  std::vector<std::string> errors;

 private:
  void Error(const std::string& text) {
    std::string line = "Prefab '" + prefab_ + "': " + text;
    Debug::LogError(line);
    errors.push_back(std::move(line));
  }

  std::optional<PrefabComponent> ReadComponent(const json& c, const std::string& path) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      throw PrefabFormatError("a component has no \"type\" text (" + Where(path) + ")");
    PrefabComponent out;
    out.type = c["type"].get<std::string>();
    const ComponentType* type = TypeRegistry::Instance().Find(out.type);
    if (!type || !type->create) {
      Error("unknown component '" + out.type + "' on " + Where(path) + ", skipped");
      return std::nullopt;
    }
    if (auto it = c.find("enabled"); it != c.end()) {
      if (!it->is_boolean()) throw PrefabFormatError("\"enabled\" is not true or false (" + Where(path) + ")");
      out.enabled = it->get<bool>();
    }
    auto fields = c.find("fields");
    if (fields == c.end()) return out;
    if (!fields->is_object()) throw PrefabFormatError("\"fields\" of '" + out.type + "' is not an object (" + Where(path) + ")");
    for (auto& [name, value] : fields->items()) {
      const ComponentField* field = TypeRegistry::Instance().FindField(out.type, name);
      if (!field) {
        Error("unknown field '" + out.type + "." + name + "' on " + Where(path) + ", skipped");
        continue;
      }
      if (auto v = ReadValue(*field, value)) {
        out.fields.emplace_back(field, std::move(*v));
      } else {
        Error("field '" + out.type + "." + name + "' on " + Where(path) + " needs " + KindName(field->kind) + ", skipped");
      }
    }
    return out;
  }

  static std::optional<PrefabValue> ReadValue(const ComponentField& field, const json& v) {
    PrefabValue out;
    out.kind = field.kind;
    if (v.is_null() && (field.kind == FieldKind::ObjectRef || field.kind == FieldKind::AssetRef)) {
      out.isNull = true;
      return out;
    }
    switch (field.kind) {
      case FieldKind::Bool:
        if (!v.is_boolean()) return std::nullopt;
        out.plain = v.get<bool>();
        return out;
      case FieldKind::Number:
        if (!v.is_number()) return std::nullopt;
        out.plain = v.get<double>();
        return out;
      case FieldKind::Text:
        if (!v.is_string()) return std::nullopt;
        out.plain = v.get<std::string>();
        return out;
      case FieldKind::ObjectRef: {
        if (!v.is_object() || !v.contains("object") || !v["object"].is_string()) return std::nullopt;
        out.objectPath = v["object"].get<std::string>();
        if (auto it = v.find("component"); it != v.end()) {
          if (!it->is_string()) return std::nullopt;
          out.componentType = it->get<std::string>();
        }
        return out;
      }
      case FieldKind::AssetRef:
        if (!v.is_object() || !v.contains("asset") || !v["asset"].is_string()) return std::nullopt;
        out.assetPath = v["asset"].get<std::string>();
        return out;
    }
    return std::nullopt;
  }

  std::string prefab_;
};

void CollectAssets(const json& v, std::set<std::string>& out, int depth) {
  if (depth > 4 * Prefab::kMaxDepth) throw PrefabFormatError("prefab nests too deep");
  if (v.is_object()) {
    if (auto it = v.find("asset"); it != v.end() && it->is_string() && v.size() == 1) out.insert(it->get<std::string>());
    for (auto& [k, child] : v.items()) CollectAssets(child, out, depth + 1);
  } else if (v.is_array()) {
    for (auto& child : v) CollectAssets(child, out, depth + 1);
  }
}

}  // namespace

std::shared_ptr<Prefab> Prefab::Parse(std::string_view text, std::string name) {
  json doc = ParseJson(text);
  Reader reader(name);
  PrefabNode root = reader.ReadNode(doc, "", 0);
  return std::make_shared<Prefab>(std::move(name), std::move(root), std::move(reader.errors));
}

std::vector<std::string> Prefab::ReferencedAssets(std::string_view text) {
  json doc = ParseJson(text);
  if (!doc.is_object()) throw PrefabFormatError("prefab is not a JSON object");
  std::set<std::string> paths;
  CollectAssets(doc, paths, 0);
  return {paths.begin(), paths.end()};
}

std::shared_ptr<Object> Prefab::ResolveAsset(const std::string& path) {
  if (auto it = assets_.find(path); it != assets_.end() && it->second && !it->second->IsDestroyed()) return it->second;
  std::shared_ptr<Object> asset;
  for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles())
    if (bundle->ContainsExact(path)) {
      asset = bundle->LoadAsset(path);
      if (asset) break;
    }
  if (!asset) {
    std::filesystem::path p(path);
    asset = Resources::Load((p.parent_path() / p.stem()).generic_string());
  }
  if (!asset) {
    Debug::LogError("Prefab '" + name() + "': asset not found: " + path);
    return nullptr;
  }
  // A picture is kept as a sprite of the whole of it, so every instance shares one sprite.
  if (auto tex = std::dynamic_pointer_cast<Texture2D>(asset))
    asset = WholeSprite(tex);
  assets_[path] = asset;
  return asset;
}

void Prefab::DestroyNow() {
  assets_.clear();
  MarkDestroyed();
}

// ---------------------------------------------------------------------------------------------
// Instantiate

namespace {

struct Built {
  bool byPath = true;  // every object is kept by its path; else only the root (at "")
  std::map<std::string, Ref<GameObject>> objects;  // by path in the tree
};

std::shared_ptr<Object> FindInTree(const Built& built, const PrefabValue& v) {
  auto it = built.objects.find(v.objectPath);
  if (it == built.objects.end()) return nullptr;
  auto go = it->second.lock();
  if (!go || v.componentType.empty()) return go;
  return go->GetComponent(v.componentType).lock();
}

void ApplyTransform(GameObject& go, const PrefabNode& node) {
  if (node.rect) {
    auto r = go.AddComponent<RectTransform>();
    r->SetAnchorMin(node.rect->anchorMin);
    r->SetAnchorMax(node.rect->anchorMax);
    r->SetAnchoredPosition(node.rect->anchoredPosition);
    r->SetSizeDelta(node.rect->sizeDelta);
    r->SetPivot(node.rect->pivot);
  }
  auto t = go.transform();
  if (!t) return;
  if (node.rect) {
    Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, node.position.z});
  } else {
    t->SetLocalPosition(node.position);
  }
  t->SetLocalEulerAngles(node.rotation);
  t->SetLocalScale(node.scale);
}

struct PendingFields {
  std::shared_ptr<Component> component;
  const PrefabComponent* description;
};

// Whether a field of the tree refers to one of its objects: only then are objects found by path.
bool RefersToObjects(const PrefabNode& node) {
  for (const PrefabComponent& c : node.components)
    for (const auto& [field, value] : c.fields)
      if (field->kind == FieldKind::ObjectRef && !value.isNull) return true;
  for (const PrefabNode& child : node.children)
    if (RefersToObjects(child)) return true;
  return false;
}

void BuildNode(Prefab& prefab, const PrefabNode& node, const std::string& path, const Ref<Transform>& parent,
               Built& built, std::vector<PendingFields>& pending, const std::string& rootName) {
  auto go = GameObject::New(parent ? node.name : rootName);
  if (!parent) {
    go->SetActive(false);  // nothing wakes until the whole tree is made
  } else {
    go->transform()->SetParent(parent);
    go->SetActive(node.active);
  }
  ApplyTransform(*go, node);
  if (built.byPath || !parent) built.objects.emplace(path, go);
  for (const PrefabComponent& c : node.components) {
    auto comp = go->AddComponent(c.type).lock();
    if (!comp) continue;
    if (c.enabled)
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) b->SetEnabled(*c.enabled);
    pending.push_back({comp, &c});
  }
  for (const PrefabNode& child : node.children)
    BuildNode(prefab, child, built.byPath ? ChildPath(path, child.name) : std::string(), go->transform(), built,
              pending, rootName);
}

}  // namespace

Ref<GameObject> Instantiate(const std::shared_ptr<Prefab>& prefab) {
  if (!prefab || prefab->IsDestroyed()) throw MissingReferenceError("The prefab you want to instantiate is null.");
  const PrefabNode& root = prefab->root();
  const std::string baseName = root.name.empty() ? prefab->name() : root.name;
  Built built;
  built.byPath = RefersToObjects(root);
  std::vector<PendingFields> pending;
  BuildNode(*prefab, root, "", {}, built, pending, baseName + "(Clone)");
  for (auto& p : pending)
    for (auto& [field, value] : p.description->fields) {
      FieldValue v;
      if (value.isNull) {
        v = std::shared_ptr<Object>();
      } else if (field->kind == FieldKind::ObjectRef) {
        v = FindInTree(built, value);
        if (!std::get<std::shared_ptr<Object>>(v))
          Debug::LogError("Prefab '" + prefab->name() + "': field '" + p.description->type + "." + field->name +
                          "' refers to a missing object '" + value.objectPath + "'");
      } else if (field->kind == FieldKind::AssetRef) {
        v = prefab->ResolveAsset(value.assetPath);
      } else {
        v = value.plain;
      }
      field->set(*p.component, v);
    }
  auto go = built.objects.at("");
  go->SetActive(root.active);
  return go;
}

namespace {
void CloneNode(const GameObject& original, const Ref<Transform>& parent, std::map<const Object*, std::shared_ptr<Object>>& map,
               std::vector<std::pair<const Component*, std::shared_ptr<Component>>>& comps, bool isRoot) {
  auto go = GameObject::New(isRoot ? original.name() + "(Clone)" : original.name());
  if (isRoot) {
    go->SetActive(false);
  } else {
    go->transform()->SetParent(parent);
    go->SetActive(original.activeSelf());
  }
  map[&original] = go.lock();
  if (auto from = original.transform(); from) {
    if (dynamic_cast<const RectTransform*>(from.get())) go->AddComponent<RectTransform>();
    auto to = go->transform();
    to->CopyPlacementFrom(*from);
    map[from.get()] = to.lock();
  }
  for (auto& c : original.components()) {
    if (c->IsDestroyed() || dynamic_cast<const Transform*>(c.get())) continue;
    const ComponentType* type = TypeRegistry::Instance().Find(c->TypeName());
    if (!type || !type->create) {
      Debug::LogError("Instantiate: component '" + std::string(c->TypeName()) + "' on '" + original.name() +
                      "' is not a registered type; not copied");
      continue;
    }
    auto copy = go->AddComponent(c->TypeName()).lock();
    if (!copy) continue;
    if (auto* b = dynamic_cast<const Behaviour*>(c.get()))
      if (auto* nb = dynamic_cast<Behaviour*>(copy.get())) nb->SetEnabled(b->enabled());
    map[c.get()] = copy;
    comps.emplace_back(c.get(), copy);
  }
  auto t = original.transform();
  for (int i = 0; t && i < t->childCount(); ++i)
    if (auto child = t->GetChild(i))
      if (auto cgo = child->gameObject()) CloneNode(*cgo, go->transform(), map, comps, false);
}
}  // namespace

Ref<GameObject> Instantiate(const Ref<GameObject>& original) {
  auto from = original.lock();
  if (!from) throw MissingReferenceError("The object you want to instantiate is null.");
  std::map<const Object*, std::shared_ptr<Object>> map;
  std::vector<std::pair<const Component*, std::shared_ptr<Component>>> comps;
  CloneNode(*from, {}, map, comps, true);
  for (auto& [src, copy] : comps)
    for (const ComponentField* field : TypeRegistry::Instance().FieldsOf(src->TypeName())) {
      FieldValue v = field->get(*src);
      if (field->kind == FieldKind::ObjectRef)
        if (auto* o = std::get_if<std::shared_ptr<Object>>(&v); o && *o)
          if (auto it = map.find(o->get()); it != map.end()) v = it->second;
      field->set(*copy, v);
    }
  auto root = std::static_pointer_cast<GameObject>(map.at(from.get()));
  root->SetActive(from->activeSelf());
  return Ref<GameObject>(root);
}

}  // namespace engine
