#pragma once
// The row classes of the app database, one per table. Each is a plain
// struct whose members are the table's columns in column order ("Id"
// first); Mapping() declares the table once. A new row holds zero values
// (0, false, no text, the zero date), except AppMomentos, which starts with
// the app's default settings.
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/connection.h"

namespace Cartoons {

using SQLite::DateTime;
using SQLite::UtcNow;
using Text = std::optional<std::string>;  // a text column: NULL is no value

// How a dragged character follows the finger; stored in AppMomentos.
class Drag3D {
 public:
  enum class Scheme { Classic = 0, Experimental = 1, ClassicWithSnapToZ = 2 };
  // Whether the app-state row's scheme keeps characters at their depth
  // (ClassicWithSnapToZ); false when the state cannot be read.
  static bool GetIsSnappingToZ();
};

// One row per schema version that has set the database up.
struct Installation {
  int Id = 0;
  int Version = 0;
  DateTime Date = SQLite::ZeroDate;
  static const SQLite::TableMapping<Installation>& Mapping();
};

struct Cartoon {
  int Id = 0;
  Text Title;
  Text Director;
  Text TotNestUUID;
  Text Guid;
  DateTime CreationDate = SQLite::ZeroDate;
  DateTime ModificationDate = SQLite::ZeroDate;
  int Version = 0;
  int GenreId = 0;

  bool HasTitle() const { return Title && !Title->empty(); }
  bool HasDirector() const { return Director && !Director->empty(); }
  Cartoon ShallowClone() const { return *this; }
  std::string ToString() const;
  static const SQLite::TableMapping<Cartoon>& Mapping();
};

struct CartoonScene {
  int Id = 0;
  DateTime CreationDate = SQLite::ZeroDate;
  DateTime ModificationDate = SQLite::ZeroDate;
  Text AudioRecordingPath;
  int CartoonId = 0;
  int Type = 0;
  int Index = 0;
  int BackgroundId = 0;
  Text BackgroundScriptPath;
  Text CameraScriptPath;
  int MusicThemeId = 0;
  int MusicMoodIndex = 0;
  float MusicVolume = 0.0f;
  float Intensity = 0.0f;

  CartoonScene ShallowClone() const { return *this; }
  std::string ToString() const;
  static const SQLite::TableMapping<CartoonScene>& Mapping();
};

struct CharacterScript {
  int Id = 0;
  int SceneId = 0;
  int CharacterId = 0;
  Text ScriptPath;

