/*
 * Runs tweens from one Manager, which owns the cores in a slot table and hands out handles of slot
 * and generation. Each frame the engine's Animate hook calls Update, which goes through Step and
 * Evaluate to ApplyAt, where time becomes eased progress for the core's Apply. A CustomCore passes
 * that progress to a function; a SequenceCore turns it into a time on its own line and evaluates
 * its children with it. Finish and Release retire a slot at once, but the object stays until the
 * outermost Busy scope ends.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace platform::tween {

template <>
engine::Quaternion TweenLerp(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
  // A quaternion and its negative are the same rotation; a negative dot product means `b` lies on
  // the far side, so -b gives the shorter arc.
  engine::Quaternion to = glm::dot(a, b) < 0.0f ? -b : b;
  // Ends exactly on the value the caller gave, sign included, without rounding from slerp.
  if (t == 1.0f) return b;
  return glm::slerp(a, to, t);
}

template <>
engine::Color TweenLerp(const engine::Color& a, const engine::Color& b, float t) {
  return a + (b - a) * t;
}

namespace detail {

// A tween still in its delay counts as Running. Failed means the start action, the ease or the
// setter threw; a throwing OnUpdate does not cause it, as SafeCall drops the result.
enum class StepResult { Running, Ended, Failed };

struct Core {
  virtual ~Core() = default;
  virtual void Startup() {}
  // `eased` is the eased progress of the current loop; `atEnd` is set on the
  // step that ends the loop.
  virtual void Apply(float eased, bool atEnd) = 0;
  virtual void OnLoopStart() {}
  virtual bool IsSequence() const { return false; }

  // Configuration.
  float duration = 0.0f;
  float delay = 0.0f;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  // Wins over `ease` while set; when empty, `ease` applies.
  EaseFunction customEase;
  float overshoot = kDefaultOvershoot;
  float period = 0.0f;
  // Kept apart from `target`, which is empty both when none was set and when the object is gone;
  // only the second may drop the tween.
  bool hasTarget = false;
  // Only compared with the pointer given to Kill and IsTweening, not followed.
  const engine::Object* targetRaw = nullptr;
  engine::Ref<engine::Object> target;
  bool ignoreTimeScale = false;
  std::function<void()> onComplete, onKill, onUpdate;

  // State.
  double position = 0.0;  // seconds since the tween was made, delay included (double: no drift)
  // -1 until a loop has been entered, which makes the next Evaluate call OnLoopStart.
  int currentLoop = -1;
  // Set once the delay is over, just before Startup; delay and loops are fixed from then on.
  bool started = false;
  // Set by the manager's first step, even during the delay. From then on the tween cannot join a
  // sequence, and a sequence takes no more items.
  bool stepped = false;
  // Belongs to a sequence, which evaluates it on its own time; the manager's loops pass it over.
  bool nested = false;
  bool finished = false;
  std::uint64_t createdFrame = 0;
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;

  bool TargetGone() const { return hasTarget && !target; }
};

struct CustomCore final : Core {
  std::function<void()> startup;
  std::function<void(float)> apply;
  void Startup() override {
    if (startup) startup();
  }
  void Apply(float eased, bool) override {
    if (apply) apply(eased);
  }
};

struct SequenceCore final : Core {
  struct Item {
    // A handle instead of a pointer, so a child released early is simply not found.
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool isCallback = false;
    float start = 0.0f;
    std::function<void()> callback;
    bool done = false;
  };
  std::vector<Item> items;
  float extent = 0.0f;      // end of the appended intervals
  float lastStart = 0.0f;   // where Join places a tween

  SequenceCore() { ease = Ease::Linear; }
  bool IsSequence() const override { return true; }
  float ComputeDuration() const;
  // Keeps the items sorted by start, which Apply relies on to stop early. upper_bound places a new
  // item behind those with the same start, so ties run in the order they were added.
  void Add(Item item) {
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](float s, const Item& i) { return s < i.start; });
    items.insert(at, std::move(item));
  }
  void Apply(float eased, bool atEnd) override;
  void OnLoopStart() override;
};

class Manager {
 public:
  static Manager& Get() {
    static Manager manager;
    return manager;
  }

  Settings settings;

  // A handle matches only while its slot has the same generation: after Release raises 1 to 2, a
  // handle with 1 finds nothing, even when the slot holds a new tween.
  Core* Find(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.core.get() : nullptr;
  }

  // The tween is owned and active from here on, so it runs even if the caller drops the handle.
  // Cores sit behind unique_ptr, so the pointers in active_ stay valid when slots_ grows.
  Tween Register(std::unique_ptr<Core> core) {
    EnsureHooked();
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    core->slot = index;
    core->generation = s.generation;
    core->createdFrame = CurrentFrame();
    active_.push_back(core.get());
    s.core = std::move(core);
    return Tween(index, s.generation);
  }

  void EnsureHooked() {
    if (!engine::Engine::Exists()) return;
    engine::Engine* e = &engine::Engine::Get();
    if (hookedEngine_ == e) return;
    // The guard lives in the hook; when the engine drops its hooks (it is
    // being destroyed) every tween goes with it.
    struct Guard {
      ~Guard() { Manager::Get().OnEngineGone(); }
    };
    // Copies of the hook's closure share this guard, so OnEngineGone runs only when the last copy
    // is destroyed.
    auto guard = std::make_shared<Guard>();
    e->AddPhaseHook(engine::FramePhase::Animate, [guard] {
      Manager::Get().Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime(),
                            engine::Time::frameCount());
    });
    hookedEngine_ = e;
  }

  std::uint64_t CurrentFrame() const {
    return engine::Engine::Exists() ? engine::Time::frameCount() : manualFrame_;
  }

  // Keeps released tweens alive while code of the library is on the stack;
  // the outermost scope frees them.
  struct Busy {
    Busy() { ++Manager::Get().depth_; }
    ~Busy() {
      Manager& m = Manager::Get();
      if (--m.depth_ == 0) m.Flush();
    }
  };

  void Flush() {
    // Must come before the graveyard is cleared: the test reads cores that the graveyard still
    // owns.
    std::erase_if(active_, [](Core* c) { return c->finished || c->nested; });
    graveyard_.clear();
  }

  void Update(float dt, float unscaledDt, std::uint64_t frame) {
    // A callback that calls Update again would step the tweens twice, so the inner call does
    // nothing.
    if (updating_) return;
    Busy busy;
    updating_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{updating_};
    // Goes by index and reads the size anew, since callbacks may add tweens and make active_
    // reallocate. Entries are removed only in Flush, so no index shifts meanwhile.
    for (std::size_t i = 0; i < active_.size(); ++i) {
      Core* c = active_[i];
      if (c->finished || c->nested) continue;
      if (c->TargetGone()) {
        if (settings.logLevel >= LogLevel::Verbose) engine::Log::Info("tween dropped: its target was destroyed");
        Release(*c, true);
        continue;
      }
      const float step = c->createdFrame == frame ? 0.0f : (c->ignoreTimeScale ? unscaledDt : dt);
      Step(*c, step);
    }
  }

  void ManualUpdate(float dt, float unscaledDt) {
    Update(dt, unscaledDt, CurrentFrame());
    // Raised after the update, so a tween made between two manual updates carries the frame number
    // of the next one and gets its step of 0 there.
    ++manualFrame_;
  }

  void Step(Core& c, float dt) {
    c.stepped = true;
    c.position += dt;
    const StepResult r = Evaluate(c, c.position);
    // Reading `c` is still valid here, because the graveyard holds it until Update's Busy scope
    // closes.
    if (c.finished) return;  // killed by one of its own callbacks
    if (r == StepResult::Failed) {
      Release(c, true);
    } else if (r == StepResult::Ended) {
      Finish(c, true);
    }
  }

  // Brings `c` to `pos` seconds after it was made (delay included).
  StepResult Evaluate(Core& c, double pos) {
    if (pos < c.delay) return StepResult::Running;
    const double p = pos - c.delay;
    if (!c.started) {
      c.started = true;
      // Fixes the length for the whole run: a child dropped later leaves its time empty instead of
      // shortening the sequence.
      if (c.IsSequence()) c.duration = static_cast<SequenceCore&>(c).ComputeDuration();
      if (!Guarded([&] { c.Startup(); })) return StepResult::Failed;
    }
    const float dur = c.duration;
    int loop = 0;
    float local = 0.0f;
    bool ended = false;
    // Written as a negation so that NaN also lands here, before the division by `dur` below.
    if (!(dur > 0.0f)) {
      ended = true;
    } else if (c.loops >= 0 && p >= static_cast<double>(dur) * std::max(c.loops, 1)) {
      // At the exact end floor would give one loop too many: with a duration of 0.5 and 3 loops, p
      // = 1.5 gives 3, while the last loop is 2 and must stand at its full length.
      loop = std::max(c.loops, 1) - 1;
      local = dur;
      ended = true;
    } else {
      // With a duration of 0.5, p = 1.2 gives loop 2 and a local time of 0.2.
      loop = static_cast<int>(std::floor(p / dur));
      local = static_cast<float>(p - static_cast<double>(loop) * dur);
    }
    if (loop != c.currentLoop) {
      // Brings the loop being left to its end first, as a frame rarely lands on it exactly; a
      // sequence thereby runs the items it had not reached. OnLoopStart must follow, because it
      // clears their done marks.
      if (c.currentLoop >= 0 && !ApplyAt(c, c.currentLoop, dur, true)) return StepResult::Failed;
      c.currentLoop = loop;
      c.OnLoopStart();
    }
    if (!ApplyAt(c, loop, local, ended)) return StepResult::Failed;
    if (c.onUpdate) SafeCall(c.onUpdate);
    return ended ? StepResult::Ended : StepResult::Running;
  }

  bool ApplyAt(Core& c, int loop, float local, bool atEnd) {
    const float dur = c.duration;
    // Odd loops of a Yoyo run the clock backwards: with a duration of 2, a local time of 0.5 in
    // loop 1 is eased as 1.5, and the loop ends at time 0.
    const bool backward = c.loopType == LoopType::Yoyo && !c.IsSequence() && (loop % 2) == 1;
    const float time = backward ? dur - local : local;
    return Guarded([&] {
      float e = 1.0f;
      if (dur > 0.0f) {
        e = c.customEase ? c.customEase(time, dur, c.overshoot, c.period)
                         : tween::Evaluate(c.ease, time, dur, c.overshoot, c.period);
      } else if (backward) {
        e = 0.0f;
      }
      c.Apply(e, atEnd && !backward);
    });
  }

  // Jumps to the end of the last loop (of the current one when looping forever).
  void ForceEnd(Core& c) {
    // A tween that never started is first evaluated at the end of its delay, so that Startup has
    // read the start values before the jump.
    if (!c.started && Evaluate(c, c.delay) == StepResult::Failed) return;
    if (c.finished) return;
    // For a Yoyo the last loop decides where it lands: with 2 loops that is loop 1, which runs
    // backward and ends on the start value.
    const int last = c.loops < 0 ? std::max(c.currentLoop, 0) : std::max(c.loops, 1) - 1;
    if (ApplyAt(c, last, c.duration, true) && c.onUpdate) SafeCall(c.onUpdate);
  }

  void Kill(Core& c, bool complete) {
    if (c.finished) return;
    if (complete) {
      ForceEnd(c);
      if (c.finished) return;
    }
    Finish(c, complete);
  }

  // Stops `c` with its callbacks: OnComplete when it completed, then OnKill.
  void Finish(Core& c, bool completed) {
    // Set before the callbacks, so that inside them the handle already reads as inactive and a
    // second Kill does nothing.
    c.finished = true;
    if (completed && c.onComplete) SafeCall(c.onComplete);
    if (c.onKill) SafeCall(c.onKill);
    Release(c, false);
  }

  // Frees the slot of `c` (and its nested tweens); the object itself is kept
  // until the end of the current update, as code may still run inside it.
  void Release(Core& c, bool quiet) {
    // Nested tweens stay alive after they end, so their OnKill runs here, when the sequence stops,
    // unless `quiet` is set. Marking each child finished first keeps its handle inactive during
    // that callback.
    c.finished = true;
    if (c.IsSequence()) {
      for (auto& item : static_cast<SequenceCore&>(c).items) {
        if (item.isCallback) continue;
        Core* child = Find(item.slot, item.generation);
        if (!child || child->finished) continue;
        child->finished = true;
        if (!quiet && child->onKill) SafeCall(child->onKill);
        Release(*child, quiet);
      }
    }
    // Looked up only after the callbacks above, since one of them may register a tween and move
    // the table. If the slot no longer holds `c`, it was released already and must not be freed
    // twice.
    Slot& s = slots_[c.slot];
    if (s.core.get() != &c) return;
    ++s.generation;
    graveyard_.push_back(std::move(s.core));
    free_.push_back(c.slot);
  }

  void KillOne(Core& c, bool complete) {
    Busy busy;
    Kill(c, complete);
  }

  bool Any(const std::function<bool(Core&)>& pred) const {
    for (Core* c : active_) {
      if (!c->finished && !c->nested && pred(*c)) return true;
    }
    return false;
  }

  int KillWhere(const std::function<bool(Core&)>& pred, bool complete) {
    Busy busy;
    // Collected as handles first, because callbacks may stop other victims. If the OnKill of the
    // first kills the second, Find returns null and the second is not counted.
    std::vector<Tween> victims;
    for (Core* c : active_) {
      if (!c->finished && !c->nested && pred(*c)) victims.push_back(Tween(c->slot, c->generation));
    }
    int count = 0;
    for (auto& t : victims) {
      if (Core* c = Find(t.slot_, t.generation_); c && !c->finished) {
        Kill(*c, complete);
        ++count;
      }
    }
    return count;
  }

  int ActiveCount() const {
    int n = 0;
    for (Core* c : active_) n += (!c->finished && !c->nested) ? 1 : 0;
    return n;
  }

  void OnEngineGone() {
    Busy busy;
    // Allows a later engine to be hooked, even at the same address. The tweens are then released
    // quietly, so no callback runs while the engine goes down.
    hookedEngine_ = nullptr;
    auto all = active_;
    for (Core* c : all) {
      if (!c->finished && !c->nested) Release(*c, true);
    }
  }

  template <typename F>
  bool Guarded(F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      if (settings.logLevel >= LogLevel::Errors) engine::Log::Exception(e);
    } catch (...) {
      if (settings.logLevel >= LogLevel::Errors) engine::Log::Error("a tween threw a non-standard exception");
    }
    return false;
  }
  // Drops the result, so a throwing callback is logged, if the level allows, but does not stop the
  // tween.
  void SafeCall(const std::function<void()>& f) {
    Guarded([&] { f(); });
  }

  void Warn(const std::string& message) const {
    if (settings.logLevel >= LogLevel::Warnings) engine::Log::Warning(message);
  }

 private:
  struct Slot {
    std::unique_ptr<Core> core;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Core*> active_;
  std::vector<std::unique_ptr<Core>> graveyard_;
  engine::Engine* hookedEngine_ = nullptr;
  std::uint64_t manualFrame_ = 0;
  int depth_ = 0;
  bool updating_ = false;
};

// Full span of a child inside a sequence: a delay of 0.5 with 3 loops of 1 second gives 3.5. A
// duration of 0 or less adds only the delay.
float ChildLength(const Core& c) {
  float len = c.IsSequence() ? static_cast<const SequenceCore&>(c).ComputeDuration() : c.duration;
  if (!(len > 0.0f)) len = 0.0f;
  return c.delay + len * static_cast<float>(std::max(c.loops, 1));
}

// The latest end among the items and intervals. Appending 1 s and 2 s, then joining 3 s, gives
// starts 0, 1 and 1 and ends 1, 3 and 4, so the length is 4.
float SequenceCore::ComputeDuration() const {
  float d = extent;
  for (const auto& item : items) {
    float end = item.start;
    if (!item.isCallback) {
      if (const Core* child = Manager::Get().Find(item.slot, item.generation)) end += ChildLength(*child);
    }
    d = std::max(d, end);
  }
  return d;
}

void SequenceCore::Apply(float eased, bool atEnd) {
  Manager& m = Manager::Get();
  // Clamped, so an overshooting ease cannot leave the timeline; at the end the exact duration is
  // used, so rounding cannot miss the last items.
  float tl = atEnd ? duration : std::clamp(eased * duration, 0.0f, duration);
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    if (item.done) continue;
    if (tl < item.start) break;
    if (item.isCallback) {
      item.done = true;
      if (item.callback) m.SafeCall(item.callback);
    } else {
      Core* child = m.Find(item.slot, item.generation);
      if (!child || child->finished) {
        item.done = true;
      } else if (child->TargetGone()) {
        item.done = true;
        m.Release(*child, true);
      } else {
        // Counted from the item's start with the child's delay included, as Evaluate expects. The
        // final step passes the full length, not a difference that rounding might leave short.
        const double local = atEnd ? ChildLength(*child) : static_cast<double>(tl) - item.start;
        const StepResult r = m.Evaluate(*child, local);
        if (r == StepResult::Failed) {
          item.done = true;
          m.Release(*child, true);
        } else if (r == StepResult::Ended) {
          item.done = true;
          // The child is not finished or released here: a looping sequence plays it again, and
          // OnComplete then runs once more.
          if (child->onComplete) m.SafeCall(child->onComplete);
        }
      }
    }
    // The sequence's own core and items still exist here, held by the graveyard.
    if (finished) return;  // a callback stopped the sequence
  }
}

void SequenceCore::OnLoopStart() {
  Manager& m = Manager::Get();
  for (auto& item : items) {
    item.done = false;
    if (item.isCallback) continue;
    if (Core* child = m.Find(item.slot, item.generation)) {
      // Makes Evaluate enter the child's first loop anew, which also resets the items of a nested
      // sequence. `started` stays set, so start values read in the first pass are reused.
      child->currentLoop = -1;
      child->position = 0.0;
    }
  }
}

}  // namespace detail

using detail::Manager;

detail::Core* Tween::Live() const {
  detail::Core* c = Manager::Get().Find(slot_, generation_);
  return c && !c->finished ? c : nullptr;
}

bool Tween::IsActive() const { return Live() != nullptr; }

float Tween::Duration() const {
  detail::Core* c = Live();
  if (!c) return 0.0f;
  return c->IsSequence() ? static_cast<detail::SequenceCore*>(c)->ComputeDuration() : c->duration;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  if (auto* c = Live()) {
    c->ease = ease;
    c->customEase = nullptr;
    c->overshoot = overshootOrAmplitude;
    c->period = period;
  }
  return *this;
}

Tween& Tween::SetEase(EaseFunction ease) {
  if (auto* c = Live()) c->customEase = std::move(ease);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Ignored once the delay is over, as Evaluate measures progress from it and a change would make
  // the tween jump.
  if (auto* c = Live(); c && !c->started) c->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* c = Live(); c && !c->started) {
    // 0 becomes 1 and any negative count becomes -1.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = c->IsSequence() ? LoopType::Restart : type;
  }
  return *this;
}

Tween& Tween::SetTarget(const engine::Object* target) {
  if (auto* c = Live()) {
    c->hasTarget = target != nullptr;
    c->targetRaw = target;
    c->target = engine::Ref<engine::Object>(const_cast<engine::Object*>(target));
  }
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (auto* c = Live()) c->ignoreTimeScale = ignore;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
  if (auto* c = Live()) c->onComplete = std::move(action);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> action) {
  if (auto* c = Live()) c->onKill = std::move(action);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> action) {
  if (auto* c = Live()) c->onUpdate = std::move(action);
  return *this;
}

void Tween::Kill(bool complete) {
  auto* c = Live();
  if (!c) return;
  if (c->nested) {
    Manager::Get().Warn("a tween inside a sequence is stopped with its sequence");
    return;
  }
  Manager::Get().KillOne(*c, complete);
}

// The handle is captured by value, so the wait needs no object of the caller. For a nested tween
// it lasts until the sequence stops, or until the child is dropped on its own.
engine::ConditionAwaiter Tween::WaitForCompletion() const {
  Tween self = *this;
  return engine::Until([self] { return !self.IsActive(); });
}

namespace {

detail::SequenceCore& Editable(const Sequence& s, detail::Core* c) {
  if (!c || !c->IsSequence()) throw engine::InvalidOperationException("the sequence has already stopped");
  if (c->stepped || c->started) throw engine::InvalidOperationException("a sequence cannot change once it plays");
  return static_cast<detail::SequenceCore&>(*c);
}

// All checks come before `nested` is set, so a refused tween goes on running by itself.
detail::SequenceCore::Item TakeChild(detail::SequenceCore& seq, const Tween& tween, detail::Core* child,
                                     float start) {
  if (!child) throw engine::ArgumentException("the tween has already stopped");
  if (child == &seq) throw engine::ArgumentException("a sequence cannot contain itself");
  if (child->nested) throw engine::ArgumentException("the tween already belongs to a sequence");
  if (child->stepped || child->started) throw engine::ArgumentException("a tween that has started cannot join a sequence");
  if (child->loops < 0) throw engine::ArgumentException("a tween that loops forever cannot join a sequence");
  child->nested = true;
  detail::SequenceCore::Item item;
  item.slot = child->slot;
  item.generation = child->generation;
  item.start = std::max(start, 0.0f);
  return item;
}

}  // namespace

Sequence& Sequence::Append(Tween tween) {
  auto& seq = Editable(*this, Live());
  // Taken before the child is added, which would change the length.
  const float start = seq.ComputeDuration();
  seq.Add(TakeChild(seq, tween, tween.Live(), start));
  seq.lastStart = start;
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  auto& seq = Editable(*this, Live());
  // Insert, intervals and callbacks do not move `lastStart`: after a tween of 1 s and an interval,
  // a joined tween still starts with that tween.
  seq.Add(TakeChild(seq, tween, tween.Live(), seq.lastStart));
  return *this;
}

Sequence& Sequence::Insert(float time, Tween tween) {
  auto& seq = Editable(*this, Live());
  seq.Add(TakeChild(seq, tween, tween.Live(), time));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto& seq = Editable(*this, Live());
  // Kept in `extent` because no item marks the gap: a length of 1 plus 0.5 makes 1.5, where the
  // next Append begins.
  seq.extent = seq.ComputeDuration() + std::max(seconds, 0.0f);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  auto& seq = Editable(*this, Live());
  // Takes no time itself. A tween appended next gets the same start and is sorted behind the
  // callback, so the callback runs first.
  return InsertCallback(seq.ComputeDuration(), std::move(callback));
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
  auto& seq = Editable(*this, Live());
  detail::SequenceCore::Item item;
  item.isCallback = true;
  item.start = std::max(time, 0.0f);
  item.callback = std::move(callback);
  seq.Add(std::move(item));
  return *this;
}

void Tweens::Init(Settings settings) {
  Manager::Get().settings = settings;
  Manager::Get().EnsureHooked();
}

// Either function may be null, as in Delay. Without a target the tween is not tied to the life of
// any object.
Tween MakeCustomTween(std::function<void()> startup, std::function<void(float)> apply, float duration,
                      const engine::Object* target) {
  auto core = std::make_unique<detail::CustomCore>();
  core->startup = std::move(startup);
  core->apply = std::move(apply);
  core->duration = duration;
  Tween t = Manager::Get().Register(std::move(core));
  if (target) t.SetTarget(target);
  return t;
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onValue) {
  return MakeCustomTween(nullptr, [from, to, onValue = std::move(onValue)](float e) {
    if (onValue) onValue(from + (to - from) * e);
  }, duration, nullptr);
}

Tween Tweens::Delay(float seconds) { return MakeCustomTween(nullptr, nullptr, seconds, nullptr); }

// Items have to be added before the manager's first step; a sequence still empty then has length 0
// and ends at once.
Sequence Tweens::NewSequence() {
  Tween t = Manager::Get().Register(std::make_unique<detail::SequenceCore>());
  return Sequence(t.slot_, t.generation_);
}

// Passes over tweens inside sequences, so a sequence is found only by a target of its own. A null
// target matches nothing, not the tweens without one.
int Tweens::Kill(const engine::Object* target, bool complete) {
  if (!target) return 0;
  return Manager::Get().KillWhere([target](detail::Core& c) { return c.hasTarget && c.targetRaw == target; },
                                  complete);
}

int Tweens::KillAll(bool complete) {
  return Manager::Get().KillWhere([](detail::Core&) { return true; }, complete);
}

bool Tweens::IsTweening(const engine::Object* target) {
  if (!target) return false;
  return Manager::Get().Any([target](detail::Core& c) { return c.hasTarget && c.targetRaw == target; });
}

int Tweens::ActiveCount() { return Manager::Get().ActiveCount(); }

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
  Manager::Get().ManualUpdate(deltaTime, unscaledDeltaTime);
}

}  // namespace platform::tween
