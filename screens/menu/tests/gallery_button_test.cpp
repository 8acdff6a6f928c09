// The main menu's gallery corner button on the booted app, against a
// gallery double: the tap starts and shows the gallery with the menu as its
// handler, and the gallery's answers (added items, its close) reach the
// menu: items go to the importer by their kind, the close is logged, and
// an answer after the menu has gone is dropped. In a run without a gallery
// the tap logs why and the menu carries on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/testing/boot_fixture.h"
#include "bridge/gallery/asset_importer.h"
#include "bridge/gallery/tot_nest.h"
#include "engine/core/application.h"
#include "engine/testing/engine_fixture.h"
#include "framework/build_settings/build_settings.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/menu/main_menu_controller.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Vorlo::Core::Extensions::SceneObjectExtensions;

class GalleryDouble : public Sharing::MockTotNest {
 public:
  void Initialize(const std::string& appName, const std::string& appIconPath, const std::string& appClientKey,
                  const std::string& partitionName) override {
    inits.push_back({appName, appIconPath, appClientKey, partitionName});
  }
  void PresentGallery(Sharing::GalleryHandlerHandle handler) override { handlers.push_back(handler); }
  void Download(const std::string& resourceName, const std::string& filePath, ProgressAction progress,
                CompletionAction completion) override {
    downloads.push_back(resourceName);
    zips.push_back(filePath);
    std::ofstream(filePath) << "zip";
    progress(5, 10);
    completion(answer);
  }

  std::vector<std::vector<std::string>> inits;
  std::vector<Sharing::GalleryHandlerHandle> handlers;
  std::vector<std::string> downloads, zips;
  Sharing::DownloadResult answer = Sharing::DownloadResult::SUCCESS;
};

