#include "recording/events/event_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>
#include <type_traits>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/tasks/thread_pool.h"

namespace Skitmaster {

using namespace CharacterEvents;

bool EventSequence::MoveNext() {
  switch (state_) {
    case State::Done:
      current_ = nullptr;
      return false;
    case State::MarkerGiven:
      state_ = State::Done;
      current_ = nullptr;
      return false;
    case State::Reading:
      break;
  }
  try {
    const ICharacterEvent* event = nullptr;
    bool more = reader_->Step(event);
    while (more && event && !event->IsFinite()) {
      if (!reader_->reportedNotFinite_) {
        reader_->reportedNotFinite_ = true;
        engine::Log::Error("the event file '" + reader_->Name() +
                           "' holds events with a number that is not finite, which are left out; the first: " +
                           event->ToString());
      }
      more = reader_->Step(event);
    }
    if (more) {
      current_ = event;
    } else {
      current_ = nullptr;
      state_ = State::MarkerGiven;
    }
    return true;
  } catch (...) {
    state_ = State::Done;
    current_ = nullptr;
    throw;
  }
}

// --- BinaryEventWriter ---

BinaryEventWriter::BinaryEventWriter(const std::string& path) : writer_(path) {
  for (char c : HEADER) writer_.WriteByte(static_cast<std::uint8_t>(c));
  writer_.WriteInt16(kVersion);
  writer_.Flush();
  writer_.SetFlushHook([this]() -> BinaryWriter::Finish {
    if (blank_.offsets.empty()) return {};
    BlankAngles next;
    next.offsets.reserve(blank_.offsets.size());
    next.rotations.reserve(blank_.rotations.size());
    return [blank = std::exchange(blank_, std::move(next))](std::span<std::uint8_t> bytes) {
      FillAngles(blank, bytes);
    };
  });
  writer_.WriteInBackground(engine::ThreadPool::Shared());
}

BinaryEventWriter::~BinaryEventWriter() {
  if (!writer_.IsOpen()) return;
  try {
    writer_.Close();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void BinaryEventWriter::Write(const ICharacterEvent& event) {
  if (!writer_.IsOpen()) throw engine::InvalidOperationException("the event writer has been stopped");
  if (event.TypeTag() == Rotation3DEvent::STypeTag && typeid(event) == typeid(Rotation3DEvent)) {
    const auto& rotation = static_cast<const Rotation3DEvent&>(event);
    std::uint32_t offset = 0;
    writer_.WriteAtomically(kRecordSize<Rotation3DEvent>, [&] {
      offset = static_cast<std::uint32_t>(writer_.BufferedBytes());
      // The layout of Rotation3DEvent::Write, the angles filled in later.
      writer_.WriteFields(Rotation3DEvent::STypeTag, rotation.Piece(), rotation.AbsoluteTime(), 0.0f, 0.0f, 0.0f);
    });
    blank_.offsets.push_back(offset);
    blank_.rotations.push_back(rotation.Rotation);
    return;
  }
  writer_.WriteAtomically(kMaxRecordSize, [&] {
    writer_.WriteInt32(event.TypeTag());
    event.Write(writer_);
  });
}

void BinaryEventWriter::FillAngles(const BlankAngles& blank, std::span<std::uint8_t> bytes) {
  const std::size_t n = blank.rotations.size();
  std::vector<engine::Vector3> angles(n);
  EventAngles::FromRotations(blank.rotations.data(), angles.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    // After the tag, the piece and the time.
    const std::size_t at = blank.offsets[i] + 12;
    if (at + 12 > bytes.size()) continue;
    BinaryWriter::StoreFields(bytes.data() + at, angles[i].x, angles[i].y, angles[i].z);
  }
}

void BinaryEventWriter::Stop() { writer_.Close(); }

// --- BinaryEventReader ---

// A scan runs ahead of the reader on a descriptor of its own, a block of the
// file at a time, and finds the rotation records in it; a job for each block
// with any converts their angles. The reader takes a rotation from here when
// the record at its place holds the same angles, and converts it itself
// otherwise (a scan that fell behind or could not read), so what it reads
// never depends on the scan. At most a few blocks wait ahead.
struct BinaryEventReader::AnglesAhead {
  static constexpr std::size_t kBlockBytes = 32 * 1024;
  static constexpr std::size_t kMostBlocks = 4;

  struct Block {
    // Where each rotation record starts in the file, its angles and, once
    // converted, its rotation.
    std::vector<std::uint64_t> offsets;
    std::vector<engine::Vector3> angles;
    std::vector<engine::Quaternion> rotations;
    enum Stage : int { kWaiting, kConverting, kConverted };
    std::atomic<int> stage{kWaiting};

    // Converts the angles unless another thread is at it; returns once they
    // are converted.
    void Convert() {
      int seen = kWaiting;
      if (stage.compare_exchange_strong(seen, kConverting, std::memory_order_acquire)) {
        rotations.resize(angles.size());
        EventAngles::ToRotations(angles.data(), rotations.data(), angles.size());
        stage.store(kConverted, std::memory_order_release);
        stage.notify_all();
        return;
      }
      while ((seen = stage.load(std::memory_order_acquire)) != kConverted) stage.wait(seen);
    }
  };

  AnglesAhead(engine::ThreadPool& pool, int fd, std::uint64_t from) : pool(pool), fd(fd), scanned(from) {}
  ~AnglesAhead() { Close(); }

  // Stops the scan and closes its descriptor, at once: a scan that has not
  // started will not start, one reading is waited for.
  void Close() {
    std::unique_lock<std::mutex> lock(mutex);
    closed = true;
    readEnded.wait(lock, [&] { return !reading; });
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  // Scans on unless a scan runs, blocks enough wait, or the scan met what
  // it cannot read past.
  void Resume() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (scanning || finished || blocks.size() >= kMostBlocks) return;
      scanning = true;
    }
    pool.Enqueue([ahead = self.lock()] {
      if (ahead) ahead->Scan();
    });
  }

  void Scan() {
    std::vector<std::uint8_t> bytes(kBlockBytes);
    for (;;) {
      std::uint64_t from = 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // The reader's place is where a record starts: a scan behind it
        // goes on from there.
        from = std::max(scanned, readerAt.load(std::memory_order_relaxed));
        if (closed || finished || blocks.size() >= kMostBlocks) {
          scanning = false;
          return;
        }
        reading = true;
      }
      ssize_t got = -1;
      do {
        got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(from));
      } while (got < 0 && errno == EINTR);
      {
        std::lock_guard<std::mutex> lock(mutex);
        reading = false;
      }
      readEnded.notify_all();
      auto block = std::make_shared<Block>();
      std::size_t at = 0;
      bool unknown = false;
      const std::size_t size = got > 0 ? static_cast<std::size_t>(got) : 0;
      while (at + 4 <= size) {
        std::int32_t tag = 0;
        BinaryReader::LoadFields(bytes.data() + at, tag);
        const std::size_t record = VisitEventType(
            tag, []<typename E>(std::type_identity<E>) { return kRecordSize<E>; }, [] { return std::size_t{0}; });
        if (record == 0) {
          unknown = true;
          break;
        }
        if (at + record > size) break;
        if (tag == Rotation3DEvent::STypeTag) {
          engine::Vector3 angles;
          BinaryReader::LoadFields(bytes.data() + at + 12, angles.x, angles.y, angles.z);
          block->offsets.push_back(from + at);
          block->angles.push_back(angles);
        }
        at += record;
      }
      const bool converting = !block->offsets.empty();
      {
        std::lock_guard<std::mutex> lock(mutex);
        scanned = from + at;
        finished = unknown;
        if (converting) blocks.push_back(block);
        // At the end of the file for now (it may grow), or at what cannot
        // be read.
        if (at == 0) {
          scanning = false;
          return;
        }
      }
      if (converting) pool.Enqueue([block] { block->Convert(); });
    }
  }

