#include "platform/gallery/stand_in_gallery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/media/write_faults.h"
#include "platform/gallery/gallery_overlay.h"
#include "platform/gallery/result_store.h"

namespace platform::gallery {

namespace fs = std::filesystem;
using kids::mosaiq::adapter::AddAssetResponse;
using kids::mosaiq::adapter::AppAdapterCallback;
using kids::mosaiq::adapter::DownloadContentProgressResponse;
using kids::mosaiq::adapter::DownloadContentRequest;
using kids::mosaiq::adapter::InitializeSDKRequest;
using kids::mosaiq::adapter::ShowGalleryRequest;

namespace {

struct OverlayStatus {
  engine::Ref<engine::SceneObject> root;
  std::uint64_t backKeyFrame = ~0ull;
};

OverlayStatus& Status() {
  static OverlayStatus s;
  return s;
}

void RequireAddress(const AppAdapterCallback& cb, bool present, const char* what) {
  if (!present || cb.object_name().empty() || cb.method_name().empty() || cb.result_key().empty()) {
    throw InvalidMessageException(std::string("the request's ") + what + " is missing its object, method or key");
  }
}

// What the download threads share with the gallery: they may outlive
// neither, but they must not own it.
struct Answers {
  ResultStore results;
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;

  void Answer(const AppAdapterCallback& to, std::optional<Bytes> payload) {
    results.Keep(to.result_key(), std::move(payload));
    SendAnswer(to);
  }
};

struct Download {
  std::jthread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

std::string ErrorText(int error) { return std::strerror(error); }

// Copies `source` to "<target>.part" chunk by chunk, answering progress, and
// renames it to `target`; the completion is answered whatever happened.
void Copy(const std::shared_ptr<Answers>& answers, const GalleryItem& item, const DownloadContentRequest& request,
          std::stop_token stop) {
  const fs::path& source = item.file;
  const fs::path target = request.file_path();
  const fs::path part = target.string() + ".part";
  std::string error;
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  std::int64_t done = 0;
  try {
    std::error_code ec;
    // The listed file itself: no link followed, no FIFO waited on, nothing
    // put in its place since the index was read.
    const int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) throw engine::IOException("the item's file is no longer the file the gallery listed: a link");
    if (fd < 0) throw engine::IOException("the item's file cannot be opened: " + ErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != item.device ||
        static_cast<std::uint64_t>(st.st_ino) != item.inode) {
      ::close(fd);
      throw engine::IOException("the item's file is no longer the file the gallery listed");
    }
    if (static_cast<std::uint64_t>(st.st_size) > StandInGallery::kMaxItemBytes) {
      ::close(fd);
      throw engine::IOException("the item's file is larger than the " + std::to_string(StandInGallery::kMaxItemBytes) +
                                " bytes an item may have");
    }
    const auto total = static_cast<std::int64_t>(st.st_size);
    in = ::fdopen(fd, "rb");
    if (!in) {
      ::close(fd);
      throw engine::IOException("the item's file cannot be opened: " + ErrorText(errno));
    }
    out = std::fopen(part.c_str(), "wb");
    if (!out) throw engine::IOException("the part file cannot be made: " + ErrorText(errno));
    std::vector<char> chunk(StandInGallery::kChunkSize);
    while (true) {
      if (stop.stop_requested()) throw engine::IOException("the download was stopped");
      const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
      if (n == 0) {
        if (std::ferror(in)) throw engine::IOException("the item's file cannot be read: " + ErrorText(errno));
        break;
      }
      if (engine::media::WriteFaults::ShouldFail(part.string()) || std::fwrite(chunk.data(), 1, n, out) != n) {
        const int e = errno ? errno : EIO;
        throw engine::IOException("the part file cannot be written: " + ErrorText(e));
      }
      done += static_cast<std::int64_t>(n);
      DownloadContentProgressResponse progress;
      progress.set_bytes_downloaded(done);
      progress.set_media_content_length(std::max(total, done));
      answers->Answer(request.progress_callback(), Serialize(progress));
    }
    std::fclose(in);
    in = nullptr;
    const bool flushed = std::fflush(out) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(out) == 0;
    out = nullptr;
    if (!flushed || !closed) throw engine::IOException("the part file cannot be written: " + ErrorText(flushError));
    fs::rename(part, target, ec);
    if (ec) throw engine::IOException("the part file cannot be renamed: " + ec.message());
    engine::Log::Info("Gallery: " + request.resource_name() + " is downloaded (" + std::to_string(done) + " bytes)");
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  if (!error.empty()) {
    std::error_code ec;
    fs::remove(part, ec);
    engine::Log::Error("Gallery: the download of " + request.resource_name() + " to " + target.string() +
                       " failed: " + error);
  }
  answers->Answer(request.completion_callback(), std::nullopt);
}

}  // namespace

struct StandInGallery::State {
  GalleryIndex index;
  bool initialized = false;
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  std::optional<ShowGalleryRequest> showing;
  std::set<std::string> added;
  engine::Ref<engine::SceneObject> overlay;
  std::list<Download> downloads;

