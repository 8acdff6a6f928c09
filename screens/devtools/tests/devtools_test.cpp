// The developer tools on the booted app. In a development build, turning
// the device to the other landscape orientation opens the debug console,
// whose command table answers typed lines; turning it back closes it. A
// release build has no console, no launcher and no overlay, whatever the
// device does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_scenes.h"
#include "app/testing/boot_fixture.h"
#include "data/db/db.h"
#include "data/db/drawn_settings.h"
#include "data/share/character_serializer.h"
#include "data/testing/stored_rows.h"
#include "drawing/character/drawn_character_files.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "screens/devtools/developer_scenes.h"
#include "screens/devtools/exporter_scenes.h"
#include "screens/devtools/mock_gallery.h"
#include "bridge/gallery/asset_importer.h"
#include "bridge/gallery/tot_nest.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/characters/character.h"
#include "stage/loading/character_methods.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"
#include "framework/build_settings/dev_options.h"
#include "framework/devtools/debug_draw.h"
#include "framework/devtools/tunables.h"
#include "screens/devtools/debug_console.h"
#include "screens/devtools/debug_lines_overlay.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::testing::RunFrames;
using engine::testing::RunUntil;

// Boots the app with a clean tunable library and drives it with scripted device input. The library
// is shared by the whole process, so it is reset on both sides of a test: a value such as the echo
// switch would otherwise carry over into the next one.
class DevToolsTest : public BootTest {
 protected:
  DevToolsTest() { DValLibraryTesting::Reset(); }
  ~DevToolsTest() override { DValLibraryTesting::Reset(); }

  // Looks the console up afresh on each call. Turning the device destroys the console and creates
  // another, so a pointer kept across a turn would be stale.
  static DebugConsoleController* Console() {
    SceneObject* o = SceneObject::Find("Debug Console");
    return o ? o->GetComponent<DebugConsoleController>() : nullptr;
  }
  // Plays `script` from the next frame until it has been delivered.
  void Play(const std::string& script) {
    auto source = engine::ScriptedInputSource::Parse(script, "console.input");
    engine::Input::SetSource(source);
    // Waits at most 900 frames for the script to run out. The three frames after it let the last
    // event take effect before the test looks at the result.
    ASSERT_TRUE(RunUntil([&] { return source->finished(); }, 900));
    RunFrames(3);
  }
  void Shot(const std::string& name) {
    // Pictures go to the folder named by the environment variable, or to the test's own root
    // folder when it isn't set.
    const char* dir = std::getenv("SKIT_SCREENSHOTS");
    Screenshot((dir ? fs::path(dir) : root()) / (name + ".png"));
  }
};