class GalleryButtonTest : public BootTest {
 protected:
  void OpenMenu() {
    ASSERT_NE(BootToEnteredMainMenu(), nullptr);
    RunFrames(40);  // the corner buttons slide in
  }
  void TapGallery() {
    engine::SceneObject* button = SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "VorloButton");
    ASSERT_NE(button, nullptr);
    Tap(CentreOf(button));
  }
  static quorva::mosaiq::v1::Asset Item(const std::string& type, const std::string& name) {
    quorva::mosaiq::v1::Asset asset;
    asset.set_content_type(type);
    asset.set_resource_name(name);
    return asset;
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(GalleryButtonTest, TheCornerButtonShowsTheGalleryAndItsAnswersReachTheMenu) {
  auto gallery = std::make_shared<GalleryDouble>();
  context.Importer().SetGalleryForTesting(gallery);
  OpenMenu();
  TapGallery();
  ASSERT_EQ(gallery->inits.size(), 1u);
  EXPECT_EQ(gallery->inits[0], (std::vector<std::string>{"Skitmaster", "", GallerySettings::ApiClientKey(), "Skitmaster"}));
  ASSERT_EQ(gallery->handlers.size(), 1u);
  EXPECT_EQ(gallery->handlers[0].Get(), MainMenu());
  EXPECT_TRUE(MainMenu()->IsGalleryOpen());
  EXPECT_EQ(Count(AnalyticsHits(), "GalleryStarted"), 1);
  // The gallery lies over the menu: a second tap shows no second one.
  TapGallery();
  EXPECT_EQ(gallery->handlers.size(), 1u);

  Sharing::IGalleryHandler* handler = gallery->handlers[0].Get();
  auto& tasks = context.Importer().Tasks();
  {
    // Items that are no shared character or setting change nothing.
    engine::testing::LogCapture log;
    handler->OnAddAsset(nullptr, nullptr);
    const auto video = Item("video/mp4", "a-video");
    handler->OnAddAsset(nullptr, &video);
    // An item without its name would match a row that has no gallery name.
    const auto nameless = Item(Sharing::RealTotNest::CharacterAssetType, "");
    handler->OnAddAsset(nullptr, &nameless);
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "OnAddAsset called with a null Asset!"), 1);
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "Unrecognized asset type!"), 1);
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "without a resource name"), 1);
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(gallery->downloads.empty());
  }
  // A shared setting and a shared character each become an import task
  // that downloads the item by its name into the cache and removes the zip
  // afterwards. The double's zip is no shared item: the import refuses it,
  // the task ends failed, logged, and nothing else changes.
  struct Case {
    const char* type;
    const char* name;
    Sharing::DownloadResult answer;
    Assets::AssetImporter::ImportState state;
  };
  const Case cases[] = {
      {Sharing::RealTotNest::SettingAssetType, "shared-castle", Sharing::DownloadResult::SUCCESS,
       Assets::AssetImporter::ImportState::ERROR},
      {Sharing::RealTotNest::CharacterAssetType, "shared-robot", Sharing::DownloadResult::CANCELED,
       Assets::AssetImporter::ImportState::CANCELED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::LogCapture log;
    gallery->answer = c.answer;
    const auto item = Item(c.type, c.name);
    handler->OnAddAsset(nullptr, &item);
    ASSERT_FALSE(tasks.empty());
    EXPECT_EQ(tasks.back()->AssetIdent, c.name);
    EXPECT_EQ(tasks.back()->State, c.state);
    EXPECT_EQ(tasks.back()->CharacterId, -1);
    EXPECT_FLOAT_EQ(tasks.back()->Progress, 0.5f);
    ASSERT_EQ(gallery->downloads.back(), c.name);
    EXPECT_EQ(fs::path(gallery->zips.back()).parent_path(),
            fs::path(engine::Application::temporaryCachePath()) / Assets::AssetImporter::DOWNLOADS_FOLDER);
    EXPECT_FALSE(fs::exists(gallery->zips.back())) << "the zip is removed";
    EXPECT_EQ(log.CountContaining(engine::LogType::Info, std::string("download complete:") + Assets::ToString(c.state)), 1);
  }
  EXPECT_EQ(tasks.size(), 2u);
  EXPECT_TRUE(InScreen(EScreens::MainMenu)) << "the menu is not told about imports";

  // The gallery closes: logged, and the button shows it again.
  handler->OnDismissGallery(nullptr);
  EXPECT_FALSE(MainMenu()->IsGalleryOpen());
  EXPECT_EQ(Count(AnalyticsHits(), "GalleryEnded"), 1);
  TapGallery();
  ASSERT_EQ(gallery->handlers.size(), 2u);

  // Once the menu has gone, its handle reads as absent.
  Sharing::GalleryHandlerHandle late = gallery->handlers[1];
  engine::SceneObject* settings = SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "SettingsButton");
  Tap(CentreOf(settings));
  ASSERT_TRUE(RunUntil([&] { return !MainMenu(); }, 900));
  EXPECT_EQ(late.Get(), nullptr);
}

TEST_F(GalleryButtonTest, WithoutAGalleryInTheRunTheButtonSaysWhyAndTheMenuCarriesOn) {
  drawn = std::getenv("SKIT_SCREENSHOTS") != nullptr;
  OpenMenu();
  {
    engine::testing::LogCapture log;
    TapGallery();
    EXPECT_FALSE(MainMenu()->IsGalleryOpen());
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "no gallery in this run"), 1);
    // The child is told, in words.
    ASSERT_TRUE(RunUntil([] { return Shows(MainMenuController::NO_GALLERY_TITLE); }, 60));
    EXPECT_TRUE(Shows(MainMenuController::NO_GALLERY_MESSAGE));
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / "menu_no_gallery.png").string());
    BackKey();
    ASSERT_TRUE(RunUntil([] { return !Shows(MainMenuController::NO_GALLERY_TITLE); }, 120));
    // Tapped again, it tries again.
    TapGallery();
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "no gallery in this run"), 2);
    ASSERT_TRUE(RunUntil([] { return Shows(MainMenuController::NO_GALLERY_TITLE); }, 60));
    BackKey();
    ASSERT_TRUE(RunUntil([] { return !Shows(MainMenuController::NO_GALLERY_TITLE); }, 120));
  }
  EXPECT_EQ(Count(AnalyticsHits(), "GalleryStarted"), 0);
  // The menu still answers its buttons.
  engine::SceneObject* settings = SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "SettingsButton");
  Tap(CentreOf(settings));
  EXPECT_TRUE(RunUntilInScreen(EScreens::Preferences, 900));
}

}  // namespace
}  // namespace Skitmaster::testing
