/*
 * Header-only templates that stand mostly on their own; the shared piece is detail::TextOf, which
 * the state machine and the cache use for log lines. The state machine's builder writes into
 * StateInfo objects that the machine reads when an event arrives. LazyValue and LimitedCache treat
 * null specially just for types that compare with nullptr, and MemoHashSet follows the engine's
 * frame counter. Nothing here takes a lock, so an instance shared between threads needs locking by
 * its callers.
 */
#pragma once
// Small generic building blocks: an event-driven state machine with a
// fluent builder, a lazy value, a most-recently-used cache, a set rebuilt at
// most once per frame, a process-wide singleton, a read-only map view and
// list helpers.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace Skitmaster {

namespace detail {
// The branch is chosen at compile time, so a state or key type that cannot be printed still
// compiles and logs as "?". A scoped enum without `<<` prints its number: the third value of `enum
// class S { A, B, C }` gives "2".
template <typename T>
std::string TextOf(const T& value) {
  if constexpr (requires(std::ostream& os) { os << value; }) {
    std::ostringstream os;
    os << value;
    return os.str();
  } else if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else {
    return "?";
  }
}
}  // namespace detail

// Both types are std::map keys and so need `<`; TState also needs `==` and a default value.
// _stateInfo is the definition events are looked up in, and _state the value reported to callers.
template <typename TState, typename TEvent>
class FiniteStateMachine {
 public:
  struct Transition {
    TState newState{};
    std::function<bool()> condition;
    std::function<void()> action;
  };
  struct StateInfo {
    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::map<TEvent, Transition> transitions;
  };

  class StateDefinition {
   public:
    StateDefinition& OnEnter(std::function<void()> action) {
      _stateInfo->onEnter = std::move(action);
      // Closes the open transition, so a Goto written after OnEnter throws instead of changing the
      // event before it.
      _currentTransition = nullptr;
      return *this;
    }
    StateDefinition& OnExit(std::function<void()> action) {
      _stateInfo->onExit = std::move(action);
      _currentTransition = nullptr;
      return *this;
    }
    StateDefinition& OnEvent(TEvent event) {
      Transition& t = _stateInfo->transitions[event];
      // The target starts as the state itself, so an event without Goto runs its action and stays:
      // SetState then sees an equal state and returns without exit or enter actions.
      t = Transition{_state, nullptr, nullptr};
      _currentTransition = &t;
      return *this;
    }
    StateDefinition& Goto(TState state) {
      Open().newState = state;
      return *this;
    }
    StateDefinition& If(std::function<bool()> condition) {
      Open().condition = std::move(condition);
      return *this;
    }
    StateDefinition& Do(std::function<void()> action) {
      Open().action = std::move(action);
      return *this;
    }

   private:
    friend class FiniteStateMachine;
    StateDefinition(TState state, std::shared_ptr<StateInfo> info) : _state(state), _stateInfo(std::move(info)) {}
    Transition& Open() {
      if (!_currentTransition) throw engine::InvalidOperationException("no open transition: call OnEvent first");
      return *_currentTransition;
    }
    TState _state;
    std::shared_ptr<StateInfo> _stateInfo;
    Transition* _currentTransition = nullptr;
  };

  FiniteStateMachine() : _stateInfo(NoStateInfo()) {}

  // Registers `state` afresh (replacing an earlier definition).
  StateDefinition DefineState(TState state) {
    auto info = std::make_shared<StateInfo>();
    // If `state` is the current one, _stateInfo still holds the old definition; the new one
    // applies when the state is next entered.
    _stateInfoMap[state] = info;
    return StateDefinition(state, info);
  }