  CharacterScript ShallowClone() const { return *this; }
  std::string ToString() const;
  static const SQLite::TableMapping<CharacterScript>& Mapping();
};

struct Thumbnail {
  int Id = 0;
  int SceneId = 0;
  int MipLevel = 0;
  Text Path;
  std::string ToString() const;
  static const SQLite::TableMapping<Thumbnail>& Mapping();
};

struct Video {
  int Id = 0;
  int SceneId = 0;
  Text Path;
  static const SQLite::TableMapping<Video>& Mapping();
};

struct Background {
  static const std::string TEMPLATE_BUNDLENAME;  // drawn settings
  int Id = 0;
  Text BundleName;
  Text ThumbnailName;
  Text HumanReadableName_en;
  Text PlaysetName;
  bool IsHidden = false;
  float UISortKey = 0.0f;
  Text RemoteIdent;
  static const SQLite::TableMapping<Background>& Mapping();
};

struct Character {
  static const std::string TEMPLATE_BUNDLENAME;  // drawn characters
  int Id = 0;
  Text BundleName;
  Text ThumbnailName;
  Text MedallionName;
  Text HumanReadableName_en;
  Text RemoteIdent;
  bool IsCustom = false;
  bool IsHidden = false;
  float UISortKey = 0.0f;
  DateTime AddedTime = SQLite::ZeroDate;
  std::string ToString() const;
  static const SQLite::TableMapping<Character>& Mapping();
};

struct BackgroundEdit {
  int Id = 0;
  int BackgroundId = 0;
  Text ReplacementImagePath;
  static const SQLite::TableMapping<BackgroundEdit>& Mapping();
};

struct CharacterCustomColor {
  int Id = 0;
  int CharacterId = 0;
  Text RegionName;
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  static const SQLite::TableMapping<CharacterCustomColor>& Mapping();
};

struct CharacterMixAndMatch {
  int Id = 0;
  int CharacterId = 0;
  Text PieceName;
  Text SrcCharacter;
  static const SQLite::TableMapping<CharacterMixAndMatch>& Mapping();
};

struct CharacterTextureReplace {
  int Id = 0;
  int CharacterId = 0;
  Text PieceName;
  Text ReplacementImagePath;
  static const SQLite::TableMapping<CharacterTextureReplace>& Mapping();
};

struct DrawnCharacter {
  int Id = 0;
  int CharacterId = 0;
  Text ImagePath;
  float ExtrudeAmount = 0.0f;
  static const SQLite::TableMapping<DrawnCharacter>& Mapping();
};

struct Genre {
  int Id = 0;
  Text BundleName;
  Text HumanReadableTitle_en;
  Text BackgroundLightHexColor;
  Text BackgroundDarkHexColor;
  Text ButtonLightHexColor;
  Text ButtonDarkHexColor;
  Text SceneCardLightHexColor;
  float UISortKey = 0.0f;
  static const SQLite::TableMapping<Genre>& Mapping();
};

struct SceneType {
  int Id = 0;
  Text HumanReadableTitle_en;
  int Genre = 0;
  float StartIntensity = 0.0f;
  int StartIndex = 0;
  Text StoryArcCurveHexColor;
  std::string ToString() const;
  static const SQLite::TableMapping<SceneType>& Mapping();
};

struct CharacterPlaysetMembership {
  int Id = 0;
  int CharacterId = 0;
  int PlaySetId = 0;
  static const SQLite::TableMapping<CharacterPlaysetMembership>& Mapping();
};

// Marks a cartoon whose titling analytics have been sent. Outlives its
// cartoon; cartoon ids are never reused.
struct CartoonAnalytics {
  int Id = 0;
  int Cartoon = 0;
  bool DidTitle = false;

  // The first row of the cartoon, or nothing.
  static std::optional<CartoonAnalytics> GetAnalytics(SQLite::SQLiteConnection& connection,
                                                      const Cartoons::Cartoon& cartoon);
  static const SQLite::TableMapping<CartoonAnalytics>& Mapping();
};

// True on a screen of at most 6.5 inches diagonal (100 dots per inch when
// the platform reports none): easy mode starts on there.
bool IsSmallScreen();

// The single row of app-wide state and user settings. Writers read it with
// GetMomentos, change a field and save it at once; nobody keeps the object
// across frames, or a stale copy would undo another screen's change.
struct AppMomentos {
  int Id = 0;
  int LaunchCount = 0;
  bool DidAskCrashReportUploadPermissions = false;
  bool HasCrashReportUploadPermissions = false;
  bool EasyModeEnabled = IsSmallScreen();
  Drag3D::Scheme CharacterDragScheme = Drag3D::Scheme::Classic;
  bool HalfResBufferEnabled = false;
  DateTime SessionStartTime = SQLite::ZeroDate;
  DateTime InitialLaunchTime = SQLite::ZeroDate;
  int NumberCreationsMade = 0;

  // The row with the smallest id; on an empty table a new row with the
  // defaults, inserted. Each call reads afresh.
  static AppMomentos GetMomentos(SQLite::SQLiteConnection& connection);
  // GetMomentos on the app's database; the defaults, logged, when it cannot
  // be read.
  static AppMomentos CurrentOrDefaults();
  static const SQLite::TableMapping<AppMomentos>& Mapping();
};

struct MusicTheme {
  int Id = 0;
  Text BundleName;
  static const SQLite::TableMapping<MusicTheme>& Mapping();
};

struct Playset {
  int Id = 0;
  Text HumanReadableName_en;
  float UISortKey = 0.0f;
  static const SQLite::TableMapping<Playset>& Mapping();
};

// The built-in music themes.
class DefaultMusic {
 public:
  static std::vector<MusicTheme> GetThemes();
};

}  // namespace Cartoons
