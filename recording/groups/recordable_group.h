#pragma once
// RecordableGroup: the root of one recorded thing on the stage (the camera
// rig, the setting, a character) with the ordered list of its recordable
// objects. An object's position in the list is the piece number of its
// events. During a take the group owns the event writer of its file and,
// once per frame after all other per-frame work, has every object's sampler
// write what changed; around playback it raises notifications for the
// components that behave differently while a take replays.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "recording/events/recordable_object.h"

namespace Skitmaster {

class CharacterEventContext;
class ICharacterEventSerializerFactory;
class ICharacterEventWriter;
class IPlayhead;
class RecordableGroupPlayer;

class RecordableGroup : public engine::Component {
 public:
  enum class EType { Camera = 0, Background = 1, Character = 2 };

  RecordableGroup() = default;
  explicit RecordableGroup(EType type, std::vector<engine::Ref<RecordableObject>> recordableObjects = {})
      : _type(type), _recordableObjects(std::move(recordableObjects)) {}
  // A copy lists the copies of the listed objects (see RemapReferences).
  RecordableGroup(const RecordableGroup& other)
      : engine::Component(other), _type(other._type), _recordableObjects(other._recordableObjects) {}
  ~RecordableGroup() override;

  // "Camera", "Background", "Character", or the number of another value.
  static std::string TypeName(EType type);
  // The recordable groups on active objects of one scene (a stage's), in
  // hierarchy order. Another stage loaded beside it keeps its own groups.
  static std::vector<RecordableGroup*> FindRecordableGroups(const engine::Scene& scene);
  // The groups of the scene that holds `stage` (the stage's root component);
  // none without a stage.
  static std::vector<RecordableGroup*> StageGroups(const engine::Component* stage);
  // The group that records `object` as one piece (its own transform and
  // properties): the one it has, or a new one over a new recordable object.
  static RecordableGroup* AddWhole(engine::SceneObject& object, EType type);

  EType Type() const { return _type; }
  void SetType(EType type) { _type = type; }
  const std::vector<engine::Ref<RecordableObject>>& RecordableObjects() const { return _recordableObjects; }
  bool IsRecording() const { return _eventWriter != nullptr; }
  // A player is attached.
  bool IsPlaying() const { return Player() != nullptr; }
  RecordableGroupPlayer* Player() const;

  engine::Event<> OnPlaybackBegin;
  engine::Event<> OnPlaybackEnd;

  // Starts a take: keeps the writer and the start (seconds on the real-time
  // clock) and attaches a sampler to every object in list order, each of
  // which writes its opening snapshot at once.
  void AddRecorders(std::unique_ptr<ICharacterEventWriter> eventWriter, double startTime);
  // Ends the take: every sampler is removed (a failure is logged and passed
  // over), then the writer is forgotten and stopped. The group is idle
  // afterwards even when stopping the writer throws; that error is passed on.
  void RemoveRecorders();
  // Lists every RecordableObject of this object and its descendants,
  // inactive ones included, each object before its children.
  void AddMissingRecordableObjectChildren();

  // Attaches a player of the file at `filePath` to this object, initialised
  // with the current object list; it reads the file before its first frame.
  void AddPlayer(std::shared_ptr<ICharacterEventSerializerFactory> factory, std::shared_ptr<IPlayhead> playhead,
                 CharacterEventContext* eventContext, std::string filePath);
  // Destroys the player (it applies nothing more from now on) and forgets
  // it. Throws "attempt to destroy null" without one.
  void RemovePlayer();
  // Restarts playback from the start: a fresh player with the same
  // playhead, file, context and factory, between OnPlaybackEnd and
  // OnPlaybackBegin. Without a player, nothing.
  void ResetPlayer();

  void DoPrePlaybackTasks() { OnPlaybackBegin.Invoke(); }
  void DoPostPlaybackTasks() { OnPlaybackEnd.Invoke(); }

  // The frame's event time: floor((now - start) x 1000), the difference in
  // double, the product in single precision.
  static int EventTime(double now, double startTime);
  // One frame of sampling (the engine calls it after LateUpdate and the
  // cameras, while the group is active and enabled).
  void SampleFrame();

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  EType _type = EType::Camera;
  std::vector<engine::Ref<RecordableObject>> _recordableObjects;
  double _startTime = 0.0;
  std::unique_ptr<ICharacterEventWriter> _eventWriter;
  engine::Ref<RecordableGroupPlayer> _player;
  engine::Connection _frameHook = 0;
};

// Gives every active transform of the group's hierarchy (the group's own
// included) that `shouldAdd` accepts and that has no RecordableObject one with
// its defaults, then has the group list its objects again. The drawn-character
// builder calls it with a predicate that accepts every transform.
void AddRecordersIf(RecordableGroup& recordableGroup, const std::function<bool(engine::Transform*)>& shouldAdd);

}  // namespace Skitmaster