TEST_F(DevToolsTest, InADevelopmentBuildTurningTheDeviceOpensAConsoleThatAnswersTypedCommands) {
  // Set before the boot, because the launcher and the overlay are looked for as soon as the main
  // menu is entered.
  DebugBuild::ScopedOverride development(true);
  drawn = true;
  ASSERT_TRUE(BootToEnteredMainMenu());
  ASSERT_TRUE(SceneObject::Find(DebugConsole::LAUNCHER_NAME));
  SceneObject* overlay = SceneObject::Find(DebugLinesOverlay::OBJECT_NAME);
  ASSERT_TRUE(overlay) << "the overlay is open";
  EXPECT_EQ(Console(), nullptr);
  // A frame's debug shapes reach the overlay, which draws them that frame.
  DebugUtils::DrawStar(engine::Vector3(0.0f), 1.0f, engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  RunFrames(1);
  // A star is three crossing lines, hence 3. The next frame has no new shape and counts 0, which
  // shows that shapes aren't kept.
  EXPECT_EQ(overlay->GetComponent<DebugLinesOverlay>()->LinesDrawn(), 3u);
  RunFrames(1);
  EXPECT_EQ(overlay->GetComponent<DebugLinesOverlay>()->LinesDrawn(), 0u) << "one frame only";

  // Each command is a text event followed 0.05 later by the return key that submits it. The lines
  // build on one another: the variable list gives the indices 0 and 1 that the later set commands
  // use.
  Play(
      "0    orientation landscape-right\n"
      "0.3  text help\n"
      "0.35 key return\n"
      "0.5  text print-variables\n"
      "0.55 key return\n"
      "0.7  text HELP me\n"
      "0.75 key return\n"
      "0.9  text jump around\n"
      "0.95 key return\n"
      "1.1  text set 0\n"
      "1.15 key return\n"
      "1.3  text set Echo2 true\n"
      "1.35 key return\n"
      "1.5  text set 0 500\n"
      "1.55 key return\n"
      "1.7  text set DebugConsole.Echo TRUE\n"
      "1.75 key return\n"
      "1.9  text set 1 maybe\n"
      "1.95 key return\n");
  DebugConsoleController* console = Console();
  ASSERT_NE(console, nullptr) << "turning the device opens the console";
  // The log traced through the script: "HELP me" finds its command despite the capitals but brings
  // one argument where 0 are wanted, and "set 0" brings one of 2. "set Echo2 true" has the right
  // count but names no variable. The two set commands that succeed print nothing, so what follows
  // is the echo of "set 1 maybe" and its refusal, as "maybe" is no bool.
  const std::string expected =
      "\ncommands:"
      "\n  clear : 0\n  set : 2\n  print-variables : 0\n  print-scene-objects : 0\n  help : 0"
      "\n0:Capture.VideoBitRate : int\n1:DebugConsole.Echo : bool"
      "\nincorrect arity for HELP"
      "\nunknown operation:jump"
      "\nincorrect arity for set"
      "\nunable to set value for 'Echo2''"
      // Echo is on from here: each line shows before its answer.
      "\nset 1 maybe"
      "\nunable to set value for '1''";
  EXPECT_EQ(console->LogText(), expected);
  int rate = 0;
  // Index 0 was Capture.VideoBitRate in the printed list, so "set 0 500" is read back here under
  // the full name.
  DValLibrary::Instance().Get("Capture.VideoBitRate", rate);
  EXPECT_EQ(rate, 500) << "stored by index although no tunable reads it";
  EXPECT_TRUE(console->InputField()->text().empty());
  EXPECT_TRUE(console->InputField()->isFocused()) << "the line stays open for the next command";
  Shot("debug_console");

  // Turned back, the console goes; turned again, a new one opens, empty.
  Play("0 orientation landscape-left\n");
  EXPECT_EQ(Console(), nullptr);
  Play(
      "0   orientation landscape-right\n"
      "0.3 text print-scene-objects\n"
      "0.35 key return\n");
  ASSERT_NE(Console(), nullptr);
  const std::string& log = Console()->LogText();
  EXPECT_EQ(log.find("commands:"), std::string::npos) << "a new console starts empty";
  // The text of the command can be in the log just because it was echoed. The switch was set in
  // the first console, so it outlived that console.
  EXPECT_NE(log.find("print-scene-objects"), std::string::npos) << "echo stayed on in the library";
  EXPECT_NE(log.find(":/Debug Console/InputField\n"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find(":/DebugConsoleLauncher\n"), std::string::npos);
  Play("0 text clear\n0.05 key return\n");
  EXPECT_EQ(Console()->LogText(), "") << "clear empties the log, its own echo too";
}

TEST_F(DevToolsTest, AReleaseBuildHasNoDevelopmentObjectAndNoConsoleWhenTheDeviceTurns) {
  DebugBuild::ScopedOverride release(false);
  ASSERT_TRUE(BootToEnteredMainMenu());
  // Launching by hand must have no effect either, so the check covers the call itself and not just
  // what the boot does.
  DebugConsole::Launch();
  EXPECT_EQ(SceneObject::Find(DebugConsole::LAUNCHER_NAME), nullptr);
  EXPECT_EQ(SceneObject::Find(DebugLinesOverlay::OBJECT_NAME), nullptr) << "inactive from its creation";
  EXPECT_FALSE(DebugLines::IsCollecting());
  Play("0 orientation landscape-right\n0.3 text help\n0.35 key return\n");
  EXPECT_EQ(Console(), nullptr);
  // Shows that the script did turn the device, so the missing console is due to the build and not
  // to lost input.
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeRight);
}

// --- The exporter scenes ----------------------------------------------------------

// Loads a drawn character as a plain object with its stage character; the
// first `slowFrames` frames of the load of `slowId` pass before it arrives.
class DrawnCharacterDouble : public IDrawnCharacterBuilder {
 public:
  // Zero matches no character made here, so every load takes one frame until a test sets an id.
  int slowId = 0;
  int slowFrames = 0;
  // The character and the callback are taken by value: the coroutine goes on in later frames, when
  // the caller's own arguments may be gone.
  engine::FrameTask LoadCustomCharacter(Cartoons::CharacterQueries, Cartoons::Character character,
                                        SceneObjectCallback callback) override {
    const int characterId = character.Id;
    const int frames = characterId == slowId ? slowFrames : 1;
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
    // The id in the object's name lets a test tell which load arrived, and whether a dropped one
    // is still around.
    auto* o = SceneObject::Create("Drawn " + std::to_string(characterId));
    o->AddComponent<Character>()->SetCharacterId(characterId);
    callback(o);
  }
};

// Boots a development build whose drawn characters come from the double, and offers the steps to
// open a scene, tap its parts and collect the zips it wrote.
class ExporterScenesTest : public DevToolsTest {
 protected:
  void SetUp() override {
    drawn = true;
    // Given to the context before the boot, so the app starts up with the double as its character
    // builder.
    context.SetDrawnCharacters(builder);
    ASSERT_TRUE(BootToEnteredMainMenu());
    RunFrames(5);
  }
  // Opens a developer scene as --scene does and waits for its controller.
  template <typename T>
  T* Open(const std::string& scene) {
    DeveloperScenes::OpenAfterStartUp(scene);
    T* controller = nullptr;
    EXPECT_TRUE(RunUntil([&] {
      // The root carries the scene's name while the controller sits on the card below it, hence
      // the search in the children. The root can be missing for some frames, as the scene opens
      // after start-up has finished.
      SceneObject* root = SceneObject::Find(scene);
      controller = root ? root->GetComponentInChildren<T>() : nullptr;
      return controller != nullptr;
    }, 60));
    // Gives Start time to fill the list and make the first selection.
    RunFrames(3);
    return controller;
  }
  // Unloads the scene and lets some frames pass, so that a later Open of the same name doesn't
  // find the old root.
  void Close(const std::string& scene) {
    engine::SceneManager::UnloadSceneAsync(scene);
    RunFrames(3);
  }
  void TapObject(const std::string& scene, const std::string& name) {
    SceneObject* root = SceneObject::Find(scene);
    ASSERT_TRUE(root);
    // The widgets are direct children of the card, so the names given in BuildScene, such as
    // "Export", complete the path.
    engine::Transform* part = root->transform()->Find("Card/" + name);
    ASSERT_TRUE(part) << name;
    Tap(CentreOf(part->sceneObject()));
    RunFrames(2);
  }
  std::vector<fs::path> Zips() const {
    std::vector<fs::path> zips;
    // Looks at the top level of the data folder without going into subfolders, which is where the
    // exporters put their zips.
    for (const auto& e : fs::directory_iterator(data())) {
      if (e.path().extension() == ".zip") zips.push_back(e.path());
    }
    return zips;
  }
  // What builds the drawn characters of the boot.
  std::shared_ptr<DrawnCharacterDouble> builder = std::make_shared<DrawnCharacterDouble>();
  // A drawn character's rows with its drawing, thumbnail and medallion.
  int MakeDrawnCharacter(const std::string& name) {
    auto& db = Cartoons::DB::Connection();
    engine::render::Image picture;
    picture.width = picture.height = 8;
    // Eight by eight pixels with four bytes each, 256 bytes in all: the content doesn't matter,
    // but the files must be real pictures.
    picture.pixels.assign(8 * 8 * 4, 200);
    for (const char* folder : {"drawn-characters", "custom-characters"}) fs::create_directories(data() / folder);
    // "Anna Squiggle" gives the stem "Anna" and files such as drawn-characters/Anna.png. Two names
    // with the same first word would share their files, so a test should use different ones.
    const std::string stem = name.substr(0, name.find(' '));
    for (const std::string& file : {"drawn-characters/" + stem + ".png", "custom-characters/" + stem + "-thumb.png",
                                   "custom-characters/" + stem + "-medal.png"}) {
      engine::render::png::WriteFile((data() / file).string(), picture);
    }
    Cartoons::Character drawn;
    drawn.BundleName = Cartoons::Character::TEMPLATE_BUNDLENAME;
    drawn.HumanReadableName_en = name;
    drawn.ThumbnailName = "custom-characters/" + stem + "-thumb.png";
    drawn.MedallionName = "custom-characters/" + stem + "-medal.png";
    drawn.IsCustom = true;
    // The character is stored first, because the drawing's row refers to the id it receives.
    Cartoons::testing::Add(drawn, db);
    Cartoons::DrawnCharacter drawing{0, drawn.Id, "drawn-characters/" + stem + ".png", 0.25f};
    Cartoons::testing::Add(drawing, db);
    return drawn.Id;
  }
  // A member and not a local in SetUp, so the override is in force before the boot and lasts until
  // the fixture is destroyed.
  DebugBuild::ScopedOverride development{true};
};

TEST_F(ExporterScenesTest, TheSettingExporterWritesAZipThatTheImportTakesAndDoesNothingWithAnEmptyList) {
  // No drawn setting yet: nothing is chosen, and the export does nothing.
  {
    // Captures the log in this block, so the warning it finds must come from the empty export.
    engine::testing::LogCapture log;
    auto* exporter = Open<BackgroundExporterController>(BackgroundExporterController::SCENE_NAME);
    ASSERT_TRUE(exporter);
    EXPECT_TRUE(exporter->_options.empty());
    TapObject(BackgroundExporterController::SCENE_NAME, "Export");
    EXPECT_TRUE(exporter->_label->text().empty());
    EXPECT_TRUE(Zips().empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "nothing to export"));
    Close(BackgroundExporterController::SCENE_NAME);
  }

  engine::render::Texture2D drawing(64, 36, engine::render::TextureFormat::RGBA32);
  std::vector<engine::Color32> pixels(64 * 36, engine::Color32(255, 120, 40, 255));
  drawing.SetPixels32(pixels);
  drawing.Apply();
  // Saved while the scene is closed: the exporter reads the library in Start, so a new setting
  // shows up when the scene is opened again.
  const int settingId = Cartoons::DrawnSettings::SaveNewBackground(Cartoons::DB::Connection(), drawing);
  auto* exporter = Open<BackgroundExporterController>(BackgroundExporterController::SCENE_NAME);
  ASSERT_TRUE(exporter);
  ASSERT_EQ(exporter->_options.size(), 1u);
  ASSERT_TRUE(exporter->_selectedBackground);
  EXPECT_EQ(exporter->_selectedBackground->Id, settingId);
  // The thumbnail comes from a task, so it is waited for and not expected right after opening.
  EXPECT_TRUE(RunUntil([&] { return exporter->_preview->sprite() != nullptr; }, 60)) << "the thumbnail is previewed";
  TapObject(BackgroundExporterController::SCENE_NAME, "Export");
  ASSERT_EQ(Zips().size(), 1u);
  const fs::path zip = Zips()[0];
  EXPECT_EQ(exporter->_label->text(), zip.filename().string()) << "the name shows once the zip is written";
  RunFrames(1);
  Shot("setting_exporter");

  // Importing into the same library that made the zip has to add a row of its own, so the id
  // differs from the original's and the row carries the ident passed in.
  const int imported = Cartoons::BackgroundSerializer::VorloImport(zip.string(), Cartoons::DB::Connection(), "gallery-1");
  EXPECT_NE(imported, settingId);
  auto row = Cartoons::testing::Stored<Cartoons::Background>(imported);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->BundleName, Cartoons::Background::TEMPLATE_BUNDLENAME);
  EXPECT_EQ(row->RemoteIdent, std::string("gallery-1"));
}