  void Analytics(const std::string& key, const std::vector<std::pair<std::string, std::string>>& params) {
    answers->Answer(showing->analytics_callback(), Serialize(AnalyticsMessage(key, params)));
  }

  void Pick(const GalleryItem& item) {
    if (!showing || !added.insert(item.resourceName).second) return;
    AddAssetResponse r;
    auto* asset = r.mutable_asset();
    asset->set_name(item.resourceName);
    asset->set_resource_name(item.resourceName);
    asset->set_title(item.title);
    asset->set_content_type(item.contentType);
    answers->Answer(showing->add_asset_callback(), Serialize(r));
    Analytics("GalleryItemAdded", {{"resource_name", item.resourceName}, {"content_type", item.contentType}});
    if (auto* o = overlay.Get()) GalleryOverlay::Mark(o, item.resourceName, GalleryOverlay::CardState::Adding);
  }

  void Close(bool byBackKey) {
    if (!showing) return;
    Analytics("GalleryClosed", {{"items_added", std::to_string(added.size())}});
    answers->Answer(showing->exit_callback(), std::nullopt);
    showing.reset();
    added.clear();
    if (auto* o = overlay.Get()) GalleryOverlay::Close(o);
    overlay.Reset();
    Status().root.Reset();
    if (byBackKey && engine::Engine::Exists()) Status().backKeyFrame = engine::Time::frameCount();
  }
};

StandInGallery::StandInGallery(const fs::path& folder) : _state(std::make_shared<State>()) {
  _state->index = GalleryIndex::Read(folder);
}

StandInGallery::~StandInGallery() {
  for (auto& d : _state->downloads) d.thread.request_stop();
  _state->downloads.clear();  // joins
  if (auto* o = engine::Engine::Exists() ? _state->overlay.Get() : nullptr) {
    GalleryOverlay::Close(o);
    if (Status().root.Get() == o) Status().root.Reset();
  }
}

const GalleryIndex& StandInGallery::index() const { return _state->index; }

void StandInGallery::initialize(const Bytes& bytes) {
  const auto request = Parse<InitializeSDKRequest>(bytes);
  _state->initialized = true;
  engine::Log::Info("Gallery: started for " + request.app_name() + " with " +
                    std::to_string(_state->index.items.size()) + " items from " + _state->index.folder.string());
}

void StandInGallery::showGallery(const Bytes& bytes) {
  const auto request = Parse<ShowGalleryRequest>(bytes);
  RequireAddress(request.add_asset_callback(), request.has_add_asset_callback(), "add-asset callback");
  RequireAddress(request.exit_callback(), request.has_exit_callback(), "exit callback");
  RequireAddress(request.analytics_callback(), request.has_analytics_callback(), "analytics callback");
  if (!_state->initialized) throw engine::InvalidOperationException("the gallery is shown before it is initialised");
  if (!engine::Engine::Exists()) throw engine::InvalidOperationException("the gallery needs a running engine");
  // One gallery at a time: a new showing closes the one that is up.
  _state->Close(false);
  _state->showing = request;
  std::weak_ptr<State> weak = _state;
  OverlayActions actions;
  actions.pick = [weak](const GalleryItem& item) {
    if (auto s = weak.lock()) s->Pick(item);
  };
  actions.close = [weak](bool byBackKey) {
    if (auto s = weak.lock()) s->Close(byBackKey);
  };
  auto* overlay = GalleryOverlay::Show(_state->index, std::move(actions));
  _state->overlay = engine::Ref<engine::SceneObject>(overlay);
  Status().root = engine::Ref<engine::SceneObject>(overlay);
  _state->Analytics("GalleryOpened", {{"item_count", std::to_string(_state->index.items.size())}});
}

void StandInGallery::downloadContent(const Bytes& bytes) {
  const auto request = Parse<DownloadContentRequest>(bytes);
  RequireAddress(request.progress_callback(), request.has_progress_callback(), "progress callback");
  RequireAddress(request.completion_callback(), request.has_completion_callback(), "completion callback");
  if (!_state->initialized) throw engine::InvalidOperationException("a download is asked for before the gallery is initialised");
  std::erase_if(_state->downloads, [](const Download& d) { return d.done->load(); });

  const GalleryItem* item = _state->index.Find(request.resource_name());
  const fs::path target = request.file_path();
  std::string refusal;
  if (!item) {
    refusal = "the gallery has no item named \"" + request.resource_name() + "\"";
  } else if (target.empty() || !target.is_absolute() || !target.has_filename()) {
    refusal = "the download path \"" + request.file_path() + "\" is not an absolute file path";
  } else if (item->size > kMaxItemBytes) {
    // Known from the index: nothing is copied only to be refused.
    refusal = "the item \"" + item->resourceName + "\" is " + std::to_string(item->size) + " bytes, more than the " +
              std::to_string(kMaxItemBytes) + " an item may have";
  }
  if (!refusal.empty()) {
    engine::Log::Error("Gallery: download refused: " + refusal);
    _state->answers->Answer(request.completion_callback(), std::nullopt);
    return;
  }
  auto answers = _state->answers;
  auto done = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(answers->mutex);
    ++answers->running;
  }
  const GalleryItem listed = *item;
  _state->downloads.push_back({std::jthread([answers, listed, request, done](std::stop_token stop) {
                                 Copy(answers, listed, request, stop);
                                 done->store(true);
                                 std::lock_guard lock(answers->mutex);
                                 --answers->running;
                                 answers->idle.notify_all();
                               }),
                               done});
}

bool StandInGallery::reportItem(const std::string& resourceName, bool added) {
  auto* o = _state->overlay.Get();
  if (!o || !_state->showing) return false;
  // A card that could not be added can be tapped again.
  if (!added) _state->added.erase(resourceName);
  return GalleryOverlay::Mark(o, resourceName, added ? GalleryOverlay::CardState::Added : GalleryOverlay::CardState::Failed);
}

std::optional<Bytes> StandInGallery::getResult(const std::string& resultKey) {
  return _state->answers->results.Take(resultKey);
}

bool StandInGallery::WaitForDownloads(double seconds) {
  auto& a = *_state->answers;
  std::unique_lock lock(a.mutex);
  return a.idle.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return a.running == 0; });
}

bool StandInGallery::OverlayIsUp() { return static_cast<bool>(Status().root); }

engine::SceneObject* StandInGallery::OverlayRoot() { return Status().root.Get(); }

bool StandInGallery::BackKeyTakenThisFrame() {
  return engine::Engine::Exists() && Status().backKeyFrame == engine::Time::frameCount();
}

}  // namespace platform::gallery
