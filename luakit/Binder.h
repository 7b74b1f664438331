#pragma once
// Registration of C++ classes for scripts. A class becomes a global table of its name holding
// its constructors (New), static functions and constants (called with '.'); its instances are
// userdata whose methods are called with ':' and whose properties read and write as fields.
//
//   luakit::Class<Counter>(state, "Counter")
//       .Constructor<>()
//       .Constructor<int>()                       // overloads: chosen by count and types, in order
//       .Method("Add", &Counter::Add)             // c:Add(2)
//       .Method("Add", [](Counter& c, const std::string& s) { c.Add(std::stoi(s)); })
//       .Static("Zero", &Counter::Zero)           // Counter.Zero()
//       .Variable("step", &Counter::step)         // c.step = 3
//       .ReadOnly("value", &Counter::value)       // print(c.value)
//       .Equality()                               // c1 == c2 by operator==
//       .ToString([](const Counter& c) { return "Counter " + std::to_string(c.value()); });
//
// Engine objects (classes derived from engine::Object) are held by handle: a destroyed one
// pushes as nil, and using a held one is a Lua error. Other objects are shared with the script
// (std::shared_ptr) or copied into it (by value). An exception escaping a bound function becomes
// a Lua error in the calling script; wrong argument counts or types are clean Lua errors.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "luakit/ScriptArgs.h"
#include "luakit/ScriptState.h"
#include "luakit/detail/Stack.h"

namespace luakit {

namespace detail {
// Binder.cpp: the Lua side of registration.
ClassInfo& DefineClass(StateCore& c, std::string_view name, const void* key, const std::type_info* type,
                       bool engine, bool (*isInstance)(engine::Object*));
ClassInfo& DefineModule(StateCore& c, std::string_view name);
// The class or module registered under `name`; throws BindError when there is none.
ClassInfo& RegisteredByName(StateCore& c, std::string_view name);
// An engine class known only by name (bindings written by hand, luakit/Lua.h).
ClassInfo& DefineNamedClass(StateCore& c, std::string_view name);
void SetBase(ClassInfo& cls, ClassInfo& base, void* (*toBase)(void*));
void AddFunction(ClassInfo& cls, std::string_view name, bool instance, std::unique_ptr<Callable> f);
void AddProperty(ClassInfo& cls, std::string_view name, bool instance, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter);
void AddConstant(ClassInfo& cls, std::string_view name, const ScriptValue& value);
void AddRaw(ClassInfo& cls, std::string_view name, lua_CFunction f);

// A member function as a function taking the registered class first, so that members of an
// unregistered C++ base still bind on the derived class.
template <class T, class F>
struct AsMethod {
  static F Make(F f) { return f; }
};
template <class T, class C, class R, class... A>
struct AsMethod<T, R (C::*)(A...)> {
  static auto Make(R (C::*f)(A...)) {
    return [f](T& self, A... a) -> R { return (self.*f)(std::forward<A>(a)...); };
  }
};
template <class T, class C, class R, class... A>
struct AsMethod<T, R (C::*)(A...) const> {
  static auto Make(R (C::*f)(A...) const) {
    return [f](const T& self, A... a) -> R { return (self.*f)(std::forward<A>(a)...); };
  }
};
template <class T, class C, class R, class... A>
struct AsMethod<T, R (C::*)(A...) noexcept> : AsMethod<T, R (C::*)(A...)> {};
template <class T, class C, class R, class... A>
struct AsMethod<T, R (C::*)(A...) const noexcept> : AsMethod<T, R (C::*)(A...) const> {};

template <class T, class F>
auto MethodCallable(F f) {
  return MakeCallable(AsMethod<T, std::decay_t<F>>::Make(std::move(f)));
}
}  // namespace detail

template <class T>
class ClassBuilder {
  static_assert(std::is_class_v<T>, "only classes can be registered");

 public:
  // Registers the class, or reopens it to add members.
  ClassBuilder(ScriptState& state, std::string_view name) {
    bool (*isInstance)(engine::Object*) = nullptr;
    if constexpr (detail::kIsEngine<T>) isInstance = [](engine::Object* o) { return dynamic_cast<T*>(o) != nullptr; };
    cls_ = &detail::DefineClass(state.core(), name, detail::TypeKey<T>(), &typeid(T), detail::kIsEngine<T>,
                                isInstance);
  }