TEST_F(ExporterScenesTest, TheCharacterExporterExportsTheShownCharacterAndDropsAStaleLoad) {
  const int anna = MakeDrawnCharacter("Anna Squiggle");
  const int bob = MakeDrawnCharacter("Bob Scribble");
  // One still on the turntable (saved by forward, not yet finished) is not
  // offered: its pictures are the drawing's placeholders.
  engine::render::Texture2D drawing(64, 36, engine::render::TextureFormat::RGBA32);
  drawing.SetPixels32(std::vector<engine::Color32>(64 * 36, engine::Color32(40, 120, 255, 255)));
  drawing.Apply();
  const int unfinished = DrawnCharacterFiles::SaveNewCharacter(Cartoons::DB::Connection(), drawing, nullptr).characterId;
  // Set before the scene opens, because Start selects the first entry, Anna, and her load begins
  // at once.
  builder->slowId = anna;
  builder->slowFrames = 20;
  auto* exporter = Open<CharacterExporterController>(CharacterExporterController::SCENE_NAME);
  ASSERT_TRUE(exporter);
  // Three characters have a drawing by now, and the hidden one is left out, which leaves two.
  ASSERT_EQ(exporter->_options.size(), 2u);
  for (const auto& option : exporter->_options) EXPECT_NE(option.Id, unfinished);
  EXPECT_EQ(exporter->_options[0].Id, anna) << "listed by name";
  // While the first entry still loads, export does nothing.
  TapObject(CharacterExporterController::SCENE_NAME, "Export");
  EXPECT_TRUE(Zips().empty());

  // Bob is picked from the list while Anna's slow load runs: Anna's arrives
  // later and is dropped.
  TapObject(CharacterExporterController::SCENE_NAME, "Characters");
  const engine::Vector2 list = CentreOf(exporter->_characterSelector->sceneObject());
  // The open list hangs below its box: 32 down is the box's lower edge, 4 more the gap, and one
  // and a half rows of 64 reach the middle of the second entry, 132 below the centre. That entry
  // is Bob, at index 1.
  Tap(engine::Vector2(list.x, list.y - 32.0f - 4.0f - 1.5f * 64.0f));
  // Thirty frames outlast Anna's load of 20, so it has ended and been judged stale by the time of
  // the checks.
  RunFrames(30);
  EXPECT_EQ(exporter->_characterSelector->value(), 1);
  ASSERT_TRUE(exporter->_character);
  EXPECT_EQ(exporter->_character->name(), "Drawn " + std::to_string(bob));
  EXPECT_EQ(SceneObject::Find("Drawn " + std::to_string(anna)), nullptr) << "the stale load is destroyed";

  TapObject(CharacterExporterController::SCENE_NAME, "Export");
  TapObject(CharacterExporterController::SCENE_NAME, "Export");
  const auto zips = Zips();
  ASSERT_EQ(zips.size(), 2u) << "two exports, two names";
  EXPECT_EQ(exporter->LastExport().empty(), false);
  EXPECT_EQ(exporter->_filename->text(), fs::path(exporter->LastExport()).filename().string());
  // The order of files in a folder isn't fixed, so this may be either zip. Both were written while
  // Bob was shown, so either must import as Bob.
  const int imported = Cartoons::CharacterSerializer::VorloImport(zips[0].string(), Cartoons::DB::Connection(), "gallery-2");
  auto row = Cartoons::testing::Stored<Cartoons::Character>(imported);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->HumanReadableName_en, std::string("Bob Scribble"));
}

