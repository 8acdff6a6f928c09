#pragma once
// The photo library: a finished video (or picture) is copied into the
// user's videos (or pictures) folder, in an album folder of its own, and
// the caller is told honestly how it went.
//
// The library folder is the one the desktop names for videos
// (XDG_VIDEOS_DIR in user-dirs.dirs, as `xdg-user-dir VIDEOS` prints it;
// ~/Videos when none is named) or pictures (XDG_PICTURES_DIR, ~/Pictures);
// SetLibraryFolder puts both somewhere else (tests, --videos-dir).
// A file already in the album is never replaced: the copy is written under
// a temporary name beside it and published with a rename that refuses an
// existing name, so a failed copy (a full disk) leaves nothing behind.
//
//   Reelcatch::CameraRoll::Save(path, CameraRoll::MediaType::VIDEO, "Skitmaster",
//       [](const std::optional<CameraRoll::Error>& error) { ... });
#include <functional>
#include <optional>
#include <string>

namespace Reelcatch {

class CameraRoll {
 public:
  enum class MediaType { VIDEO = 0, PHOTO = 1 };

  class Error {
   public:
    explicit Error(std::string text) : _text(std::move(text)) {}
    const std::string& ToString() const { return _text; }

   private:
    std::string _text;
  };

  using Completion = std::function<void(const std::optional<Error>& error)>;

  // Saves a video into the album "Skitmaster"; an error is logged.
  static void Save(const std::string& path);
  // Copies `path` into the library's folder for `mediaType`, inside
  // `subDirectory` when that is not empty (a plain folder name). Calls
  // `completion` exactly once before it returns: no error, or an Error
  // with the reason (also logged).
  static void Save(const std::string& path, MediaType mediaType, const std::string& subDirectory,
                   const Completion& completion);

  // The folder of the library for `mediaType` (see above). Throws
  // engine::IOException when there is no home folder to find it from.
  static std::string LibraryFolder(MediaType mediaType);
  // Every media type goes to `folder` from now on; nullopt goes back to the
  // desktop's folders.
  static void SetLibraryFolder(std::optional<std::string> folder);
  // Removes what saves cut short (the app killed while copying) left in the
  // library's folder for `mediaType` (inside `subDirectory`): the hidden
  // partial copies (".NAME.saving") and nothing else. For start-up, before
  // any save runs. Returns how many it removed.
  static int SweepPartialSaves(MediaType mediaType, const std::string& subDirectory);
  // Where Save puts `path`.
  static std::string Destination(const std::string& path, MediaType mediaType, const std::string& subDirectory);
};

// "VIDEO" or "PHOTO".
std::string ToString(CameraRoll::MediaType mediaType);

}  // namespace Reelcatch
