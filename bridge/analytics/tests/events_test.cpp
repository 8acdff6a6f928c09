/*
 * Pins the text of the event catalogue, so that an accidental change of a category or action name
 * fails a test instead of silently splitting the collected data. The first test compares constants
 * with literal texts, and the second checks the screen-entry actions and that the categories
 * differ from each other. Both read constants only and need no fixture.
 */
#include "bridge/analytics/events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace QanalyticsEvents {
namespace {

// The constant's name and its text need not agree: Background::CATEGORY is "SETTINGS" and
// Characters::CATEGORY is "CHARACTER". The literals are therefore written out and not derived from
// the names.
TEST(EventCatalogue, NamesAreTheServicesOwn) {
  struct Case {
    std::string_view field;
    std::string_view text;
  } cases[] = {
      {App::CATEGORY, "APP"},
      {App::OBB_ERROR, "OBBError"},
      {App::RESOURCE_LOAD_ERROR, "ResourceLoadError"},
      {Session::CATEGORY, "SESSION"},
      {Session::INITIAL_LAUNCH, "InitialLaunch"},
      {Session::LAUNCH, "Launch"},
      {Session::ERROR, "Error"},
      {MainMenu::CATEGORY, "MAINMENU"},
      {MainMenu::PREFERENCES, "Preferences"},
      {MainMenu::GALLERY_STARTED, "GalleryStarted"},
      {MainMenu::GALLERY_ENDED, "GalleryEnded"},
      {MainMenu::CREATION_PLAY, "CreationPlay"},
      {MainMenu::CREATION_EDIT, "CreationEdit"},
      {MainMenu::CREATION_DELETE, "CreationDelete"},
      {StoryArc::CATEGORY, "STORYARC"},
      {StoryArc::SCENE_STARTED, "SceneStarted"},
      {StoryArc::SCENE_FINISHED, "SceneFinished"},
      {StoryArc::SCENE_EDITED_MUSIC, "SceneEditedMusic"},
      {StoryArc::SCENE_EDITED_SCENE, "SceneEditedScene"},
      {StoryArc::SCENE_ORDER_MODIFIED, "SceneOrderModified"},
      {StoryArc::SCENE_DELETED, "SceneDeleted"},
      {StoryArc::SCENE_ADDED, "SceneAdded"},
      {Mood::CATEGORY, "MOOD"},
      {Mood::SELECTED_MOOD, "SelectedMood"},
      {Mood::REDO_RECORDING_DIALOG, "RedoRecordingDialog"},
      {Mood::REDO_RECORDING_INITIATED, "RedoRecordingInitiated"},
      {Record::CATEGORY, "RECORD"},
      {Record::NUMBER_OF_CHARACTERS, "NumberOfCharacters"},
      {Characters::CATEGORY, "CHARACTER"},
      {Characters::NUMBER_SEEN, "NumberSeen"},
      {Characters::STOCK, "Stock"},
      {Characters::STOCK_CUSTOMIZED, "Stock-Customized"},
      {Characters::DOWNLOADED_ASSET, "DownloadedAsset"},
      {Characters::CUSTOM, "Custom"},
      {Characters::REMOVED, "Removed"},
      {Characters::DELETED_SAVED_CHARACTER, "DeletedSavedCharacter"},
      {Background::CATEGORY, "SETTINGS"},
      {Background::STOCK, "Stock"},
      {Background::NUMBER_SEEN, "NumberSeen"},
      {Background::CUSTOM, "Custom"},
      {Background::DELETED_SAVED_BACKGROUND, "DeletedSavedBackground"},
      {Creation::CATEGORY, "CREATION"},
      {Creation::STARTED, "Started"},
      {Creation::FINISHED, "Finished"},
      {Share::CATEGORY, "SHARE"},
      {Share::EXPORT, "Export"},
      {Share::EXPORT_SUCCESS, "Export-Success"},
      {Share::EXPORT_FAILED, "Export-Failed"},
      {Share::VORLO, "Vorlo"},
      {Share::VORLO_SUCCESS, "Vorlo-Success"},
      {Gallery::CATEGORY, "GALLERY"},
  };
  // Compares the characters, not the addresses. EXPECT lets the loop go on, so one run reports
  // each name that differs.
  for (const auto& c : cases) EXPECT_EQ(c.field, c.text);
}

// Since the six screens share an empty action, an entry hit is identified by its category alone.
// Other actions repeat too: "Stock", "Custom" and "NumberSeen" occur under both CHARACTER and
// SETTINGS.
TEST(EventCatalogue, ScreenEntriesAreTheEmptyActionAndCategoriesTellThemApart) {
  const std::string_view enters[] = {MainMenu::ENTER, StoryArc::ENTER, Mood::ENTER,
                                     Record::ENTER,   Characters::ENTER, Background::ENTER};
  for (auto e : enters) EXPECT_TRUE(e.empty());
  // A set drops duplicates, so two categories with the same text would make it smaller than the
  // list.
  const std::set<std::string_view> categories = {App::CATEGORY,      Session::CATEGORY,    MainMenu::CATEGORY,
                                                 StoryArc::CATEGORY, Mood::CATEGORY,       Record::CATEGORY,
                                                 Characters::CATEGORY, Background::CATEGORY, Creation::CATEGORY,
                                                 Share::CATEGORY,    Gallery::CATEGORY};
  // Eleven categories are listed; one added to the list must raise this number as well.
  EXPECT_EQ(categories.size(), 11u);
}

}  // namespace
}  // namespace QanalyticsEvents
