#pragma once
// The names of every analytics event: one class per category, holding the
// category and its actions. Callers pass these to the analytics logger and
// never spell a category or an action themselves. An action named ENTER is
// the empty text: a screen-entered event is told apart by its category.
#include <string_view>

namespace QanalyticsEvents {

struct App {
  static constexpr std::string_view CATEGORY = "APP";
  static constexpr std::string_view OBB_ERROR = "OBBError";
  static constexpr std::string_view RESOURCE_LOAD_ERROR = "ResourceLoadError";
};

struct Session {
  static constexpr std::string_view CATEGORY = "SESSION";
  static constexpr std::string_view INITIAL_LAUNCH = "InitialLaunch";
  static constexpr std::string_view LAUNCH = "Launch";
  // Not an event: the error id of exception reports.
  static constexpr std::string_view ERROR = "Error";
};

struct MainMenu {
  static constexpr std::string_view CATEGORY = "MAINMENU";
  static constexpr std::string_view ENTER = "";
  static constexpr std::string_view PREFERENCES = "Preferences";
  static constexpr std::string_view GALLERY_STARTED = "GalleryStarted";
  static constexpr std::string_view GALLERY_ENDED = "GalleryEnded";
  static constexpr std::string_view CREATION_PLAY = "CreationPlay";
  static constexpr std::string_view CREATION_EDIT = "CreationEdit";
  static constexpr std::string_view CREATION_DELETE = "CreationDelete";
};

struct StoryArc {
  static constexpr std::string_view CATEGORY = "STORYARC";
  static constexpr std::string_view ENTER = "";
  static constexpr std::string_view SCENE_STARTED = "SceneStarted";
  static constexpr std::string_view SCENE_FINISHED = "SceneFinished";
  static constexpr std::string_view SCENE_EDITED_MUSIC = "SceneEditedMusic";
  static constexpr std::string_view SCENE_EDITED_SCENE = "SceneEditedScene";
  static constexpr std::string_view SCENE_ORDER_MODIFIED = "SceneOrderModified";
  static constexpr std::string_view SCENE_DELETED = "SceneDeleted";
  static constexpr std::string_view SCENE_ADDED = "SceneAdded";
};

// The music screen. SELECTED_MOOD carries the texts "selectedMood" and
// "intensity" (two decimals).
struct Mood {
  static constexpr std::string_view CATEGORY = "MOOD";
  static constexpr std::string_view ENTER = "";
  static constexpr std::string_view SELECTED_MOOD = "SelectedMood";
  static constexpr std::string_view REDO_RECORDING_DIALOG = "RedoRecordingDialog";
  static constexpr std::string_view REDO_RECORDING_INITIATED = "RedoRecordingInitiated";
};

// NUMBER_OF_CHARACTERS carries the int "numberCharacters".
struct Record {
  static constexpr std::string_view CATEGORY = "RECORD";
  static constexpr std::string_view ENTER = "";
  static constexpr std::string_view NUMBER_OF_CHARACTERS = "NumberOfCharacters";
};

// NUMBER_SEEN: int "numberCharactersSeen". STOCK: text "characterSlug".
// STOCK_CUSTOMIZED: text "characterInfo". DOWNLOADED_ASSET: texts "assetId"
// and "addedThisSession". CUSTOM is timed, with the text "depthValue".
struct Characters {
  static constexpr std::string_view CATEGORY = "CHARACTER";
  static constexpr std::string_view ENTER = "";
  static constexpr std::string_view NUMBER_SEEN = "NumberSeen";
  static constexpr std::string_view STOCK = "Stock";
  static constexpr std::string_view STOCK_CUSTOMIZED = "Stock-Customized";
  static constexpr std::string_view DOWNLOADED_ASSET = "DownloadedAsset";
  static constexpr std::string_view CUSTOM = "Custom";
  static constexpr std::string_view REMOVED = "Removed";
  static constexpr std::string_view DELETED_SAVED_CHARACTER = "DeletedSavedCharacter";
};

// Settings. STOCK: text "settingSlug". NUMBER_SEEN: int "numberSettingsSeen".
// CUSTOM is timed, with no parameter of its own.
struct Background {
  static constexpr std::string_view CATEGORY = "SETTINGS";
  static constexpr std::string_view ENTER = "";
  static constexpr std::string_view STOCK = "Stock";
  static constexpr std::string_view NUMBER_SEEN = "NumberSeen";
  static constexpr std::string_view CUSTOM = "Custom";
  static constexpr std::string_view DELETED_SAVED_BACKGROUND = "DeletedSavedBackground";
};

// STARTED: text "genreSlug". FINISHED: ints "sceneCount",
// "cartoonLengthSeconds", "cartoonCreationLengthMinutes" and text "genreSlug".
struct Creation {
  static constexpr std::string_view CATEGORY = "CREATION";
  static constexpr std::string_view STARTED = "Started";
  static constexpr std::string_view FINISHED = "Finished";
};

// EXPORT_FAILED carries the text "description". VORLO and VORLO_SUCCESS are
// never sent.
struct Share {
  static constexpr std::string_view CATEGORY = "SHARE";
  static constexpr std::string_view EXPORT = "Export";
  static constexpr std::string_view EXPORT_SUCCESS = "Export-Success";
  static constexpr std::string_view EXPORT_FAILED = "Export-Failed";
  static constexpr std::string_view VORLO = "Vorlo";
  static constexpr std::string_view VORLO_SUCCESS = "Vorlo-Success";
};

// The gallery's own events are forwarded under this category with the
// gallery's keys as actions.
struct Gallery {
  static constexpr std::string_view CATEGORY = "GALLERY";
};

}  // namespace QanalyticsEvents
