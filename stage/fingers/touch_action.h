#pragma once
// ITouchAction: a small object that owns one or two fingers, or none, and
// turns their movement into an effect (a camera pan, a character drag, a
// brush stroke). TouchActionManagerTool creates, runs, replaces and stops
// touch actions once per frame; the stage and the drawing canvas both use it.
namespace DrawSystem {

enum class Priority : int { LOW = 1, MEDIUM = 2, HIGH = 3 };

class ITouchAction {
 public:
  virtual ~ITouchAction() = default;
  // Fixed per action class; higher priorities run first each frame.
  virtual ::DrawSystem::Priority Priority() const = 0;
  virtual bool DoesIncorporateFinger(int fingerId) const = 0;
  // Whether the presence of `touchAction` among the running actions ends this one.
  virtual bool IsInvalidatedBy(const ITouchAction& touchAction) const = 0;
  // Ends the action; called once, when it leaves the running list.
  virtual void Stop() = 0;
};

}  // namespace DrawSystem
