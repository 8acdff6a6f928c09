#pragma once
#include <functional>
#include <memory>

// One process-wide instance of T, made by the first Initialize.
template <typename T>
class Singleton {
 public:
  static std::shared_ptr<T> Instance() { return _instance; }
  static std::shared_ptr<T> Initialize(const std::function<std::shared_ptr<T>()>& factory) {
    if (!_instance) _instance = factory();
    return _instance;
  }
  static void Release() { _instance.reset(); }

 private:
  static inline std::shared_ptr<T> _instance;
};
