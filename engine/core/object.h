#pragma once
// Object: the base of everything the engine names and destroys.
// Ref<T>: the weak handle that every non-owner holds; it reads as empty once
// its object is destroyed. WhileAlive: a callback into an object's method
// that does nothing once the object is gone.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/exception.h"

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::int64_t GetInstanceID() const { return id_; }

  // True once the object has been destroyed (the end-of-frame destruction of
  // Destroy, or DestroyImmediate). Handles read as empty from then on.
  bool IsDestroyed() const { return destroyed_; }

  // Destroys the object at the end of the current frame. Scene objects take
  // their children and components with them; a component leaves its object.
  static void Destroy(Object* object);
  // Destroys the object now. Prefer Destroy: few places need this.
  static void DestroyImmediate(Object* object);

 protected:
  explicit Object(std::string name = {});
  // A copy is a new object: a fresh id, not destroyed.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

  void MarkDestroyed() { destroyed_ = true; }
  // Called by Destroy/DestroyImmediate; scene objects and components override.
  virtual void DestroyNow();

 private:
  friend class Engine;
  std::string name_;
  std::int64_t id_;
  bool destroyed_ = false;
  bool destroyPending_ = false;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: nothing converts to an empty handle
  Ref(T* object) {        // NOLINT: raw pointers from the engine convert freely
    if (object) {
      weak_ = object->weak_from_this();
      ptr_ = object;
    }
  }
  Ref(const std::shared_ptr<T>& object) : Ref(object.get()) {}  // NOLINT
  template <typename U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}  // NOLINT

  // The object, or nullptr once it is destroyed (or was never set).
  T* Get() const {
    if (!ptr_ || weak_.expired() || ptr_->IsDestroyed()) return nullptr;
    return ptr_;
  }
  explicit operator bool() const { return Get() != nullptr; }
  // Dereferencing a destroyed handle is an error that names the type.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  template <typename U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  void Reset() {
    weak_.reset();
    ptr_ = nullptr;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T* Checked() const {
    T* p = Get();
    if (!p) throw MissingException("the object has been destroyed or was never set");
    return p;
  }
  std::weak_ptr<Object> weak_;
  T* ptr_ = nullptr;
};

// A callback that calls `method` on `object` with the callback's arguments
// while the object lives, and does nothing once it has been destroyed: what
// a listener, a timer or a button hands back to an object that may be gone
// by the time it fires.
template <typename T, typename U, typename... Args>
  requires std::derived_from<T, U>
auto WhileAlive(T* object, void (U::*method)(Args...)) {
  return [self = Ref<T>(object), method](Args... args) {
    if (T* alive = self.Get()) (alive->*method)(std::forward<Args>(args)...);
  };
}
template <typename T, typename U, typename... Args>
  requires std::derived_from<T, U>
auto WhileAlive(const Ref<T>& object, void (U::*method)(Args...)) {
  return WhileAlive(object.Get(), method);
}

}  // namespace engine
