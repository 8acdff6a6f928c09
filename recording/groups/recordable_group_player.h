#pragma once
// RecordableGroupPlayer: replays a recordable group's event file onto the
// group's objects. Before its first frame it opens the file and applies the
// events of time 0 (the take's opening snapshot); each frame it applies, in
// file order, every event whose time has come on the shared playhead: the
// event is due when (float)ms / 1000 < the playhead's time. It never moves
// backwards; playback restarts with a fresh player (RecordableGroup::
// ResetPlayer). A file that cannot be read stops this player, with one line
// in the log; the other groups play on.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "recording/events/event_files.h"
#include "recording/events/recordable_object.h"
#include "recording/groups/playheads.h"
#include "stage/settings/character_event_context.h"

namespace engine {
class SceneObject;
}

namespace Skitmaster {

class IRecordableObjectPlayer {
 public:
  virtual ~IRecordableObjectPlayer() = default;
  virtual const std::shared_ptr<IPlayhead>& Playhead() const = 0;
  virtual const std::string& FilePath() const = 0;
  virtual CharacterEventContext* EventContext() const = 0;
  virtual const std::shared_ptr<ICharacterEventSerializerFactory>& SerializerFactory() const = 0;
};

class RecordableGroupPlayer final : public engine::Component, public IRecordableObjectPlayer {
 public:
  // Milliseconds per second.
  static constexpr float TIME_SCALE = 1000.0f;

  RecordableGroupPlayer() = default;
  // A copy plays nothing until it is initialised.
  RecordableGroupPlayer(const RecordableGroupPlayer& other) : engine::Component(other) {}
  ~RecordableGroupPlayer() override;

  // Keeps the values and maps piece i to the object of entry i of the list.
  // Reads nothing yet.
  void Initialize(const std::vector<engine::Ref<RecordableObject>>& recordableObjects,
                  std::shared_ptr<ICharacterEventSerializerFactory> factory, std::shared_ptr<IPlayhead> playhead,
                  CharacterEventContext* eventContext, std::string filePath);

  const std::shared_ptr<IPlayhead>& Playhead() const override { return _playhead; }
  const std::string& FilePath() const override { return _filePath; }
  CharacterEventContext* EventContext() const override { return _eventContext.Get(); }
  const std::shared_ptr<ICharacterEventSerializerFactory>& SerializerFactory() const override { return _factory; }

  // The file has been opened and its time-0 events applied.
  bool HasOpened() const { return _opened; }
  // The file could not be read; nothing more is applied.
  bool HasFailed() const { return _failed; }
  // The end of the file has been reached.
  bool IsAtEnd() const { return _atEnd; }

  // The opening step (also run by the engine before the first frame); once.
  void Open();
  // Applies every event due at the playhead's time.
  void Advance();

 protected:
  void Start() override { Open(); }
  void Update() override { Advance(); }
  void OnDestroy() override { Release(); }

 private:
  // Applies the current event and steps on; false when reading failed.
  bool ApplyAndStep();
  bool Step();
  void Fail(const std::string& what);
  void Release();

  std::shared_ptr<IPlayhead> _playhead;
  std::string _filePath;
  engine::Ref<CharacterEventContext> _eventContext;
  std::shared_ptr<ICharacterEventSerializerFactory> _factory;
  std::vector<engine::Ref<engine::SceneObject>> _pieces;
  std::unique_ptr<ICharacterEventReader> _reader;
  std::unique_ptr<EventSequence> _events;
  const ICharacterEvent* _current = nullptr;
  bool _opened = false;
  bool _failed = false;
  bool _atEnd = false;
  bool _reportedStrayPiece = false;
};

}  // namespace Skitmaster
