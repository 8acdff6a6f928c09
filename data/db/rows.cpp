/*
 * Ties the row structs to their tables and holds the few reads and rules that go with the rows.
 * Mapping() in a row type pairs column names with member pointers, and the typed calls of the
 * connection, such as Find, Table and Insert, work on these types. The app state takes a longer
 * path: CurrentOrDefaults opens the database, GetMomentos reads or creates the single row, and a
 * new row takes its easy mode from the screen. The screen must therefore be known before the first
 * read of the app state.
 */
#include "data/db/rows.h"

#include <charconv>
#include <cmath>

#include "data/db/db.h"
#include "engine/core/application.h"
#include "engine/core/log.h"

namespace Cartoons {

using SQLite::TableMapping;

// These strings are built during static initialization, so a static initializer in another source
// file must not read them: the order between source files is not fixed.
const std::string Background::TEMPLATE_BUNDLENAME = "backgrounds/templatebackground/templatebackground";
const std::string Character::TEMPLATE_BUNDLENAME = "character/template";

namespace {
// NULL and the empty string print alike, so a text built with this cannot tell a missing title
// from a blank one.
std::string Str(const Text& t) { return t.value_or(""); }
std::string Str(int v) { return std::to_string(v); }
std::string Str(bool v) { return v ? "True" : "False"; }
// to_chars writes the shortest digits that read back as the same float, whatever the locale, such
// as 0.5 or 0.625. It adds no terminating zero, so the string is cut at r.ptr; 32 characters hold
// the longest result for a float.
std::string Str(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string Str(DateTime d) { return SQLite::FormatDate(d); }
}  // namespace

// Built on the first call and shared from then on. The static local makes that happen once even
// when two threads call together, and the returned reference stays valid. The Mapping() methods
// below work the same way.
const TableMapping<Installation>& Installation::Mapping() {
  // The id is named in the constructor, and the other columns follow in the order of the struct's
  // members. A member added to the struct needs its own Column call here to become part of the
  // table.
  static const auto m = TableMapping<Installation>("Installation", &Installation::Id)
                            .Column("Version", &Installation::Version)
                            .Column("Date", &Installation::Date);
  return m;
}

const TableMapping<Cartoon>& Cartoon::Mapping() {
  // The newest cartoon query writes "Id" and "CreationDate" of this table out as text, so renaming
  // either column here means changing that SQL too.
  static const auto m = TableMapping<Cartoon>("Cartoon", &Cartoon::Id)
                            .Column("Title", &Cartoon::Title, 128)
                            .Column("Director", &Cartoon::Director, 128)
                            .Column("TotNestUUID", &Cartoon::TotNestUUID, 36)
                            .Column("Guid", &Cartoon::Guid, 36)
                            .Column("CreationDate", &Cartoon::CreationDate)
                            .Column("ModificationDate", &Cartoon::ModificationDate)
                            .Column("Version", &Cartoon::Version)
                            .Column("GenreId", &Cartoon::GenreId);
  return m;
}

// Prints GenreId under the label ThemeId and leaves Guid out, so two cartoons that differ in their
// Guid alone give the same text.
std::string Cartoon::ToString() const {
  return "Cartoon {Id:" + Str(Id) + ", Title:" + Str(Title) + ", Director:" + Str(Director) +
         ", TotNestUUID:" + Str(TotNestUUID) + ", CreationDate:" + Str(CreationDate) +
         ", ModificationDate:" + Str(ModificationDate) + ", Version:" + Str(Version) + ", ThemeId:" + Str(GenreId) +
         "}";
}

// Index is an SQL keyword, so handwritten SQL must quote that column name. AudioRecordingPath is
// NULL for a scene without a recording; the newest cartoon query tests "is not null", so an empty
// string there would count as recorded.
const TableMapping<CartoonScene>& CartoonScene::Mapping() {
  static const auto m = TableMapping<CartoonScene>("CartoonScene", &CartoonScene::Id)
                            .Column("CreationDate", &CartoonScene::CreationDate)
                            .Column("ModificationDate", &CartoonScene::ModificationDate)
                            .Column("AudioRecordingPath", &CartoonScene::AudioRecordingPath, 64)
                            .Column("CartoonId", &CartoonScene::CartoonId)
                            .Column("Type", &CartoonScene::Type)
                            .Column("Index", &CartoonScene::Index)
                            .Column("BackgroundId", &CartoonScene::BackgroundId)
                            .Column("BackgroundScriptPath", &CartoonScene::BackgroundScriptPath, 128)
                            .Column("CameraScriptPath", &CartoonScene::CameraScriptPath, 128)
                            .Column("MusicThemeId", &CartoonScene::MusicThemeId)
                            .Column("MusicMoodIndex", &CartoonScene::MusicMoodIndex)
                            .Column("MusicVolume", &CartoonScene::MusicVolume)
                            .Column("Intensity", &CartoonScene::Intensity);
  return m;
}

// BackgroundScriptPath and CameraScriptPath are not printed. Tests compare scenes by this text, so
// a change in those two paths has to be checked on its own. Both dates are included, so a changed
// modification date does show.
std::string CartoonScene::ToString() const {
  return "Id:" + Str(Id) + " CreationDate:" + Str(CreationDate) + " ModificationDate:" + Str(ModificationDate) +
         " AudioRecordingPath:" + Str(AudioRecordingPath) + " CartoonId:" + Str(CartoonId) + " Type:" + Str(Type) +
         " Index:" + Str(Index) + " BackgroundId:" + Str(BackgroundId) + " MusicThemeId:" + Str(MusicThemeId) +
         " MusicMoodIndex:" + Str(MusicMoodIndex) + " MusicVolume:" + Str(MusicVolume) +
         " Intensity:" + Str(Intensity);
}

const TableMapping<CharacterScript>& CharacterScript::Mapping() {
  static const auto m = TableMapping<CharacterScript>("CharacterScript", &CharacterScript::Id)
                            .Column("SceneId", &CharacterScript::SceneId)
                            .Column("CharacterId", &CharacterScript::CharacterId)
                            .Column("ScriptPath", &CharacterScript::ScriptPath, 128);
  return m;
}

std::string CharacterScript::ToString() const {
  return "[CharacterScript: Id=" + Str(Id) + ", SceneId=" + Str(SceneId) + ", CharacterId=" + Str(CharacterId) +
         ", ScriptPath=" + Str(ScriptPath) + "]";
}

const TableMapping<Thumbnail>& Thumbnail::Mapping() {
  static const auto m = TableMapping<Thumbnail>("Thumbnail", &Thumbnail::Id)
                            .Column("SceneId", &Thumbnail::SceneId)
                            .Column("MipLevel", &Thumbnail::MipLevel)
                            .Column("Path", &Thumbnail::Path, 64);
  return m;
}

std::string Thumbnail::ToString() const {
  return "thumbnail: " + Str(Id) + " " + Str(SceneId) + " " + Str(MipLevel) + " " + Str(Path);
}

const TableMapping<Video>& Video::Mapping() {
  static const auto m = TableMapping<Video>("Video", &Video::Id)
                            .Column("SceneId", &Video::SceneId)
                            .Column("Path", &Video::Path);
  return m;
}

const TableMapping<Background>& Background::Mapping() {
  static const auto m = TableMapping<Background>("Background", &Background::Id)
                            .Column("BundleName", &Background::BundleName, 64)
                            .Column("ThumbnailName", &Background::ThumbnailName, 64)
                            .Column("HumanReadableName_en", &Background::HumanReadableName_en, 128)
                            .Column("PlaysetName", &Background::PlaysetName, 128)
                            .Column("IsHidden", &Background::IsHidden)
                            .Column("UISortKey", &Background::UISortKey)
                            .Column("RemoteIdent", &Background::RemoteIdent, 128);
  return m;
}

const TableMapping<Character>& Character::Mapping() {
  static const auto m = TableMapping<Character>("Character", &Character::Id)
                            .Column("BundleName", &Character::BundleName, 64)
                            .Column("ThumbnailName", &Character::ThumbnailName, 64)
                            .Column("MedallionName", &Character::MedallionName, 64)
                            .Column("HumanReadableName_en", &Character::HumanReadableName_en, 128)
                            .Column("RemoteIdent", &Character::RemoteIdent, 128)
                            .Column("IsCustom", &Character::IsCustom)
                            .Column("IsHidden", &Character::IsHidden)
                            .Column("UISortKey", &Character::UISortKey)
                            .Column("AddedTime", &Character::AddedTime);
  return m;
}

// Leaves out MedallionName, RemoteIdent, UISortKey and AddedTime, so equal texts do not prove
// equal rows.
std::string Character::ToString() const {
  return "Character Id:" + Str(Id) + " BundleName:" + Str(BundleName) + " ThumbnailName:" + Str(ThumbnailName) +
         " HumanReadableName_en:" + Str(HumanReadableName_en) + " IsCustom:" + Str(IsCustom) +
         " IsHidden:" + Str(IsHidden);
}

const TableMapping<BackgroundEdit>& BackgroundEdit::Mapping() {
  static const auto m = TableMapping<BackgroundEdit>("BackgroundEdit", &BackgroundEdit::Id)
                            .Column("BackgroundId", &BackgroundEdit::BackgroundId)
                            .Column("ReplacementImagePath", &BackgroundEdit::ReplacementImagePath, 64);
  return m;
}

const TableMapping<CharacterCustomColor>& CharacterCustomColor::Mapping() {
  // Red, Green and Blue are all int, so a name paired with the wrong member would compile and
  // store the channels swapped. The same care is needed wherever neighbouring columns share a
  // type.
  static const auto m = TableMapping<CharacterCustomColor>("CharacterCustomColor", &CharacterCustomColor::Id)
                            .Column("CharacterId", &CharacterCustomColor::CharacterId)
                            .Column("RegionName", &CharacterCustomColor::RegionName, 64)
                            .Column("Red", &CharacterCustomColor::Red)
                            .Column("Green", &CharacterCustomColor::Green)
                            .Column("Blue", &CharacterCustomColor::Blue);
  return m;
}

const TableMapping<CharacterMixAndMatch>& CharacterMixAndMatch::Mapping() {
  static const auto m = TableMapping<CharacterMixAndMatch>("CharacterMixAndMatch", &CharacterMixAndMatch::Id)
                            .Column("CharacterId", &CharacterMixAndMatch::CharacterId)
                            .Column("PieceName", &CharacterMixAndMatch::PieceName, 64)
                            .Column("SrcCharacter", &CharacterMixAndMatch::SrcCharacter, 64);
  return m;
}

const TableMapping<CharacterTextureReplace>& CharacterTextureReplace::Mapping() {
  static const auto m =
      TableMapping<CharacterTextureReplace>("CharacterTextureReplace", &CharacterTextureReplace::Id)
          .Column("CharacterId", &CharacterTextureReplace::CharacterId)
          .Column("PieceName", &CharacterTextureReplace::PieceName, 64)
          .Column("ReplacementImagePath", &CharacterTextureReplace::ReplacementImagePath, 64);
  return m;
}

const TableMapping<DrawnCharacter>& DrawnCharacter::Mapping() {
  static const auto m = TableMapping<DrawnCharacter>("DrawnCharacter", &DrawnCharacter::Id)
                            .Column("CharacterId", &DrawnCharacter::CharacterId)
                            .Column("ImagePath", &DrawnCharacter::ImagePath, 64)
                            .Column("ExtrudeAmount", &DrawnCharacter::ExtrudeAmount);
  return m;
}

const TableMapping<Genre>& Genre::Mapping() {
  static const auto m = TableMapping<Genre>("Genre", &Genre::Id)
                            .Column("BundleName", &Genre::BundleName, 128)
                            .Column("HumanReadableTitle_en", &Genre::HumanReadableTitle_en, 128)
                            .Column("BackgroundLightHexColor", &Genre::BackgroundLightHexColor, 16)
                            .Column("BackgroundDarkHexColor", &Genre::BackgroundDarkHexColor, 16)
                            .Column("ButtonLightHexColor", &Genre::ButtonLightHexColor, 16)
                            .Column("ButtonDarkHexColor", &Genre::ButtonDarkHexColor, 16)
                            .Column("SceneCardLightHexColor", &Genre::SceneCardLightHexColor, 16)
                            .Column("UISortKey", &Genre::UISortKey);
  return m;
}

// SceneType::Genre is an int member that shares its name with the Genre row type; inside this
// struct the plain name means the member.
const TableMapping<SceneType>& SceneType::Mapping() {
  static const auto m = TableMapping<SceneType>("SceneType", &SceneType::Id)
                            .Column("HumanReadableTitle_en", &SceneType::HumanReadableTitle_en, 128)
                            .Column("Genre", &SceneType::Genre)
                            .Column("StartIntensity", &SceneType::StartIntensity)
                            .Column("StartIndex", &SceneType::StartIndex)
                            .Column("StoryArcCurveHexColor", &SceneType::StoryArcCurveHexColor, 16);
  return m;
}

// Prints HumanReadableTitle_en as ResourceName and Genre as Theme; search a log for those labels,
// not for the member names.
std::string SceneType::ToString() const {
  return "SceneType {Id:" + Str(Id) + ", ResourceName:" + Str(HumanReadableTitle_en) + ", Theme:" + Str(Genre) +
         ", StartIntensity:" + Str(StartIntensity) + ", StartIndex:" + Str(StartIndex) + "}";
}

const TableMapping<CharacterPlaysetMembership>& CharacterPlaysetMembership::Mapping() {
  static const auto m =
      TableMapping<CharacterPlaysetMembership>("CharacterPlaysetMembership", &CharacterPlaysetMembership::Id)
          .Column("CharacterId", &CharacterPlaysetMembership::CharacterId)
          .Column("PlaySetId", &CharacterPlaysetMembership::PlaySetId);
  return m;
}

const TableMapping<CartoonAnalytics>& CartoonAnalytics::Mapping() {
  static const auto m = TableMapping<CartoonAnalytics>("CartoonAnalytics", &CartoonAnalytics::Id)
                            .Column("Cartoon", &CartoonAnalytics::Cartoon)
                            .Column("DidTitle", &CartoonAnalytics::DidTitle);
  return m;
}

// Matches the mark's Cartoon column, not the mark's own Id. The parameter type is spelled
// Cartoons::Cartoon because inside this struct the plain name Cartoon means the int member. The
// cartoon must have been inserted before, since its id is 0 until then.
std::optional<CartoonAnalytics> CartoonAnalytics::GetAnalytics(SQLite::SQLiteConnection& connection,
                                                               const Cartoons::Cartoon& cartoon) {
  return connection.Table<CartoonAnalytics>().Where(&CartoonAnalytics::Cartoon, cartoon.Id).FirstOrDefault();
}

// Divides width and height by the dots per inch and takes the diagonal by Pythagoras. A 1920 by
// 1080 screen at 367 dpi is about 5.23 by 2.94 inches, diagonal 6.0, so it is small; 2560 by 1600
// at 300 dpi gives about 10.1, so it is not.
bool IsSmallScreen() {
  float dpi = engine::Screen::dpi();
  // Replacing 0 also keeps the divisions below from yielding infinity, which would make the answer
  // false on such a screen.
  if (dpi == 0.0f) dpi = 100.0f;
  const float w = static_cast<float>(engine::Screen::width()) / dpi;
  const float h = static_cast<float>(engine::Screen::height()) / dpi;
  // The limit itself counts as small: 520 by 390 pixels at 100 dpi are 5.2 by 3.9 inches, and the
  // root of 42.25 is 6.5.
  return std::sqrt(w * w + h * h) <= 6.5f;
}

const TableMapping<AppMomentos>& AppMomentos::Mapping() {
  static const auto m =
      TableMapping<AppMomentos>("AppMomentos", &AppMomentos::Id)
          .Column("LaunchCount", &AppMomentos::LaunchCount)
          .Column("DidAskCrashReportUploadPermissions", &AppMomentos::DidAskCrashReportUploadPermissions)
          .Column("HasCrashReportUploadPermissions", &AppMomentos::HasCrashReportUploadPermissions)
          .Column("EasyModeEnabled", &AppMomentos::EasyModeEnabled)
          .Column("CharacterDragScheme", &AppMomentos::CharacterDragScheme)
          .Column("HalfResBufferEnabled", &AppMomentos::HalfResBufferEnabled)
          .Column("SessionStartTime", &AppMomentos::SessionStartTime)
          .Column("InitialLaunchTime", &AppMomentos::InitialLaunchTime)
          .Column("NumberCreationsMade", &AppMomentos::NumberCreationsMade);
  return m;
}

// Asks the database on each call, as nothing is cached here. A failed read gives the default
// scheme Classic, and so false.
bool Drag3D::GetIsSnappingToZ() {
  return AppMomentos::CurrentOrDefaults().CharacterDragScheme == Scheme::ClassicWithSnapToZ;
}

AppMomentos AppMomentos::GetMomentos(SQLite::SQLiteConnection& connection) {
  if (auto row = connection.Table<AppMomentos>().FirstOrDefault()) return *row;
  // Constructing the object runs IsSmallScreen for EasyModeEnabled, so the screen size and dpi
  // must be set by now. The result is saved with the row, and a later change of screen does not
  // alter it.
  AppMomentos fresh;
  // Insert writes the new id into fresh, so the returned object can be changed and passed to
  // Update like one that was read.
  connection.Insert(fresh);
  return fresh;
}

AppMomentos AppMomentos::CurrentOrDefaults() {
  // The try also covers DB::Connection(), so a failure to open the database ends in the defaults
  // just like a failed read or a failed first insert.
  try {
    return GetMomentos(DB::Connection());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The app state cannot be read; going on with its defaults: ") + e.what());
    // This object has Id 0 and stands for no stored row; it serves for reading settings, not for
    // saving back. Its easy mode still comes from the screen.
    return AppMomentos();
  }
}

const TableMapping<MusicTheme>& MusicTheme::Mapping() {
  static const auto m =
      TableMapping<MusicTheme>("MusicTheme", &MusicTheme::Id).Column("BundleName", &MusicTheme::BundleName, 128);
  return m;
}

const TableMapping<Playset>& Playset::Mapping() {
  static const auto m = TableMapping<Playset>("Playset", &Playset::Id)
                            .Column("HumanReadableName_en", &Playset::HumanReadableName_en, 128)
                            .Column("UISortKey", &Playset::UISortKey);
  return m;
}

// The theme keeps Id 0, as a row not yet inserted. New scenes start with MusicThemeId 1, and the
// tests expect that id to lead to this bundle name, so this theme should stay the first in the
// list.
std::vector<MusicTheme> DefaultMusic::GetThemes() {
  MusicTheme theme;
  theme.BundleName = "Music/Music";
  return {theme};
}

}  // namespace Cartoons