TEST_F(DevToolsTest, OutsideADevelopmentBuildTheDeveloperScenesCannotBeOpened) {
  DebugBuild::ScopedOverride release(false);
  // An empty answer means that the name is accepted; here, outside a development build, a
  // complaint is expected.
  EXPECT_NE(AppScenes::CheckSceneName(BackgroundExporterController::SCENE_NAME), "");
  ASSERT_TRUE(BootToEnteredMainMenu());
  DeveloperScenes::OpenAfterStartUp(BackgroundExporterController::SCENE_NAME);
  RunFrames(10);
  // Neither the helper object that waits for start-up nor the scene itself may exist, even after
  // ten frames.
  EXPECT_EQ(SceneObject::Find("DeveloperSceneOpener"), nullptr);
  EXPECT_EQ(SceneObject::Find(BackgroundExporterController::SCENE_NAME), nullptr);
  // Nested inside the release override, and undone before it as the scope ends. The name is
  // accepted without another boot, so the check follows the current setting.
  DebugBuild::ScopedOverride development(true);
  EXPECT_EQ(AppScenes::CheckSceneName(BackgroundExporterController::SCENE_NAME), "");
}

// --- The mock gallery ----------------------------------------------------------------

class MockGalleryTest : public DevToolsTest {
 protected:
  void TapButton(SceneObject* view, const std::string& name) {
    engine::Transform* button = view->transform()->Find("Card/" + name);
    ASSERT_TRUE(button) << name;
    Tap(CentreOf(button->sceneObject()));
    RunFrames(2);
  }
  // The open mock gallery (a copy of its template), or null.
  static SceneObject* OpenView() {
    // Searches the roots of all loaded scenes for the component. A view that is already destroyed
    // but still listed is passed over, so a closed gallery counts as gone.
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (SceneObject* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
        if (!root->IsDestroyed() && root->GetComponent<MockGalleryController>()) return root;
      }
    }
    return nullptr;
  }
  static std::optional<Cartoons::Character> Named(const std::string& name) {
    return Cartoons::testing::FirstIn(Cartoons::testing::CharactersNamed(name));
  }
};

