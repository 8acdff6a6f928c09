/*
 * Names, checks and deletes the data files that database rows point to. New files get a GUID name
 * under a folder, and the row stores that relative path. Deletion goes the other way: it waits for
 * the commit, asks whether a row still holds the path, resolves it inside the data folder and only
 * then removes the file.
 */
#include "data/db/data_files.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "data/db/rows.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

using Vorlo::Core::FileUtils::SafePath;

std::string NewGuid() {
  // From the system's random source: a GUID may be the only thing that
  // guards what it names (a file, a pending answer), so it must not be
  // guessable from earlier ones.
  unsigned char b[16];
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from the bytes already held until all 16 are filled.
  for (std::size_t got = 0; got < sizeof b;) {
    const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw engine::IOException(std::string("no random bytes for a GUID: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  // Keeps the low four bits and forces the high four to 4: 0xa7 becomes 0x47.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  // Keeps the low six bits and forces the top two to binary 10: 0xff becomes 0xbf and 0x12 becomes
  // 0x92.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Each byte gives two digits, so hyphens before bytes 4, 6, 8 and 10 land at text positions 8,
    // 13, 18 and 23, where IsGuid expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 15];
  }
  return s;
}

bool IsGuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (ch != '-') return false;
    } else if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) {
      return false;
    }
  }
  return true;
}

// The extension must bring its own dot: "custom-backgrounds" and ".png" give
// "custom-backgrounds/", 36 GUID characters and ".png".
std::string NewRelPath(std::string_view folder, std::string_view extension) {
  return (std::filesystem::path(folder) / (NewGuid() + std::string(extension))).string();
}

std::optional<std::filesystem::path> DataFilePath(const std::optional<std::string>& stored) {
  if (!stored || stored->empty()) return std::nullopt;
  auto path = SafePath::ResolveInData(*stored);
  if (!path) engine::Log::Error("refusing the stored file path \"" + *stored + "\": it leaves the data folder");
  return path;
}

bool IsFileNamedByAnyRow(SQLite::SQLiteConnection& c, const std::string& p) {
  // A new column that stores a file path must be added to this chain, or its file could be deleted
  // while a row still uses it. Paths are compared as stored text, not resolved first.
  return c.Table<CartoonScene>().Where(&CartoonScene::AudioRecordingPath, p).Count() > 0 ||
         c.Table<CartoonScene>().Where(&CartoonScene::BackgroundScriptPath, p).Count() > 0 ||
         c.Table<CartoonScene>().Where(&CartoonScene::CameraScriptPath, p).Count() > 0 ||
         c.Table<CharacterScript>().Where(&CharacterScript::ScriptPath, p).Count() > 0 ||
         c.Table<Thumbnail>().Where(&Thumbnail::Path, p).Count() > 0 ||
         c.Table<Video>().Where(&Video::Path, p).Count() > 0 ||
         c.Table<Background>().Where(&Background::ThumbnailName, p).Count() > 0 ||
         c.Table<BackgroundEdit>().Where(&BackgroundEdit::ReplacementImagePath, p).Count() > 0 ||
         c.Table<Character>().Where(&Character::ThumbnailName, p).Count() > 0 ||
         c.Table<Character>().Where(&Character::MedallionName, p).Count() > 0 ||
         c.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::ReplacementImagePath, p).Count() > 0 ||
         c.Table<DrawnCharacter>().Where(&DrawnCharacter::ImagePath, p).Count() > 0;
}

void DeleteFileQuietly(const std::filesystem::path& absolute) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which lets clean-up code call this
  // while handling another exception.
  std::filesystem::remove(absolute, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    engine::Log::Error("unable to delete " + absolute.string() + ": " + ec.message());
  }
}

void DeleteRowFileWhenUnused(SQLite::SQLiteConnection& connection, const std::optional<std::string>& stored,
                             std::string_view companionExtension) {
  if (!stored || stored->empty()) return;
  // The action may run after this call has returned, so it owns copies of both texts. The
  // connection is held by reference and must still exist then.
  connection.AfterCommit([&connection, path = *stored, companion = std::string(companionExtension)] {
    // Asked after the commit, so that rows added or removed later in the same change count too.
    if (IsFileNamedByAnyRow(connection, path)) return;
    auto file = DataFilePath(path);
    if (!file) return;
    DeleteFileQuietly(*file);
    if (!companion.empty()) DeleteFileQuietly(std::filesystem::path(*file).replace_extension(companion));
  });
}

}  // namespace Cartoons
