#pragma once
// Component types by name: for adding and looking up components by type name from scripts and
// prefabs, with their serialisable fields (what prefabs set and Instantiate copies). Types
// register once at start-up (each subsystem has one list that registers its own).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {

class Component;
class Object;

// What a serialisable field holds: a flag, a number, a text, a reference to an object of the
// same tree (a game object or a component), or an asset by path.
enum class FieldKind { Bool, Number, Text, ObjectRef, AssetRef };
using FieldValue = std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Object>>;

struct ComponentField {
  std::string name;
  FieldKind kind = FieldKind::Number;
  std::function<FieldValue(const Component&)> get;
  // Receives a value of the field's kind (an object of another type reads as null).
  std::function<void(Component&, const FieldValue&)> set;
};

struct ComponentType {
  std::string name;
  std::string base;  // the registered base type's name ("Behaviour", "Component", ...)
  std::function<std::shared_ptr<Component>()> create;  // null for abstract types
  // The C++ namespace of the type's class, nested names joined by '.' ("core", "engine"); empty when
  // the type was registered without its class.
  std::string nameSpace;
};

// The '.'-joined C++ namespace of a class ("content::BundleManager" gives "content").
std::string NamespaceOf(const std::type_info& type);

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  template <class T>
  void Register(std::string name, std::string base = "Behaviour") {
    Add({std::move(name), std::move(base), [] { return std::shared_ptr<Component>(std::make_shared<T>()); },
         NamespaceOf(typeid(T))});
  }
  void RegisterAbstract(std::string name, std::string base) { Add({std::move(name), std::move(base), nullptr, {}}); }
  template <class T>
  void RegisterAbstract(std::string name, std::string base) {
    Add({std::move(name), std::move(base), nullptr, NamespaceOf(typeid(T))});
  }
  void Add(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  // Every registered type's name, in name order.
  std::vector<std::string> TypeNames() const;
  // True when `type` is `ancestor` or derives from it through registered bases.
  bool IsA(std::string_view type, std::string_view ancestor) const;
  // True for the engine's own types (registered by the engine, not by the host's code).
  bool IsEngineType(std::string_view name) const { return engineTypes_.count(name) > 0; }

  // Adds a serialisable field to a registered type (false when the type is unknown); a
  // component's whole list goes through engine::AddFields (SerializedField.h).
  bool AddField(std::string_view type, ComponentField field);
  // The field of the type or of one of its bases; null when there is none.
  const ComponentField* FindField(std::string_view type, std::string_view field) const;
  // Every field of the type, bases first.
  std::vector<const ComponentField*> FieldsOf(std::string_view type) const;

 private:
  TypeRegistry();
  std::map<std::string, ComponentType, std::less<>> types_;
  std::set<std::string, std::less<>> engineTypes_;
  // Each type's own fields (not its bases'), in the order added.
  std::map<std::string, std::deque<ComponentField>, std::less<>> fields_;  // deque: pointers stay valid
};

}  // namespace engine