TEST_F(MockGalleryTest, TheMenusGalleryButtonOpensTheMockGalleryWhoseCharacterIsAddedAfterItsDownload) {
  DebugBuild::ScopedOverride development(true);
  ASSERT_TRUE(BootToEnteredMainMenu());
  // The menu's button would otherwise open whatever gallery the importer has, so the mock is put
  // in place before the tap.
  context.Importer().SetGalleryForTesting(std::make_shared<Sharing::MockTotNest>());
  RunFrames(40);  // the corner buttons slide in
  SceneObject* button =
      Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "VorloButton");
  ASSERT_TRUE(button);
  Tap(CentreOf(button));
  ASSERT_TRUE(RunUntil([] { return OpenView() != nullptr; }, 60)) << "the template opens";
  SceneObject* view = OpenView();
  RunFrames(2);
  EXPECT_TRUE(Shows(MockGalleryController::STATUS_TEXT));
  // The menu itself must be the handler, as it is the one that hears the added items and the
  // close.
  EXPECT_EQ(view->GetComponent<MockGalleryController>()->Handler(), static_cast<Sharing::IGalleryHandler*>(MainMenu()));
  EXPECT_FALSE(Named("Mr. Quillow"));

  TapButton(view, "AddCharacter");
  // The tap just starts the import, which takes more frames, so the row must still be missing
  // right after it.
  EXPECT_FALSE(Named("Mr. Quillow")) << "not before its download";
  ASSERT_TRUE(RunUntil([&] { return Named("Mr. Quillow").has_value(); }, 900)) << "imported after its download";
  EXPECT_EQ(Named("Mr. Quillow")->BundleName, Cartoons::Character::TEMPLATE_BUNDLENAME);
  EXPECT_TRUE(OpenView()) << "the view stays open while items are added";
  TapButton(view, "AddBackground");
  ASSERT_TRUE(RunUntil([] {
    // Exactly one row is wanted, so a tap that imported the setting twice would fail here.
    return static_cast<int>(Cartoons::testing::SettingsNamed(std::string("Quillow Den")).size()) == 1;
  }, 900));
  TapButton(view, "Dismiss");
  EXPECT_EQ(OpenView(), nullptr);
  EXPECT_TRUE(RunUntil([] { return MainMenu() && !MainMenu()->IsGalleryOpen(); }, 10)) << "the menu heard the close";

  // Without a handler: adding logs and does nothing, and the close still closes.
  engine::testing::LogCapture log;
  // Created directly and given no handler, unlike the view that the menu opened.
  SceneObject* lonely = MockGalleryController::Create();
  RunFrames(2);
  TapButton(lonely, "AddCharacter");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no handler"));
  TapButton(lonely, "Dismiss");
  EXPECT_EQ(SceneObject::Find("MockGallery"), nullptr);
}

}  // namespace
}  // namespace Skitmaster::testing
