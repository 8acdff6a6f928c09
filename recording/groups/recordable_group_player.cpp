/*
 * Replays an event file in file order while holding one event of look-ahead in _current. Open
 * applies the events stamped 0, and Advance applies later ones as the playhead passes them, each
 * through ApplyAndStep, which ends by stepping to the next event. The end of the file and a read
 * error both release the reader and leave _current null, which stops further playback.
 */
#include "recording/groups/recordable_group_player.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "stage/settings/character_event_context.h"

namespace Skitmaster {

RecordableGroupPlayer::~RecordableGroupPlayer() { Release(); }

void RecordableGroupPlayer::Initialize(const std::vector<engine::Ref<RecordableObject>>& recordableObjects,
                                       std::shared_ptr<ICharacterEventSerializerFactory> factory,
                                       std::shared_ptr<IPlayhead> playhead, CharacterEventContext* eventContext,
                                       std::string filePath) {
  _factory = std::move(factory);
  _playhead = std::move(playhead);
  _eventContext = eventContext;
  _filePath = std::move(filePath);
  _pieces.clear();
  _pieces.reserve(recordableObjects.size());
  for (const auto& object : recordableObjects) {
    RecordableObject* o = object.Get();
    // A null entry still takes a slot, so piece numbers keep matching list positions: with entry 1
    // gone, piece 2 still reaches entry 2.
    _pieces.emplace_back(o ? o->sceneObject() : nullptr);
  }
}

void RecordableGroupPlayer::Fail(const std::string& what) {
  _failed = true;
  _current = nullptr;
  engine::Log::Error("RecordableGroupPlayer: " + _filePath + ": " + what);
  Release();
}

// Runs at the end of the file, on failure, on destroy and from the destructor. Moving _reader out
// makes a repeated call do nothing, and a Dispose error is logged here because it must not leave
// the destructor.
void RecordableGroupPlayer::Release() {
  _current = nullptr;
  _events.reset();
  if (std::unique_ptr<ICharacterEventReader> reader = std::move(_reader)) {
    try {
      reader->Dispose();
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    }
  }
}

bool RecordableGroupPlayer::Step() {
  try {
    if (!_events->MoveNext() || !_events->Current()) {
      _atEnd = true;
      _current = nullptr;
      Release();
      return true;
    }
    _current = _events->Current();
    return true;
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

bool RecordableGroupPlayer::ApplyAndStep() {
  const ICharacterEvent& event = *_current;
  const std::int32_t piece = event.Piece();
  engine::SceneObject* target =
      piece >= 0 && static_cast<std::size_t>(piece) < _pieces.size() ? _pieces[static_cast<std::size_t>(piece)].Get()
                                                                     : nullptr;
  if (target) {
    // An event that fails to apply costs only itself, whereas a read error in Step ends playback.
    try {
      event.Apply(*target, _eventContext.Get());
    } catch (const std::exception& e) {
      engine::Log::Error("RecordableGroupPlayer: " + _filePath + ": " + event.ToString() + ": " + e.what());
    }
  } else if (!_reportedStrayPiece) {
    _reportedStrayPiece = true;
    engine::Log::Error("RecordableGroupPlayer: " + _filePath + ": no object for piece " + std::to_string(piece) +
                       " of " + std::to_string(_pieces.size()) + "; its events are skipped");
  }
  return Step();
}

void RecordableGroupPlayer::Open() {
  if (_opened) return;
  // Set before the file is touched, so a failed open is not tried again by Advance on the next
  // frame.
  _opened = true;
  if (!_factory) {
    Fail("the player was never initialised");
    return;
  }
  try {
    _reader = _factory->MakeReader(_filePath);
    _events = std::make_unique<EventSequence>(_reader->Read());
  } catch (const std::exception& e) {
    Fail(e.what());
    return;
  }
  if (!Step()) return;
  while (_current && _current->AbsoluteTime() == 0) {
    if (!ApplyAndStep()) return;
  }
}

void RecordableGroupPlayer::Advance() {
  if (!_opened) Open();
  if (!_current || !_playhead) return;
  const float t = _playhead->Time();
  // The comparison is strict: an event at 1500 ms waits while the playhead is at 1.5 and is
  // applied on the first frame beyond it. A long frame applies several in one go.
  while (_current && static_cast<float>(_current->AbsoluteTime()) / TIME_SCALE < t) {
    if (!ApplyAndStep()) return;
  }
}

}  // namespace Skitmaster
