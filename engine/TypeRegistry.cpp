#include "engine/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/TrailRenderer.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/render/MeshTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystemBehaviour.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayoutTypes.h"
#include "engine/ui/SelectableTypes.h"
#include "engine/SerializedField.h"

namespace engine {

std::string NamespaceOf(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Template arguments may hold "::" of their own: only the text before them names the class.
  const size_t args = name.find('<');
  const size_t last = name.rfind("::", args == std::string::npos ? std::string::npos : args);
  if (last == std::string::npos) return "";
  std::string ns;
  for (size_t i = 0; i < last; ++i) {
    if (name.compare(i, 2, "::") == 0) {
      ns += '.';
      ++i;
    } else {
      ns += name[i];
    }
  }
  return ns;
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

TypeRegistry::TypeRegistry() {
  RegisterAbstract("Component", "");
  RegisterAbstract("Transform", "Component");
  RegisterAbstract("Behaviour", "Component");
  RegisterAbstract("MonoBehaviour", "Behaviour");
  RegisterAbstract("Graphic", "Behaviour");
  RegisterAbstract("BaseMeshEffect", "Behaviour");
  Register<Image>("Image", "Graphic");
  Register<RawImage>("RawImage", "Graphic");
  Register<Text>("Text", "Graphic");
  Register<CanvasRenderer>("CanvasRenderer", "Component");
  Register<RectMask2D>("RectMask2D", "Behaviour");
  Register<Camera>("Camera", "Behaviour");
  RegisterAudioTypes(*this);
  RegisterMeshTypes(*this);
  RegisterAnimationTypes(*this);
  Register<Canvas>("Canvas", "Behaviour");
  Register<Dropdown>("Dropdown", "Behaviour");
  Register<EventSystemBehaviour>("EventSystem", "Behaviour");
  Register<RectTransform>("RectTransform", "Transform");
  RegisterScrollRectType(*this);
  AddFields(*this, "Graphic", Graphic::Fields());
  AddFields(*this, "Image", Image::Fields());
  AddFields(*this, "RawImage", RawImage::Fields());
  AddFields(*this, "Text", Text::Fields());
  AddField("Camera", MakeField("depth", &Camera::depth));
  RegisterUiLayoutTypes(*this);
  RegisterSelectableTypes(*this);
  Register<TrailRenderer>("TrailRenderer", "Behaviour");
  for (const auto& [name, type] : types_) engineTypes_.insert(name);
}

void TypeRegistry::Add(ComponentType type) {
  std::string key = type.name;
  types_.insert_or_assign(std::move(key), std::move(type));
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::TypeNames() const {
  std::vector<std::string> names;
  names.reserve(types_.size());
  for (const auto& [name, type] : types_) names.push_back(name);
  return names;
}

bool TypeRegistry::AddField(std::string_view type, ComponentField field) {
  if (types_.find(type) == types_.end()) return false;
  auto& fields = fields_[std::string(type)];
  for (auto& f : fields)
    if (f.name == field.name) {
      f = std::move(field);
      return true;
    }
  fields.push_back(std::move(field));
  return true;
}

const ComponentField* TypeRegistry::FindField(std::string_view type, std::string_view field) const {
  for (int depth = 0; depth < 64 && !type.empty(); ++depth) {
    const ComponentType* t = Find(type);
    if (!t) return nullptr;
    if (auto it = fields_.find(type); it != fields_.end())
      for (auto& f : it->second)
        if (f.name == field) return &f;
    type = t->base;
  }
  return nullptr;
}

std::vector<const ComponentField*> TypeRegistry::FieldsOf(std::string_view type) const {
  std::vector<const ComponentType*> chain;
  for (int depth = 0; depth < 64 && !type.empty(); ++depth) {
    const ComponentType* t = Find(type);
    if (!t) break;
    chain.push_back(t);
    type = t->base;
  }
  std::vector<const ComponentField*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto f = fields_.find((*it)->name); f != fields_.end())
      for (auto& field : f->second) out.push_back(&field);
  return out;
}

bool TypeRegistry::IsA(std::string_view type, std::string_view ancestor) const {
  for (int depth = 0; depth < 64 && !type.empty(); ++depth) {
    if (type == ancestor) return true;
    const ComponentType* t = Find(type);
    if (!t) return false;
    type = t->base;
  }
  return false;
}

}  // namespace engine
