#pragma once
// AnimationEvents: the table of methods that key-frame events may call.
// C++ has no reflection, so a component type registers each method that an
// event may name, once (registering again replaces the entry):
//
//   AnimationEvents::Register<Countdown>("PlayBeep", &Countdown::PlayBeep);
//   AnimationEvents::Register<Door>("Say", &Door::Say);  // void Say(const std::string&)
//
// An event calls the method on every component of the animated object whose
// type registered that name.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/component.h"

namespace engine {

class AnimationEvents {
 public:
  template <typename T>
  static void Register(std::string_view function, void (T::*method)()) {
    static_assert(std::is_base_of_v<Component, T>, "event receivers are components");
    Add(function, typeid(T), [method](Component& c, const std::string&) {
      auto* t = dynamic_cast<T*>(&c);
      if (!t) return false;
      (t->*method)();
      return true;
    });
  }
  template <typename T>
  static void Register(std::string_view function, void (T::*method)(const std::string&)) {
    static_assert(std::is_base_of_v<Component, T>, "event receivers are components");
    Add(function, typeid(T), [method](Component& c, const std::string& argument) {
      auto* t = dynamic_cast<T*>(&c);
      if (!t) return false;
      (t->*method)(argument);
      return true;
    });
  }
  // Removes every method that `T` registered (for tests and unloading code).
  template <typename T>
  static void UnregisterAll() {
    RemoveType(typeid(T));
  }

  // Calls `function` on every component of `target` that registered it, in
  // component order. A method that throws is logged and the others still run.
  // Returns how many methods were called.
  static int Send(SceneObject& target, std::string_view function, const std::string& argument);

 private:
  using Invoker = std::function<bool(Component&, const std::string&)>;
  static void Add(std::string_view function, std::type_index type, Invoker invoker);
  static void RemoveType(std::type_index type);
};

}  // namespace engine
