#pragma once
// Engine objects and the handles that reach them. An object is owned by the engine (a game
// object by the player, a component by its game object); everything else holds a Ref, which
// reads as null once the object is destroyed and never dangles.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A handle was used after its object was destroyed (or was never set).
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine's hide flags; DontUnloadUnusedAsset keeps an asset through the unused-asset sweep.
struct HideFlags {
  static constexpr int None = 0;
  static constexpr int DontUnloadUnusedAsset = 0x20;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  static constexpr std::string_view kTypeName = "Object";
  int GetInstanceID() const { return id_; }
  // A component answers its game object's name and renames its object.
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  bool IsDestroyed() const { return destroyed_; }
  int hideFlags = HideFlags::None;
  // The registered type name ("GameObject", "Transform", a component's registry name).
  virtual std::string_view TypeName() const { return "Object"; }

  // Destroy at the end of the frame; DestroyImmediate at once (the object is freed only when
  // no running message still uses it).
  static void Destroy(Object* obj);
  // Destroy once `delay` seconds of game time have passed (at the end of that frame).
  static void Destroy(Object* obj, double delay);
  static void DestroyImmediate(Object* obj);
  static void DontDestroyOnLoad(Object* obj);

 protected:
  explicit Object(std::string name);
  // Runs the destruction of this object (lifecycle messages, detaching); called once.
  virtual void DestroyNow() { destroyed_ = true; }
  void MarkDestroyed() { destroyed_ = true; }

 private:
  friend class Player;
  friend class GameObject;
  int id_;
  std::string name_;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : p_(p) {}
  Ref(std::weak_ptr<T> w) : p_(std::move(w)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.weak()) {}
  // From a raw pointer to a live engine object (uses its shared ownership).
  static Ref FromRaw(T* raw) {
    if (!raw) return {};
    return Ref(std::static_pointer_cast<T>(raw->shared_from_this()));
  }

  // The object while it lives and is not destroyed; null otherwise.
  std::shared_ptr<T> lock() const {
    auto s = p_.lock();
    if (s && s->IsDestroyed()) return nullptr;
    return s;
  }
  T* get() const { return lock().get(); }
  // Throws MissingReferenceError when null: the engine's answer to using a destroyed object.
  T* operator->() const {
    T* t = get();
    if (!t) throw MissingReferenceError("The object of type '" + std::string(TypeLabel()) +
                                        "' has been destroyed but you are still trying to access it.");
    return t;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& o) const { return get() == o.get(); }
  const std::weak_ptr<T>& weak() const { return p_; }

 private:
  static std::string_view TypeLabel() {
    if constexpr (requires { T::kTypeName; }) return T::kTypeName;
    return "Object";
  }
  std::weak_ptr<T> p_;
};

template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(std::dynamic_pointer_cast<T>(r.lock()));
}

}  // namespace engine
