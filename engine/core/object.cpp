/*
 * Numbers objects and carries out their destruction, either queued on the engine or, when no
 * engine exists, at once.
 */
#include "engine/core/object.h"

#include <atomic>

#include "engine/core/engine.h"

namespace engine {

namespace {
std::int64_t NextInstanceId() {
  static std::atomic<std::int64_t> next{1};
  return next.fetch_add(1);
}
}  // namespace

Object::Object(std::string name) : name_(std::move(name)), id_(NextInstanceId()) {}

Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), id_(NextInstanceId()) {}

void Object::DestroyNow() { MarkDestroyed(); }

void Object::Destroy(Object* object) {
  if (!object || object->destroyed_ || object->destroyPending_) return;
  // Set before queueing, so a second Destroy does not queue the object again.
  object->destroyPending_ = true;
  if (Engine::Exists()) {
    Engine::Get().QueueDestroy(object);
  } else {
    DestroyImmediate(object);
  }
}

void Object::DestroyImmediate(Object* object) {
  // A pending object passes this test, since Destroy itself can come here with that flag set.
  if (!object || object->destroyed_) return;
  object->DestroyNow();
}

}  // namespace engine
