/*
 * Keeps one table for the whole program, from method name to the component types that registered
 * it, and calls the matching methods on an object's components. Adding and removing edit the
 * table, while Send works on copies of what it finds.
 */
#include "engine/animation/animation_events.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Entry {
  std::type_index type;
  // Shared, so that the copies made in Send keep an invoker alive even if it is replaced or
  // removed while it runs.
  std::shared_ptr<const std::function<bool(Component&, const std::string&)>> invoke;
};

std::map<std::string, std::vector<Entry>, std::less<>>& Table() {
  static std::map<std::string, std::vector<Entry>, std::less<>> table;
  return table;
}

}  // namespace

void AnimationEvents::Add(std::string_view function, std::type_index type, Invoker invoker) {
  auto fn = std::make_shared<const Invoker>(std::move(invoker));
  auto& entries = Table()[std::string(function)];
  for (Entry& e : entries) {
    if (e.type == type) {
      e.invoke = std::move(fn);
      return;
    }
  }
  entries.push_back({type, std::move(fn)});
}

void AnimationEvents::RemoveType(std::type_index type) {
  for (auto& [name, entries] : Table()) std::erase_if(entries, [&](const Entry& e) { return e.type == type; });
}

int AnimationEvents::Send(SceneObject& target, std::string_view function, const std::string& argument) {
  auto found = Table().find(function);
  if (found == Table().end() || found->second.empty()) return 0;
  // Copies, so that a method may register methods or change the object.
  const std::vector<Entry> entries = found->second;
  const auto components = target.components();
  int called = 0;
  for (const auto& component : components) {
    if (!component || component->IsDestroyed()) continue;
    // Entries match by dynamic_cast, so a component whose base class also registered the name gets
    // both calls.
    for (const Entry& e : entries) {
      // Stays false when the call throws, so only completed calls are counted.
      bool hit = false;
      Guarded([&] { hit = (*e.invoke)(*component, argument); });
      if (hit) ++called;
    }
  }
  return called;
}

}  // namespace engine
