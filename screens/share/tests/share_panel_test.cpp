// The share panel on the booted app, opened by its scene's name: its
// switches choose the export that runs under the export overlay, whose text
// and look tell the child how it went, then the story arc opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/testing/export_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
#include "engine/testing/test_files.h"
#include "engine/ui/text.h"
#include "export/cartoon_exporter.h"
#include "framework/objects/scene_object_extensions.h"
#include "platform/analytics/testing/hit_reader.h"
#include "screens/share/share_controller.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::testing::RunFrames;
using platform::analytics::testing::HitRecord;
using Vorlo::Core::Extensions::SceneObjectExtensions;

// The tests look the overlay up by this name, and a failed lookup is how they tell that it is not
// showing.
constexpr const char* kOverlay = "ExportingOverlay(Clone)";

// The tests boot the app and make a cartoon before they open the panel. That order is needed
// because no record is handed over: Start then falls back to the newest cartoon, which must
// already exist.
class SharePanelTest : public ExportTest {
 protected:
  ShareController* OpenPanel() {
    // Loaded additively, so the booted app stays beneath the panel and can move on to the story
    // arc afterwards.
    engine::SceneManager::LoadScene(ShareController::SCENE_NAME, engine::LoadSceneMode::Additive);
    RunFrames(10);
    engine::Scene* scene = engine::SceneManager::GetSceneByName(ShareController::SCENE_NAME);
    // Null tells the caller that the scene did not load or is empty, so the tests assert on the
    // result before they touch `panel`.
    if (!scene || scene->GetRootGameObjects().empty()) return nullptr;
    panel = scene->GetRootGameObjects()[0]->GetComponent<ShareController>();
    return panel;
  }
  void TapControl(const char* name) {
    engine::SceneObject* control = SceneObjectExtensions::FindChildSceneObjectByName(panel->sceneObject(), name);
    // A failed assertion leaves just this helper, not the test that called it.
    ASSERT_NE(control, nullptr) << name;
    Tap(CentreOf(control));
    RunFrames(2);
  }
  // The row's switch.
  void TapSwitch(const char* row) {
    engine::SceneObject* r = SceneObjectExtensions::FindChildSceneObjectByName(panel->sceneObject(), row);
    ASSERT_NE(r, nullptr) << row;
    // Both rows name their box "Switch", so the search starts from the row and not from the panel.
    Tap(CentreOf(SceneObjectExtensions::FindChildSceneObjectByName(r, "Switch")));
    RunFrames(2);
  }
  static std::string OverlayText() {
    engine::SceneObject* o = engine::SceneObject::Find(kOverlay);
    auto* text = o ? o->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    return text ? text->text() : std::string();
  }
  // The tests wait for 1, the finished look, or 2, the error look. Without an overlay or animator
  // this gives -1, which matches neither, so a wait simply goes on.
  static int OverlayState() {
    engine::SceneObject* o = engine::SceneObject::Find(kOverlay);
    auto* animator = o ? o->GetComponent<engine::Animator>() : nullptr;
    return animator ? animator->GetInteger("State") : -1;
  }
  // Reads the analytics hits back from the cache file and keeps the share ones in file order,
  // which lets a test check their sequence.
  std::vector<HitRecord> ShareHits() const {
    std::vector<HitRecord> share;
    for (const HitRecord& h : platform::analytics::testing::ReadHits(cache() / "analytics" / "hits.jsonl")) {
      if (h.category == "SHARE") share.push_back(h);
    }
    return share;
  }

  ShareController* panel = nullptr;
};

TEST_F(SharePanelTest, PhotosAloneSavesTheVideoShowsTheFinishedTextThenOpensTheStoryArc) {
  BootToMenu();
  MakeCartoon();
  ASSERT_NE(OpenPanel(), nullptr);
  EXPECT_EQ(panel->Cartoon()->Title, "The Big Race") << "the newest cartoon stands in for a missing record";
  // Nothing has been tapped yet, so these are the starting states: photos on, and the gallery off
  // because Start sets it so.
  ASSERT_TRUE(panel->CameraRollToggle()->isOn());
  ASSERT_FALSE(panel->GalleryToggle()->isOn());
  TapControl("Return");
  ASSERT_NE(engine::SceneObject::Find(kOverlay), nullptr) << "the overlay covers the screen while it works";
  ASSERT_TRUE(RunPacedUntil([] { return OverlayState() == 1; }));
  RunFrames(3);
  Look("share-finished");
  EXPECT_EQ(OverlayText(), "Export finished,\ncheck the Photos app.");
  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  // A GUID in text form has 36 characters, 32 digits and 4 hyphens; the other 4 are the file's
  // ending, which makes 40.
  EXPECT_EQ(saved[0].size(), 36u + 4u) << "the video keeps its GUID name: " << saved[0];
  // Equal lists mean that the export folder and the album hold one file of the same name.
  EXPECT_EQ(FilesUnder(CartoonExporter::ShareExportDir()), saved) << "only the video stays beside its copy";

  // Five seconds later the overlay goes, and the story arc follows.
  RunFrames(4 * 60);
  // 240 frames are four seconds at 60 a second, one short of the overlay's five, so it must still
  // be there.
  EXPECT_NE(engine::SceneObject::Find(kOverlay), nullptr);
  EXPECT_FALSE(InScreen(EScreens::StoryArc));
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc));
  EXPECT_EQ(engine::SceneObject::Find(kOverlay), nullptr);
  const auto hits = ShareHits();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].action, "Export");
}

