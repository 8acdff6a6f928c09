/*
 * Ties a group of scene objects to the recording and the replay of a take. AddRecorders takes over
 * a writer and attaches the samplers, the render phase hook then samples the objects frame by
 * frame, and RemoveRecorders detaches them and stops the writer. An object's index in the group's
 * list is its piece id throughout, so the list must keep its order during a take. For replay the
 * group holds a player component, while its begin and end notifications switch animators and the
 * screen pin off and on again.
 */
#include "recording/groups/recordable_group.h"

#include <cmath>
#include <exception>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/objects/destroy_safe.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group_player.h"
#include "recording/groups/recordable_object_recorder.h"
#include "stage/characters/screen_space_pin_object.h"

namespace Skitmaster {

using Vorlo::Core::SceneObjectUtils::DestroySafe;

// RecordableObject

RecordableObjectRecorder* RecordableObject::Recorder() const {
  // The cast holds because AddRecorder is where the reference is set, with a
  // RecordableObjectRecorder. Null when no sampler is attached.
  return static_cast<RecordableObjectRecorder*>(_recorder.Get());
}

void RecordableObject::Initialize(RecordableGroup& group) {
  // Subscriptions to an earlier group go first; otherwise a second call would leave this object
  // notified twice, or by two groups.
  if (auto* old = static_cast<RecordableGroup*>(_group.Get())) {
    old->OnPlaybackBegin.Remove(_beginConnection);
    old->OnPlaybackEnd.Remove(_endConnection);
  }
  _group = engine::Ref<engine::Component>(&group);
  _beginConnection = group.OnPlaybackBegin.Add([this] { OnPlaybackBegin(); });
  _endConnection = group.OnPlaybackEnd.Add([this] { OnPlaybackEnd(); });
}

void RecordableObject::OnDestroy() {
  // The subscribed lambdas hold a bare `this`, so they must leave the group before this object is
  // gone.
  if (auto* group = static_cast<RecordableGroup*>(_group.Get())) {
    group->OnPlaybackBegin.Remove(_beginConnection);
    group->OnPlaybackEnd.Remove(_endConnection);
  }
  _group = nullptr;
}

void RecordableObject::AddRecorder(ICharacterEventWriter& eventWriter, int id) {
  auto* recorder = sceneObject()->AddComponent<RecordableObjectRecorder>();
  // Stored before Initialize runs, so that RemoveRecorder can still find the sampler if Initialize
  // throws.
  _recorder = engine::Ref<engine::Component>(recorder);
  recorder->Initialize(eventWriter, id, RecordShaderProperties());
}

void RecordableObject::RemoveRecorder() {
  RecordableObjectRecorder* recorder = Recorder();
  // Cleared ahead of Destroy, which throws on null, so the reference is empty on either way out.
  _recorder = nullptr;
  DestroySafe::Destroy(recorder);
}

void RecordableObject::ManualLateUpdate(ICharacterEventWriter& eventWriter, int id, int time) {
  if (RecordableObjectRecorder* recorder = Recorder()) {
    recorder->Record(eventWriter, id, time, RecordShaderProperties(), false);
  }
}

void RecordableObject::OnPlaybackBegin() {
  if (!_disableAnimatorOnPlayback) return;
  if (auto* animator = GetComponent<engine::Animator>()) {
    // The state is saved rather than assumed to be on: an animator that was off before the take is
    // off after it too.
    _oldAnimatorState = animator->enabled();
    animator->SetEnabled(false);
  }
}

void RecordableObject::OnPlaybackEnd() {
  if (!_disableAnimatorOnPlayback || !_oldAnimatorState) return;
  if (auto* animator = GetComponent<engine::Animator>()) {
    animator->SetEnabled(*_oldAnimatorState);
    // Emptying the saved state makes a further end notification do nothing until playback has
    // begun again.
    _oldAnimatorState.reset();
  }
}

// RecordableGroup

RecordableGroup::~RecordableGroup() {
  // Covers a group destroyed with its hook still registered; after OnDisable the hook is 0 and
  // nothing is removed twice.
  if (_frameHook && engine::Engine::Exists()) engine::Engine::Get().RemovePhaseHook(engine::FramePhase::Render, _frameHook);
}

void RecordableGroup::Awake() {
  for (auto& object : _recordableObjects) {
    if (RecordableObject* o = object.Get()) o->Initialize(*this);
  }
  // A pinned character moves nothing of its own while a take plays back:
  // its pin lets go when playback begins and holds again when it ends.
  if (auto* pin = GetComponent<ScreenSpacePinObject>()) {
    // The lambdas stay subscribed without a kept connection, so they hold a reference that is
    // checked at each call instead of the bare pin pointer.
    engine::Ref<ScreenSpacePinObject> ref(pin);
    OnPlaybackBegin.Add([ref] {
      if (ScreenSpacePinObject* p = ref.Get()) p->Unpin();
    });
    OnPlaybackEnd.Add([ref] {
      if (ScreenSpacePinObject* p = ref.Get()) p->Pin();
    });
  }
}

void RecordableGroup::OnEnable() {
  // The render phase follows every component's LateUpdate and the cameras:
  // the sampling sees what touch handling and animation made of the frame.
  engine::Ref<RecordableGroup> self(this);
  _frameHook = engine::Engine::Get().AddPhaseHook(engine::FramePhase::Render, [self] {
    // The hook goes through a checked reference, so a call that comes after the group is gone or
    // inactive samples nothing.
    if (RecordableGroup* group = self.Get(); group && group->isActiveAndEnabled()) group->SampleFrame();
  });
}

void RecordableGroup::OnDisable() {
  if (_frameHook && engine::Engine::Exists()) engine::Engine::Get().RemovePhaseHook(engine::FramePhase::Render, _frameHook);
  _frameHook = 0;
}

void RecordableGroup::RemapReferences(const engine::ReferenceMap& map) {
  // Entries are remapped in place, so indices, and with them the piece ids, stay as they were.
  for (auto& object : _recordableObjects) map.Remap(object);
}

std::string RecordableGroup::TypeName(EType type) {
  switch (type) {
    case EType::Camera: return "Camera";
    case EType::Background: return "Background";
    case EType::Character: return "Character";
  }
  // A value outside the three kinds gives its number as text, so 7 becomes "7".
  return std::to_string(static_cast<int>(type));
}

RecordableGroup* RecordableGroup::AddWhole(engine::SceneObject& object, EType type) {
  // A group that exists already is returned as it is, even when its type differs from the one
  // asked for.
  if (auto* group = object.GetComponent<RecordableGroup>()) return group;
  auto* recordable = object.AddComponent<RecordableObject>();
  return object.AddComponent<RecordableGroup>(type, std::vector<engine::Ref<RecordableObject>>{recordable});
}

std::vector<RecordableGroup*> RecordableGroup::FindRecordableGroups(const engine::Scene& scene) {
  std::vector<RecordableGroup*> groups;
  if (!scene.isLoaded()) return groups;
  for (engine::SceneObject* root : scene.GetRootGameObjects()) {
    if (root->IsDestroyed()) continue;
    for (RecordableGroup* group : root->GetComponentsInChildren<RecordableGroup>()) groups.push_back(group);
  }
  return groups;
}

std::vector<RecordableGroup*> RecordableGroup::StageGroups(const engine::Component* stage) {
  const engine::SceneObject* object = stage ? stage->sceneObject() : nullptr;
  const engine::Scene* scene = object ? object->scene() : nullptr;
  return scene ? FindRecordableGroups(*scene) : std::vector<RecordableGroup*>{};
}

int RecordableGroup::EventTime(double now, double startTime) {
  // Subtracted as doubles and narrowed afterwards, which keeps the milliseconds when the clock
  // itself is large. With now 12.5 and startTime 10.0 the result is 2500; floor takes a time just
  // before the start to -1, not 0.
  const float seconds = static_cast<float>(now - startTime);
  return static_cast<int>(std::floor(seconds * 1000.0f));
}

void RecordableGroup::AddRecorders(std::unique_ptr<ICharacterEventWriter> eventWriter, double startTime) {
  // The writer and the start time are in place before the loop, because each sampler writes its
  // opening snapshot to this writer as it is attached. The group owns the writer; the samplers get
  // a reference.
  _eventWriter = std::move(eventWriter);
  _startTime = startTime;
  for (std::size_t i = 0; i < _recordableObjects.size(); ++i) {
    if (RecordableObject* o = _recordableObjects[i].Get()) o->AddRecorder(*_eventWriter, static_cast<int>(i));
  }
}

void RecordableGroup::SampleFrame() {
  if (!_eventWriter) return;
  // Taken once ahead of the loop, so the pieces of one frame share one time.
  const int t = EventTime(engine::Time::realtimeSinceStartup(), _startTime);
  for (std::size_t i = 0; i < _recordableObjects.size(); ++i) {
    // A missing object is skipped but keeps its index: with the second of three gone, the others
    // still write as 0 and 2.
    if (RecordableObject* o = _recordableObjects[i].Get()) o->ManualLateUpdate(*_eventWriter, static_cast<int>(i), t);
  }
}

void RecordableGroup::RemoveRecorders() {
  for (auto& object : _recordableObjects) {
    RecordableObject* o = object.Get();
    // Errors are caught per object, so one that is missing or has no sampler is logged and the
    // rest are still detached.
    try {
      if (!o) throw engine::Exception("attempt to destroy null");
      o->RemoveRecorder();
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    }
  }
  // The member is emptied before Stop runs, so SampleFrame finds no writer from here on. Stopping
  // comes last, when the samplers have been dealt with.
  if (std::unique_ptr<ICharacterEventWriter> writer = std::move(_eventWriter)) writer->Stop();
}

RecordableGroupPlayer* RecordableGroup::Player() const { return _player.Get(); }

void RecordableGroup::AddPlayer(std::shared_ptr<ICharacterEventSerializerFactory> factory,
                                std::shared_ptr<IPlayhead> playhead, CharacterEventContext* eventContext,
                                std::string filePath) {
  auto* player = sceneObject()->AddComponent<RecordableGroupPlayer>();
  // The player gets the objects in list order, the same order that gave the piece ids during
  // sampling.
  player->Initialize(_recordableObjects, std::move(factory), std::move(playhead), eventContext, std::move(filePath));
  _player = player;
}

void RecordableGroup::RemovePlayer() {
  RecordableGroupPlayer* player = _player.Get();
  _player = nullptr;
  // Destruction waits for the end of the frame; the player stops now.
  if (player) player->SetEnabled(false);
  DestroySafe::Destroy(player);
}

void RecordableGroup::ResetPlayer() {
  RecordableGroupPlayer* player = _player.Get();
  if (!player) return;
  // Everything the new player needs is copied out before RemovePlayer. The shared pointers also
  // keep the playhead and the factory alive in between, so the new player follows the same clock.
  std::shared_ptr<IPlayhead> playhead = player->Playhead();
  std::string filePath = player->FilePath();
  CharacterEventContext* eventContext = player->EventContext();
  std::shared_ptr<ICharacterEventSerializerFactory> factory = player->SerializerFactory();
  RemovePlayer();
  DoPostPlaybackTasks();
  DoPrePlaybackTasks();
  AddPlayer(std::move(factory), std::move(playhead), eventContext, std::move(filePath));
}

void RecordableGroup::AddMissingRecordableObjectChildren() {
  // The list is rebuilt from nothing, not added to: entries outside this subtree drop out and
  // indices may shift, so this must not run while samplers are attached.
  _recordableObjects.clear();
  for (RecordableObject* o : sceneObject()->GetComponentsInChildren<RecordableObject>(true)) {
    _recordableObjects.emplace_back(o);
  }
}

void AddRecordersIf(RecordableGroup& recordableGroup, const std::function<bool(engine::Transform*)>& shouldAdd) {
  for (engine::Transform* t : recordableGroup.sceneObject()->GetComponentsInChildren<engine::Transform>(false)) {
    // What is added is the RecordableObject mark, not a sampler. Objects that carry one already
    // keep it with its settings, so repeated calls add no duplicates.
    if (shouldAdd(t) && !t->GetComponent<RecordableObject>()) t->sceneObject()->AddComponent<RecordableObject>();
  }
  recordableGroup.AddMissingRecordableObjectChildren();
}

}  // namespace Skitmaster