  // The registered base class (registered before); its members are reachable from this class.
  template <class B>
  ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>, "not a base class");
    detail::ClassInfo* base = cls_->core->FindClass(detail::TypeKey<B>());
    if (!base) throw BindError("base class of " + cls_->name + " is not registered");
    detail::SetBase(*cls_, *base, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  // Class.New(args...): a new object shared with the script. Several are overloads.
  template <class... A>
  ClassBuilder& Constructor() {
    static_assert(!detail::kIsEngine<T>, "engine objects are made by the engine");
    detail::AddFunction(*cls_, "New", false, detail::MakeCallable([](A... a) {
                          return std::make_shared<T>(std::forward<A>(a)...);
                        }));
    return *this;
  }
  // Class.New through a function returning the new object.
  template <class F>
  ClassBuilder& Factory(F f) {
    detail::AddFunction(*cls_, "New", false, detail::MakeCallable(std::move(f)));
    return *this;
  }

  // obj:name(args...): a member function, or a function taking the object first.
  template <class F>
  ClassBuilder& Method(std::string_view name, F f) {
    detail::AddFunction(*cls_, name, true, detail::MethodCallable<T>(std::move(f)));
    return *this;
  }
  // Class.name(args...).
  template <class F>
  ClassBuilder& Static(std::string_view name, F f) {
    detail::AddFunction(*cls_, name, false, detail::MakeCallable(std::move(f)));
    return *this;
  }
  // Class.name as a raw Lua C function.
  ClassBuilder& Raw(std::string_view name, lua_CFunction f) {
    detail::AddRaw(*cls_, name, f);
    return *this;
  }

  // obj.name read and written: a data member.
  template <class M>
  ClassBuilder& Variable(std::string_view name, M T::*member) {
    detail::AddProperty(*cls_, name, true, detail::MakeCallable([member](const T& self) -> const M& {
                          return self.*member;
                        }),
                        detail::MakeCallable([member](T& self, M value) { self.*member = std::move(value); }));
    return *this;
  }
  // obj.name through a getter and a setter (member functions or functions taking the object).
  template <class G, class S>
  ClassBuilder& Property(std::string_view name, G getter, S setter) {
    detail::AddProperty(*cls_, name, true, detail::MethodCallable<T>(std::move(getter)),
                        detail::MethodCallable<T>(std::move(setter)));
    return *this;
  }
  // obj.name read only: a getter or a data member; writing it is a Lua error.
  template <class G>
  ClassBuilder& ReadOnly(std::string_view name, G getter) {
    if constexpr (std::is_member_object_pointer_v<G>) {
      detail::AddProperty(*cls_, name, true, detail::MakeCallable([getter](const T& self) -> const auto& {
                            return self.*getter;
                          }),
                          nullptr);
    } else {
      detail::AddProperty(*cls_, name, true, detail::MethodCallable<T>(std::move(getter)), nullptr);
    }
    return *this;
  }
  // Class.name through functions without an object.
  template <class G, class S>
  ClassBuilder& StaticProperty(std::string_view name, G getter, S setter) {
    detail::AddProperty(*cls_, name, false, detail::MakeCallable(std::move(getter)),
                        detail::MakeCallable(std::move(setter)));
    return *this;
  }
  template <class G>
  ClassBuilder& StaticReadOnly(std::string_view name, G getter) {
    detail::AddProperty(*cls_, name, false, detail::MakeCallable(std::move(getter)), nullptr);
    return *this;
  }
  // Class.name = a fixed value (an enum member, a number, a string).
  ClassBuilder& Constant(std::string_view name, const ScriptValue& value) {
    detail::AddConstant(*cls_, name, value);
    return *this;
  }

  // a == b through T's operator== (otherwise two userdata are equal when they hold one object).
  ClassBuilder& Equality() {
    cls_->eq = [](void* a, void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
    return *this;
  }
  // tostring(obj).
  template <class F>
  ClassBuilder& ToString(F f) {
    cls_->tostring = [f = std::move(f)](void* p) { return std::string(f(*static_cast<const T*>(p))); };
    return *this;
  }

 private:
  detail::ClassInfo* cls_;
};

template <class T>
ClassBuilder<T> Class(ScriptState& state, std::string_view name) {
  return ClassBuilder<T>(state, name);
}

// A global table of functions, properties and constants without instances.
class ModuleBuilder {
 public:
  ModuleBuilder(ScriptState& state, std::string_view name) : cls_(&detail::DefineModule(state.core(), name)) {}
  // The static side of a class or module registered before (a class bound by hand, for
  // instance), reopened to add typed functions, properties and constants.
  static ModuleBuilder StaticsOf(ScriptState& state, std::string_view name) {
    return ModuleBuilder(&detail::RegisteredByName(state.core(), name));
  }

  template <class F>
  ModuleBuilder& Function(std::string_view name, F f) {
    detail::AddFunction(*cls_, name, false, detail::MakeCallable(std::move(f)));
    return *this;
  }
  ModuleBuilder& Raw(std::string_view name, lua_CFunction f) {
    detail::AddRaw(*cls_, name, f);
    return *this;
  }
  template <class G, class S>
  ModuleBuilder& Property(std::string_view name, G getter, S setter) {
    detail::AddProperty(*cls_, name, false, detail::MakeCallable(std::move(getter)),
                        detail::MakeCallable(std::move(setter)));
    return *this;
  }
  template <class G>
  ModuleBuilder& ReadOnly(std::string_view name, G getter) {
    detail::AddProperty(*cls_, name, false, detail::MakeCallable(std::move(getter)), nullptr);
    return *this;
  }
  ModuleBuilder& Constant(std::string_view name, const ScriptValue& value) {
    detail::AddConstant(*cls_, name, value);
    return *this;
  }

 private:
  explicit ModuleBuilder(detail::ClassInfo* cls) : cls_(cls) {}
  detail::ClassInfo* cls_;
};

inline ModuleBuilder Module(ScriptState& state, std::string_view name) { return ModuleBuilder(state, name); }

// A held Lua function as a C++ callable: the arguments pushed by their types, the result read as
// R. A Lua error raises ScriptError; once the reference or its state is gone a call does nothing
// and returns R{}.
template <class R, class... A>
std::function<R(A...)> Delegate(ScriptFunctionRef fn) {
  return detail::MakeDelegate<R, A...>(std::move(fn));
}

// An enum as a global table of numbers: RuntimePlatform.IPhonePlayer == 8.
template <class E>
class EnumBuilder {
  static_assert(std::is_enum_v<E>);

 public:
  EnumBuilder(ScriptState& state, std::string_view name) : module_(state, name) {}
  EnumBuilder& Value(std::string_view name, E value) {
    module_.Constant(name, ScriptValue(value));
    return *this;
  }

 private:
  ModuleBuilder module_;
};

template <class E>
EnumBuilder<E> Enum(ScriptState& state, std::string_view name) {
  return EnumBuilder<E>(state, name);
}

}  // namespace luakit