  // The rotation of the record that starts at `offset` with `angles`, when
  // it was converted ahead. The reader asks in file order.
  bool Take(std::uint64_t offset, const engine::Vector3& angles, engine::Quaternion& rotation) {
    if (offset < retryAt) return false;
    for (;;) {
      if (!current) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (!blocks.empty()) {
            current = std::move(blocks.front());
            blocks.pop_front();
          }
        }
        readerAt.store(offset, std::memory_order_relaxed);
        Resume();
        if (!current) {
          // Nothing ahead: the reader converts the records of about a block
          // itself before it asks again.
          retryAt = offset + kBlockBytes;
          return false;
        }
        cursor = 0;
      }
      const std::vector<std::uint64_t>& offsets = current->offsets;
      while (cursor < offsets.size() && offsets[cursor] < offset) ++cursor;
      if (cursor == offsets.size()) {
        current.reset();
        continue;
      }
      if (offsets[cursor] != offset) return false;
      current->Convert();
      if (std::memcmp(&current->angles[cursor], &angles, sizeof angles) != 0) return false;
      rotation = current->rotations[cursor++];
      return true;
    }
  }

  engine::ThreadPool& pool;
  int fd;
  std::weak_ptr<AnglesAhead> self;
  std::mutex mutex;
  std::condition_variable readEnded;
  bool reading = false;
  // Blocks with rotations, in file order, not yet taken by the reader.
  std::deque<std::shared_ptr<Block>> blocks;
  std::uint64_t scanned;
  bool scanning = false;
  bool finished = false;
  bool closed = false;
  std::atomic<std::uint64_t> readerAt{0};
  // The reader's side.
  std::shared_ptr<Block> current;
  std::size_t cursor = 0;
  std::uint64_t retryAt = 0;
};