  const TState& State() const {
    if (!_state) throw engine::InvalidOperationException("the state machine has not entered a state yet");
    return *_state;
  }
  void SetState(TState value) {
    if (_stateInitialized && *_state == value) return;
    _stateInitialized = true;
    auto old = _stateInfo;  // kept alive while its exit action runs
    if (old->onExit) old->onExit();
    // Set between the two actions: State() gives the old state inside onExit and the new one
    // inside onEnter.
    _state = value;
    auto it = _stateInfoMap.find(value);
    if (it == _stateInfoMap.end()) {
      engine::Log::Error("Entered undefined state " + detail::TextOf(value));
      _stateInfo = NoStateInfo();
    } else {
      _stateInfo = it->second;
    }
    auto current = _stateInfo;
    if (current->onEnter) current->onEnter();
  }
  void Start(TState initialState) { SetState(initialState); }

  void TriggerEvent(TEvent evnt) {
    auto info = _stateInfo;
    auto it = info->transitions.find(evnt);
    if (it == info->transitions.end()) return;
    const Transition t = it->second;  // a copy: actions may redefine states
    if (t.condition && !t.condition()) return;
    if (t.action) t.action();
    // Runs after the transition's action, so the order is condition, action, exit, enter. If the
    // action itself moved the machine to C, it now goes on from C to newState.
    SetState(t.newState);
  }

  bool Validate(const std::vector<TState>&, const std::vector<TState>&) const { return true; }

 private:
  // One empty definition per machine type, shared by its instances, so _stateInfo is never null
  // and must not be written through.
  static std::shared_ptr<StateInfo> NoStateInfo() {
    static const auto none = std::make_shared<StateInfo>();
    return none;
  }
  std::map<TState, std::shared_ptr<StateInfo>> _stateInfoMap;
  std::optional<TState> _state;
  bool _stateInitialized = false;
  std::shared_ptr<StateInfo> _stateInfo;
};

// A value made by its loader on first read. A null result is not
// remembered, so the next read loads again.
template <typename T>
class LazyValue {
 public:
  explicit LazyValue(std::function<T()> loader) : _loader(std::move(loader)) {}
  const T& Value() {
    // Assigned only once the loader has returned, so a loader that throws leaves the next read to
    // try again.
    if (!_value || !Holds(*_value)) _value = _loader();
    return *_value;
  }
  operator const T&() { return Value(); }  // NOLINT: reads like the value

 private:
  static bool Holds(const T& v) {
    // An int does not compare with nullptr, so a loaded 0 is kept, while a null pointer is loaded
    // again.
    if constexpr (requires { v == nullptr; }) {
      return v != nullptr;
    } else {
      return true;
    }
  }
  std::function<T()> _loader;
  std::optional<T> _value;
};

// Keeps at most `size` entries, dropping the least recently used.
template <typename KeyType, typename ValueType>
class LimitedCache {
 public:
  struct Item {
    KeyType Key;
    ValueType Value;
  };
  explicit LimitedCache(int size) : _size(size) {}
  int Count() const { return static_cast<int>(_cache.size()); }

  void Put(const KeyType& name, ValueType value) {
    if (IsNull(value)) {
      engine::Log::Error("attempting to cache a null sprite");
      return;
    }
    auto it = Find(name);
    if (it != _cache.end()) {
      engine::Log::Info("LimitedCache overwriting value:" + detail::TextOf(name));
      // Overwriting does not refresh the entry's place in the order; Get does.
      it->Value = std::move(value);
    } else {
      _cache.push_back(Item{name, std::move(value)});
    }
    while (static_cast<int>(_cache.size()) > _size) _cache.erase(_cache.begin());
  }
  // Moves the entry to the back and returns a copy of its value. A miss gives ValueType{}, which
  // for int is 0 just like a stored 0, so use ContainsKey to tell them apart.
  ValueType Get(const KeyType& name) {
    auto it = Find(name);
    if (it == _cache.end()) return ValueType{};
    Item item = std::move(*it);
    _cache.erase(it);
    _cache.push_back(std::move(item));
    return _cache.back().Value;
  }
  bool ContainsKey(const KeyType& name) const {
    return std::any_of(_cache.begin(), _cache.end(), [&](const Item& i) { return i.Key == name; });
  }

