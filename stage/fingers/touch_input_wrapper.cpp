/*
 * Serves touch events from a snapshot taken at most once per frame. touchCount and GetTouch both
 * refresh it first, so the count and the indices agree within a frame. Each refresh compares the
 * platform's touches with the previous snapshot and adds a Canceled event for a finger that
 * vanished without an end. The state is static and shared by all callers, and it is reset when the
 * engine changes.
 */
#include "stage/fingers/touch_input_wrapper.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Skitmaster {

std::vector<TouchInputWrapper::MyTouchEvent> TouchInputWrapper::s_cachedTouches;
bool TouchInputWrapper::s_hasCache = false;
std::int64_t TouchInputWrapper::s_cachedFrameIndex = -1;

namespace {

const char* PhaseName(engine::TouchPhase phase) {
  switch (phase) {
    case engine::TouchPhase::Began: return "Began";
    case engine::TouchPhase::Moved: return "Moved";
    case engine::TouchPhase::Stationary: return "Stationary";
    case engine::TouchPhase::Ended: return "Ended";
    case engine::TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

// The engine the cache was filled under: frame counts start again with each
// engine, so a new one starts with an empty cache.
const engine::Engine* s_engine = nullptr;

}  // namespace

void TouchInputWrapper::UpdateCachedTouchEvents() {
  if (engine::Engine::Exists() && s_engine != &engine::Engine::Get()) {
    s_engine = &engine::Engine::Get();
    s_cachedTouches.clear();
    s_hasCache = false;
    s_cachedFrameIndex = -1;
    // Engines are told apart by address, so the pointer is cleared at shutdown; a later engine at
    // the same address would otherwise inherit the old cache.
    engine::Engine::Get().AddShutdownHook([] {
      s_engine = nullptr;
      s_cachedTouches.clear();
      s_hasCache = false;
      s_cachedFrameIndex = -1;
    });
  }
  const auto frame = static_cast<std::int64_t>(engine::Time::frameCount());
  if (s_hasCache && s_cachedFrameIndex == frame) return;

  const std::vector<engine::Touch>& platform = engine::Input::touches();
  std::vector<MyTouchEvent> fresh;
  fresh.reserve(platform.size() + s_cachedTouches.size());
  for (const engine::Touch& t : platform) fresh.emplace_back(t);
  if (s_hasCache) {
    for (const MyTouchEvent& old : s_cachedTouches) {
      // A finger that was already up is expected to be absent; one that is still reported needs no
      // substitute.
      if (old.IsUp() || ContainsFinger(fresh, old._myTouch.fingerId)) continue;
      const std::string id = std::to_string(old._myTouch.fingerId);
      engine::Log::Error("Missing touch event for fingerId = " + id);
      engine::Log::Error(std::string("oldTouch.phase = ") + PhaseName(old._phase) + " oldTouch._myTouch.fingerId = " + id);
      // The cancel carries the last known position. If finger 3 was Moved in the last snapshot and
      // is now absent, callers see it Canceled there and can let go of it.
      fresh.emplace_back(old._myTouch, engine::TouchPhase::Canceled);
    }
  }
  s_cachedFrameIndex = frame;
  // The snapshot is replaced after the loop, which still reads the old one.
  s_cachedTouches = std::move(fresh);
  s_hasCache = true;
}

int TouchInputWrapper::touchCount() {
  UpdateCachedTouchEvents();
  return static_cast<int>(s_cachedTouches.size());
}

// Valid indices run from 0 to touchCount() - 1 within the same frame. Any other is logged and
// answered with a Canceled event for finger 0 at the origin, not an exception.
TouchInputWrapper::MyTouchEvent TouchInputWrapper::GetTouch(int touchIndex) {
  UpdateCachedTouchEvents();
  if (touchIndex < 0 || touchIndex >= static_cast<int>(s_cachedTouches.size())) {
    engine::Log::Error("Invalid touchIndex: " + std::to_string(touchIndex));
    return MyTouchEvent(MyTouch(engine::Vector2(0.0f), 0), engine::TouchPhase::Canceled);
  }
  return s_cachedTouches[static_cast<std::size_t>(touchIndex)];
}

bool TouchInputWrapper::ContainsFinger(const std::vector<MyTouchEvent>& touchList, int fingerId) {
  for (const MyTouchEvent& e : touchList) {
    if (e._myTouch.fingerId == fingerId) return true;
  }
  return false;
}

}  // namespace Skitmaster