BinaryEventReader::BinaryEventReader(const std::string& path) : reader_(path) {
  std::uint8_t magic[4];
  if (reader_.ReadBytes(magic, 4) < 4 || std::memcmp(magic, BinaryEventWriter::HEADER, 4) != 0) {
    throw EventFileFormatException("not a valid BinaryEventReader file");
  }
  std::int16_t version = reader_.ReadInt16();
  if (version != BinaryEventWriter::kVersion) {
    throw EventFileFormatException("unsupported BinaryEventReader version:" + std::to_string(version));
  }
  // Without a second descriptor the reader converts every rotation itself.
  try {
    int fd = engine::ReadableFile::Open(path).ReleaseFd();
    ahead_ = std::make_shared<AnglesAhead>(engine::ThreadPool::Shared(), fd, reader_.Position());
    ahead_->self = ahead_;
    ahead_->Resume();
  } catch (const std::exception&) {
    ahead_.reset();
  }
}

BinaryEventReader::~BinaryEventReader() {
  if (ahead_) ahead_->Close();
}

void BinaryEventReader::Dispose() {
  if (ahead_) {
    ahead_->Close();
    ahead_.reset();
  }
  reader_.Close();
}

void BinaryEventReader::ReadRotations() {
  // The first record is read as any other; those after it only when they
  // are wholly in the buffer already, so reading ahead never fails.
  constexpr std::size_t kRecord = kRecordSize<Rotation3DEvent>;
  std::array<engine::Vector3, EventAngles::kBatch> angles;
  // The records whose rotations were not converted ahead.
  std::array<std::size_t, EventAngles::kBatch> left;
  std::size_t n = 0, leftCount = 0;
  do {
    // Where the record starts: its tag is read already.
    const std::uint64_t start = reader_.Position() - (n > 0 ? 0 : 4);
    if (n > 0) reader_.ReadInt32();
    Rotation3DEvent& e = rotations_[n];
    e.SetPiece(reader_.ReadInt32());
    e.SetAbsoluteTime(reader_.ReadInt32());
    angles[n].x = reader_.ReadFloat();
    angles[n].y = reader_.ReadFloat();
    angles[n].z = reader_.ReadFloat();
    if (!ahead_ || !ahead_->Take(start, angles[n], e.Rotation)) left[leftCount++] = n;
    ++n;
  } while (n < rotations_.size() && reader_.Buffered(kRecord) && reader_.PeekInt32() == Rotation3DEvent::STypeTag);
  if (leftCount > 0) {
    std::array<engine::Vector3, EventAngles::kBatch> toConvert;
    std::array<engine::Quaternion, EventAngles::kBatch> quaternions;
    for (std::size_t i = 0; i < leftCount; ++i) toConvert[i] = angles[left[i]];
    EventAngles::ToRotations(toConvert.data(), quaternions.data(), leftCount);
    for (std::size_t i = 0; i < leftCount; ++i) rotations_[left[i]].Rotation = quaternions[i];
  }
  rotationsRead_ = n;
  rotationsGiven_ = 0;
}

bool BinaryEventReader::Step(const ICharacterEvent*& event) {
  if (!reader_.IsOpen()) throw engine::InvalidOperationException("the event reader has been disposed");
  if (rotationsGiven_ < rotationsRead_) {
    event = &rotations_[rotationsGiven_++];
    return true;
  }
  if (reader_.AtEnd()) return false;
  const std::int32_t tag = reader_.ReadInt32();
  return VisitEventType(
      tag,
      [&]<typename E>(std::type_identity<E>) {
        if constexpr (std::is_same_v<E, Rotation3DEvent>) {
          ReadRotations();
          event = &rotations_[rotationsGiven_++];
        } else {
          // Read in place: a copy from a returned event would cost more than
          // the record's fields.
          E& slot = std::get<E>(slots_);
          E::ReadInto(reader_, slot);
          event = &slot;
        }
        return true;
      },
      []() -> bool { throw EventFileFormatException("unknown type in BinaryEventReader::Read"); });
}

const std::shared_ptr<ICharacterEventSerializerFactory>& TakeEventSerializerFactory() {
  static const std::shared_ptr<ICharacterEventSerializerFactory> factory = std::make_shared<BinaryEventFactory>();
  return factory;
}

}  // namespace Skitmaster