TEST_F(SharePanelTest, BothSwitchesOffGoesStraightToTheStoryArc) {
  BootToMenu();
  MakeCartoon();
  ASSERT_NE(OpenPanel(), nullptr);
  // The gallery starts off, so this one tap leaves both switches off.
  TapSwitch("CameraRollRow");
  ASSERT_FALSE(panel->CameraRollToggle()->isOn());
  TapControl("Return");
  // With no export to run, OnReturn opens the story arc directly and the overlay never comes up.
  EXPECT_EQ(engine::SceneObject::Find(kOverlay), nullptr);
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc));
  EXPECT_TRUE(FilesUnder(CartoonExporter::ShareExportDir()).empty());
  EXPECT_TRUE(FilesUnder(Album()).empty());
  // An export would have logged a hit, so an empty list shows that none was started.
  EXPECT_TRUE(ShareHits().empty());
}

TEST_F(SharePanelTest, TheGalleryUploadFailsForACartoonWithoutAThumbnailAndSaysSo) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  // A precondition of the test: the missing thumbnail is what makes the upload fail below.
  ASSERT_FALSE(Cartoons::CartoonMethods::Thumbnail(cartoon));
  ASSERT_NE(OpenPanel(), nullptr);
  Look("share-panel");
  EXPECT_TRUE(panel->GalleryToggle()->sceneObject()->activeInHierarchy()) << "the gallery is offered";
  // Two taps swap the starting states, which leads OnReturn to the export for the gallery alone.
  TapSwitch("GalleryRow");
  TapSwitch("CameraRollRow");
  ASSERT_TRUE(panel->GalleryToggle()->isOn());
  ASSERT_FALSE(panel->CameraRollToggle()->isOn());
  TapControl("Return");
  ASSERT_TRUE(RunPacedUntil([] { return OverlayState() == 2; }));
  RunFrames(3);
  Look("share-error");
  EXPECT_EQ(OverlayText(), "There was an error while exporting.");
  const auto hits = ShareHits();
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].action, "Export");
  EXPECT_EQ(hits[1].action, "Export-Success") << "logged before the upload";
  EXPECT_EQ(hits[2].action, "Export-Failed");
  EXPECT_EQ(hits[2].label, "cartoon doesn't have a thumbnail") << "its one text, the description";
  EXPECT_TRUE(FilesUnder(Album()).empty()) << "nothing goes to the photo library";
  // A failed export does not hold the user on the panel: OnShared logs the error and moves on.
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc));
  // Read back from the database, as the id is saved only when a creation arrives without an error.
  EXPECT_FALSE(Cartoons::testing::FirstOf<Cartoons::Cartoon>()->TotNestUUID);
}

// The flow's own completion: a full photo library fails it with the
// pipeline's text under the error look (a damaged voice only silences its
// scene); with room again, the next flow completes with none and the
// previous flow's folder is gone.
TEST_F(SharePanelTest, APhotosFlowThatFailsReportsItsErrorAndTheNextOneWorks) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  ASSERT_NE(OpenPanel(), nullptr);
  // The photo library's folder is full: the film cannot be saved there.
  std::optional<engine::testing::SmallDisk> disk;
  disk.emplace(Album(), 64, 1);

  std::vector<std::optional<std::string>> completions;
  auto run = [&] {
    // Calls the exporter directly instead of tapping the button. The completion is collected here
    // and no story arc opens, so the panel is still there for the second run.
    CartoonExporter::CameraRollExportWithOverlay(panel, context.ExportAttempts(), cartoon, CartoonExporter::CalcSceneMedia(cartoon),
                                                 [&](std::optional<std::string> error) { completions.push_back(error); });
  };
  run();
  ASSERT_TRUE(RunPacedUntil([] { return OverlayState() == 2; }));
  EXPECT_EQ(OverlayText(), "There was an error while exporting.");
  EXPECT_TRUE(completions.empty()) << "the completion waits for the overlay to go";
  ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(engine::SceneObject::Find(kOverlay), nullptr);
  ASSERT_TRUE(completions[0]);
  // Rules out the general fallback text, so the error must say something about the actual failure.
  EXPECT_NE(*completions[0], "unknown export error") << "the pipeline's own text";
  EXPECT_TRUE(FilesUnder(Album()).empty());

  // The second run uses the same panel, cartoon and folders; the room on the disk is what differs.
  disk.reset();
  run();
  // The first error is still in the list, so the second completion is the one that brings the size
  // to 2.
  ASSERT_TRUE(RunPacedUntil([&] { return completions.size() == 2; }));
  EXPECT_EQ(completions[1], std::nullopt);
  EXPECT_EQ(FilesUnder(Album()).size(), 1u);
  EXPECT_EQ(FilesUnder(CartoonExporter::ShareExportDir()).size(), 1u) << "the failed flow's folder went";
}

}  // namespace
}  // namespace Skitmaster::testing