 private:
  typename std::vector<Item>::iterator Find(const KeyType& name) {
    return std::find_if(_cache.begin(), _cache.end(), [&](const Item& i) { return i.Key == name; });
  }
  static bool IsNull(const ValueType& v) {
    if constexpr (requires { v == nullptr; }) {
      return v == nullptr;
    } else {
      return false;
    }
  }
  std::vector<Item> _cache;  // least recently used first
  int _size;
};

// A set refilled by its refresh action at most once per engine frame.
template <typename T>
class MemoHashSet {
 public:
  explicit MemoHashSet(std::function<void(std::unordered_set<T>&)> refreshAction)
      : _refreshAction(std::move(refreshAction)) {}
  bool TryRefresh() {
    const auto frame = static_cast<long long>(engine::Time::frameCount());
    if (frame == _frameCount) return false;
    _hashset.clear();
    _refreshAction(_hashset);
    // Recorded after the action, so a refresh that throws is tried again in the same frame.
    _frameCount = frame;
    return true;
  }
  bool Contains(const T& obj) {
    TryRefresh();
    return _hashset.contains(obj);
  }
  auto begin() {
    TryRefresh();
    return _hashset.begin();
  }
  // Does not refresh, so begin() must come first, as it does in a range-for loop.
  auto end() { return _hashset.end(); }

 private:
  std::unordered_set<T> _hashset;
  std::function<void(std::unordered_set<T>&)> _refreshAction;
  long long _frameCount = -1;
};

class ListExtensions {
 public:
  // Removes the item at `index` and destroys it (at the end of the frame).
  template <typename T>
  static void RemoveAtAndDestroy(std::vector<T*>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
      throw engine::ArgumentException("RemoveAtAndDestroy: index out of range");
    }
    T* item = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    engine::Object::Destroy(item);
  }
  template <typename T>
  static void RemoveAtAndDestroy(std::vector<engine::Ref<T>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
      throw engine::ArgumentException("RemoveAtAndDestroy: index out of range");
    }
    engine::Ref<T> item = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    engine::Object::Destroy(item.Get());
  }
  // Puts the items in a uniformly random order.
  template <typename T>
  static void Shuffle(std::vector<T>& list) {
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::vector<T> drawn;
    drawn.reserve(list.size());
    while (!list.empty()) {
      // Both bounds are included. The loop condition keeps the list non-empty, since size() - 1
      // would wrap round at 0.
      std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
      const std::size_t i = pick(rng);
      // Drawing from what is left gives each order the same chance: for three items 1/3 * 1/2 * 1
      // = 1/6.
      drawn.push_back(std::move(list[i]));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& item : drawn) list.push_back(std::move(item));
  }
};

}  // namespace Skitmaster

// One process-wide instance of T, made by the first Initialize.
template <typename T>
class Singleton {
 public:
  static std::shared_ptr<T> Instance() { return _instance; }
  // Later factories are not called while an instance exists. A factory that returns null stores
  // nothing, so the next call tries again.
  static std::shared_ptr<T> Initialize(const std::function<std::shared_ptr<T>()>& factory) {
    if (!_instance) _instance = factory();
    return _instance;
  }
  // Drops just this reference; holders of the pointer keep the object alive.
  static void Release() { _instance.reset(); }

 private:
  static inline std::shared_ptr<T> _instance;
};

namespace Vorlo::Core::CollectionUtils {

// A read-only view of a map.
template <typename TKey, typename TValue>
class ImmutableDictionary {
 public:
  // Holds its own map, copied or moved in, so later changes to the caller's map do not show.
  explicit ImmutableDictionary(std::map<TKey, TValue> map) : _map(std::move(map)) {}
  bool ContainsKey(const TKey& key) const { return _map.contains(key); }
  // Throws engine::MissingException for a key that is not present.
  const TValue& operator[](const TKey& key) const {
    auto it = _map.find(key);
    if (it == _map.end()) throw engine::MissingException("ImmutableDictionary: the key is not present");
    return it->second;
  }
  std::size_t Count() const { return _map.size(); }

 private:
  std::map<TKey, TValue> _map;
};

}  // namespace Vorlo::Core::CollectionUtils
