/*
 * Copies finished media into the user's library folder without replacing a file there. Save works
 * out the destination, copies into a hidden name in the same folder, syncs that copy and renames
 * it into place, so the final name appears only with complete contents. The helpers throw, and
 * Save turns what they throw into the Error for the completion. The folder override is shared
 * state behind a mutex; without one, the folder is worked out from the environment and
 * user-dirs.dirs on each call.
 */
#include "platform/photos/camera_roll.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/media/write_faults.h"

namespace Reelcatch {

namespace {

namespace fs = std::filesystem;

// Function-local statics are built on first use, so the override works even when it is set during
// another file's static initialization.
std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& FolderSetting() {
  static std::optional<std::string> folder;
  return folder;
}

// The value of `key` in the desktop's user-dirs.dirs ("$HOME/Videos" with
// $HOME put in), or nothing.
std::optional<std::string> UserDir(const std::string& key, const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset and leads to ~/.config.
  fs::path file = (config && *config ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#') continue;
    // The compared text includes the "=", so a longer key that merely starts with `key` does not
    // match.
    if (line.compare(at, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(at + key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With a home of /home/u, "$HOME/Films" becomes /home/u/Films: the five characters of $HOME
    // are cut off and the home path is put in front.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // The first line with the key decides: an empty or relative value there ends the search, and
    // the caller uses its default folder.
    if (value.empty() || value.front() != '/') return std::nullopt;
    // A folder set to the home folder itself means "none".
    auto bare = [](std::string p) {
      p = fs::path(p).lexically_normal().string();
      while (p.size() > 1 && p.back() == '/') p.pop_back();
      return p;
    };
    // Both sides lose trailing slashes first, so "$HOME/", which expands to /home/u/, still equals
    // a home of /home/u.
    if (bare(value) == bare(home)) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

bool PlainName(const std::string& name) {
  // Refusing "/", "." and ".." keeps an album or file name to a single component, so a joined path
  // cannot leave the library folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string Reason(int error) { return std::strerror(error); }

// Copies `from` to `to` (which must not exist); removes `to` on failure.
void CopyNew(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw engine::IOException("cannot open '" + from.string() + "': " + Reason(errno));
  // O_EXCL makes the open fail if the name exists, so the unlink on failure further down only ever
  // removes a file this call created.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    // errno is kept before close, which may overwrite it.
    int e = errno;
    ::close(in);
    throw engine::IOException("cannot create '" + to.string() + "': " + Reason(e));
  }
  std::string failure;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = "cannot read '" + from.string() + "': " + Reason(errno);
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than asked, so the rest is offered again from `done`. An
    // interrupted call is repeated; another error ends both loops through `failure`.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = -1;
      if (engine::media::WriteFaults::ShouldFail(to.string())) {
        errno = ENOSPC;
      } else {
        w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      }
      if (w < 0) {
        if (errno == EINTR) continue;
        failure = "cannot write '" + to.string() + "': " + Reason(errno);
        break;
      }
      done += w;
    }
    if (!failure.empty()) break;
  }
  ::close(in);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (failure.empty() && ::fsync(out) != 0) failure = "cannot write '" + to.string() + "': " + Reason(errno);
  // close can report a late write error. An earlier failure keeps its own message, since that is
  // the cause.
  if (::close(out) != 0 && failure.empty()) failure = "cannot write '" + to.string() + "': " + Reason(errno);
  if (!failure.empty()) {
    ::unlink(to.c_str());
    throw engine::IOException(failure);
  }
}

// Renames `from` to `to` unless `to` exists.
void PublishNew(const fs::path& from, const fs::path& to) {
  // The kernel checks for an existing name and renames in one step, so a file created in the
  // meantime is not overwritten, as it could be after a separate exists check.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int e = errno;
  if (e == EINVAL || e == ENOSYS) {
    // A file system without the no-replace rename: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return;
    }
    // Taken from the failed link, so an existing destination gives EEXIST on this path too and
    // gets the same message.
    e = errno;
  }
  if (e == EEXIST) throw engine::IOException("'" + to.string() + "' already exists in the photo library");
  throw engine::IOException("cannot save '" + to.string() + "': " + Reason(e));
}

}  // namespace

std::string ToString(CameraRoll::MediaType mediaType) {
  return mediaType == CameraRoll::MediaType::PHOTO ? "PHOTO" : "VIDEO";
}

void CameraRoll::SetLibraryFolder(std::optional<std::string> folder) {
  std::lock_guard lock(FolderMutex());
  FolderSetting() = std::move(folder);
}

std::string CameraRoll::LibraryFolder(MediaType mediaType) {
  {
    std::lock_guard lock(FolderMutex());
    // The override applies to photos and videos alike, and the lock is released before the
    // environment and the file are read.
    if (FolderSetting()) return *FolderSetting();
  }
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') throw engine::IOException("there is no home folder to find the photo library in");
  const bool photo = mediaType == MediaType::PHOTO;
  if (auto dir = UserDir(photo ? "XDG_PICTURES_DIR" : "XDG_VIDEOS_DIR", home)) return *dir;
  return (fs::path(home) / (photo ? "Pictures" : "Videos")).string();
}

std::string CameraRoll::Destination(const std::string& path, MediaType mediaType, const std::string& subDirectory) {
  fs::path folder = LibraryFolder(mediaType);
  if (!subDirectory.empty()) {
    if (!PlainName(subDirectory)) throw engine::ArgumentException("'" + subDirectory + "' is not an album name");
    folder /= subDirectory;
  }
  // A path ending in "/" has an empty filename and is refused by the check below.
  const std::string name = fs::path(path).filename().string();
  if (!PlainName(name)) throw engine::ArgumentException("'" + path + "' does not name a file");
  return (folder / name).string();
}

namespace {
constexpr std::string_view kPartialSuffix = ".saving";

// The hidden name a save copies `name` under until it is complete.
std::string PartialName(const std::string& name) { return "." + name + std::string(kPartialSuffix); }
}  // namespace

int CameraRoll::SweepPartialSaves(MediaType mediaType, const std::string& subDirectory) {
  fs::path folder = LibraryFolder(mediaType);
  if (!subDirectory.empty()) {
    if (!PlainName(subDirectory)) throw engine::ArgumentException("'" + subDirectory + "' is not an album name");
    folder /= subDirectory;
  }
  int swept = 0;
  std::error_code ec;
  // A library folder that does not exist yet sets `ec` and gives an empty range, so the result is
  // 0.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The suffix has 7 characters, so a name needs at least 9, as in ".a.saving"; ".saving" alone
    // has no file name inside and is left there. A copy in progress matches as well, which is why
    // no save may be running.
    if (name.size() <= 1 + kPartialSuffix.size() || name.front() != '.' || !name.ends_with(kPartialSuffix)) continue;
    std::error_code kind;
    if (!entry.is_regular_file(kind) || entry.is_symlink(kind)) continue;
    engine::Log::Warning("removing '" + entry.path().string() + "', a copy into the photo library that was cut short");
    if (::unlink(entry.path().c_str()) == 0) ++swept;
  }
  return swept;
}

void CameraRoll::Save(const std::string& path) {
  Save(path, MediaType::VIDEO, "Skitmaster", [](const std::optional<Error>& error) {
    if (error) engine::Log::Error(error->ToString());
  });
}

void CameraRoll::Save(const std::string& path, MediaType mediaType, const std::string& subDirectory,
                      const Completion& completion) {
  std::optional<Error> error;
  fs::path partial;
  try {
    const fs::path destination = Destination(path, mediaType, subDirectory);
    fs::create_directories(destination.parent_path());
    // The partial lies in the destination's own folder because a rename or hard link cannot cross
    // file systems.
    partial = destination.parent_path() / PartialName(destination.filename().string());
    engine::Log::Info("copy:" + path + ":" + destination.string());
    ::unlink(partial.c_str());  // left by a save that was cut short
    CopyNew(path, partial);
    PublishNew(partial, destination);
    // From here on the file is published, and an empty `partial` tells the handler that there is
    // nothing to remove.
    partial.clear();
    engine::Log::Info("saved " + ToString(mediaType) + " to " + destination.string());
  } catch (const std::exception& e) {
    if (!partial.empty()) ::unlink(partial.c_str());
    error.emplace(e.what());
    engine::Log::Error("Caught exception in CameraRoll.Save(path = " + path + ", mediaType = " + ToString(mediaType) +
                       ", subdirectory = " + subDirectory + ")");
    engine::Log::Error(std::string("Exception thrown: ") + e.what());
  }
  // Called outside the try block, so an exception thrown by the completion goes to the caller and
  // cannot lead to a second call.
  if (completion) completion(error);
}

}  // namespace Reelcatch
