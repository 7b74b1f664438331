#pragma once
// Component types by name: for adding and looking up components by type name from scripts and
// prefabs. Types register once at start-up (each subsystem has one list that registers its own).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class Component;

struct ComponentType {
  std::string name;
  std::string base;  // the registered base type's name ("Behaviour", "Component", ...)
  std::function<std::shared_ptr<Component>()> create;  // null for abstract types
};

class TypeRegistry {
 public:
  static TypeRegistry& Global();

  template <class T>
  void Register(std::string name, std::string base = "Behaviour") {
    Add({std::move(name), std::move(base), [] { return std::shared_ptr<Component>(std::make_shared<T>()); }});
  }
  void RegisterAbstract(std::string name, std::string base) { Add({std::move(name), std::move(base), nullptr}); }
  void Add(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  // True when `type` is `ancestor` or derives from it through registered bases.
  bool IsA(std::string_view type, std::string_view ancestor) const;
  // True for the engine's own types (registered by the engine, not by the host's code).
  bool IsEngineType(std::string_view name) const { return engineTypes_.count(name) > 0; }

 private:
  TypeRegistry();
  std::map<std::string, ComponentType, std::less<>> types_;
  std::set<std::string, std::less<>> engineTypes_;
};

}  // namespace engine
