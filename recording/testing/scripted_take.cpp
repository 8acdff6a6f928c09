/*
 * Acts out a take on the harness's stage and keeps a sample of the poses for each frame beside the
 * event files that the recorders write, so that a test can hold playback against what was acted.
 * The constructor sets up the stage and the two lasting groups; a scene is then made, recorded,
 * read back from its row and played. Recorded files and samples share one start time, which is
 * what makes their times comparable. Recording leaves the stage without a cast, and playback puts
 * a new one there.
 */
#include "recording/testing/scripted_take.h"

#include <cmath>
#include <filesystem>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/sound/wav.h"
#include "recording/events/binary_stream.h"
#include "recording/playback/cartoon_player.h"
#include "stage/characters/limb.h"

namespace Skitmaster::testing {

using Cartoons::CartoonScene;
using Cartoons::CartoonSceneMethods;


// Either early return leaves the stage and both groups null and the stock list empty. The other
// members use the stage unchecked, so a caller has to test Stage() before recording or playing.
ScriptedTake::ScriptedTake(StageHarness& harness) : _harness(harness) {
  if (!harness.MergeCatalog()) return;
  harness.Run(harness.Controller()->SetAndFadeInCoroutine(harness.SettingRow(kPark), StageHarness::SceneLook(),
                                                          [](SkitCanvas*) {}, StageHarness::HiddenLook()));
  SkitCanvas* stage = harness.Controller()->SkitCanvas();
  if (!stage || !stage->Background()) return;
  _stage = stage;
  // These two groups are added once and serve every later take; only their recorders come and go.
  _camera = RecordableGroup::AddWhole(*stage->CameraContainer(), RecordableGroup::EType::Camera);
  _background = RecordableGroup::AddWhole(*stage->Background()->sceneObject(), RecordableGroup::EType::Background);
  for (const char* folder : {"audio-recordings", "camera-scripts", "background-scripts", "character-scripts"}) {
    std::filesystem::create_directories(harness.Folder().data() / folder);
  }
  // Record() picks from this list by position, so its order decides which character an index
  // means.
  for (const auto& row : Cartoons::testing::Every<Cartoons::Character>()) _stock.push_back(row.Id);
}

CartoonScene ScriptedTake::NewScene() {
  Cartoons::Genre genre;
  genre.Id = 1;
  Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
  // The cartoon is stored before the scene is made, because the scene carries its id.
  Cartoons::testing::Add(cartoon);
  Cartoons::SceneType type;
  type.Id = 1;
  CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
  scene.BackgroundId = _harness.SettingRow(kPark).Id;
  scene.MusicThemeId = 0;
  scene.MusicMoodIndex = -1;
  Cartoons::testing::Add(scene);
  return scene;
}

// The scene must already be stored: the result of the lookup is dereferenced without a check.
CartoonScene ScriptedTake::Reload(const CartoonScene& scene) {
  return *Cartoons::testing::Stored<CartoonScene>(scene.Id);
}

CartoonPlayer::PlayFunction ScriptedTake::Play(const CartoonScene& scene, std::shared_ptr<IPlayhead>& playhead) {
  bool ready = false;
  CartoonPlayer::PlayFunction play;
  CartoonPlayer::PlayScene(scene, _stage, WWWAudioClipLoader::Make(_harness.Runner()),
                           std::make_shared<BinaryEventFactory>(),
                           [&](CartoonPlayer::PlayFunction p, std::shared_ptr<IPlayhead> ph) {
                             ready = true;
                             play = std::move(p);
                             playhead = std::move(ph);
                           });
  // The callback fills the locals and the caller's playhead while frames run here, so the wait has
  // to come before the return.
  if (!_harness.RunUntil([&] { return ready; })) engine::Log::Error("the scene did not get ready to play");
  return play;
}

std::vector<Character*> ScriptedTake::Cast() const {
  // One slot per sorting layer puts the cast in layer order whatever the order of the children.
  // Empty slots are dropped at the end, so an index into the result is not a layer: characters on
  // layers 0 and 2 come back at 0 and 1.
  std::vector<Character*> cast(Character::kLevelCount, nullptr);
  for (const auto& child : _stage->Characters()->children()) {
    if (child->IsDestroyed()) continue;
    auto* c = child->GetComponent<Character>();
    if (c && c->SortingLayer() < Character::kLevelCount) cast[static_cast<std::size_t>(c->SortingLayer())] = c;
  }
  std::erase(cast, nullptr);
  return cast;
}

std::vector<RecordableGroup*> ScriptedTake::Groups() const {
  std::vector<RecordableGroup*> groups{_camera, _background};
  for (Character* c : Cast()) groups.push_back(c->GetComponent<RecordableGroup>());
  return groups;
}

std::vector<std::vector<Pose>> ScriptedTake::Poses() const {
  std::vector<std::vector<Pose>> out;
  for (RecordableGroup* g : Groups()) {
    auto& poses = out.emplace_back();
    // A missing group keeps its empty entry, so that the indices still match those of Groups().
    if (!g) continue;
    for (const auto& o : g->RecordableObjects()) {
      const engine::Transform* t = o->transform();
      poses.push_back({t->localPosition(), t->localRotation(), t->localScale()});
    }
  }
  return out;
}

const Sample& ScriptedTake::At(const std::vector<Sample>& take, float seconds) {
  const Sample* last = &take.front();
  for (const Sample& s : take) {
    // The comparison is strict: with samples at 0, 17 and 33 ms, 0.033 s gives the one at 17 ms.
    // Time 0 matches nothing and gives the first sample, so the take must not be empty. The last
    // match wins, which relies on samples being in time order.
    if (static_cast<float>(s.ms) / 1000.0f < seconds) last = &s;
  }
  return *last;
}

std::vector<Sample> ScriptedTake::Record(CartoonScene& scene, const std::vector<int>& characters, float seconds,
                                         const std::function<void(std::size_t)>& afterFrame) {
  std::vector<Sample> take;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    // Indices past the end wrap around: with three stock characters, index 4 picks the one at 1.
    const int id = _stock[static_cast<std::size_t>(characters[i]) % _stock.size()];
    bool loaded = false;
    _harness.Run(CartoonPlayer::AddCharacterDirect(_stage, id, static_cast<int>(i),
                                                   [&](engine::SceneObject* o) { loaded = o != nullptr; }));
    if (!loaded) engine::Log::Error("ScriptedTake: character " + std::to_string(id) + " did not load");
  }
  // In a row across the view, rather than where the record stage drops them.
  const std::vector<Character*> placed = Cast();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    // The centre of the character's equal share of the row, then squeezed into the middle 80% of
    // the width. Three characters on a 640 pixel wide screen stand at about x = 149, 320 and 491.
    const float across = (static_cast<float>(i) + 0.5f) / static_cast<float>(placed.size());
    const engine::Vector2 spot(static_cast<float>(engine::Screen::width()) * (0.1f + 0.8f * across),
                               static_cast<float>(engine::Screen::height()) * 0.2f);
    placed[i]->transform()->SetPosition(_stage->ScreenToWorldPoint(spot));
  }
  _harness.RunFrames(2);
  auto factory = std::make_shared<BinaryEventFactory>();
  // The paths are set before the writers are made, since the absolute paths are worked out from
  // the scene, and saved so that a reloaded scene finds the same files.
  scene.CameraScriptPath = Cartoons::CartoonTool::MakeCameraBinRelPath();
  scene.BackgroundScriptPath = Cartoons::CartoonTool::MakeBackgroundBinRelPath();
  scene.AudioRecordingPath = Cartoons::NewRelPath("audio-recordings", ".wav");
  Cartoons::testing::Save(scene);
  // All recorders and the sample times below count from this one moment.
  const double start = engine::Time::realtimeSinceStartup();
  _camera->AddRecorders(factory->MakeWriter(CartoonSceneMethods::AbsoluteCameraScriptPath(scene)->string()), start);
  _background->AddRecorders(factory->MakeWriter(CartoonSceneMethods::AbsoluteBackgroundScriptPath(scene)->string()),
                            start);
  const std::vector<Character*> cast = Cast();
  for (Character* c : cast) {
    // The script rows are added in layer order, and the cast is rebuilt from these rows for
    // playback.
    auto script = Cartoons::CartoonTool::MakeNewCharacterScript(c->CharacterId(), scene.Id);
    Cartoons::testing::Add(script);
    c->GetComponent<RecordableGroup>()->AddRecorders(
        factory->MakeWriter(Cartoons::CharacterScriptMethods::AbsScriptPath(script)->string()), start);
  }
  take.push_back({0, Poses()});
  // 1.25 seconds make 75 acted frames, and so 76 samples with the opening one.
  const int frames = static_cast<int>(std::lround(seconds * 60.0f));
  for (int f = 1; f <= frames; ++f) {
    for (std::size_t i = 0; i < cast.size(); ++i) {
      // Shifts each character's swing by one radian, so that no two neighbours move alike.
      const float phase = static_cast<float>(i);
      engine::Transform* t = cast[i]->transform();
      t->SetLocalPosition(t->localPosition() +
                          engine::Vector3(0.03f * std::cos(0.05f * f + phase), 0.01f * std::sin(0.1f * f), 0));
      if (auto limbs = cast[i]->sceneObject()->GetComponentsInChildren<Limb>(); !limbs.empty()) {
        limbs[0]->transform()->SetLocalRotation(engine::quat::Euler(0, 0, 40.0f * std::sin(0.07f * f + phase)));
      }
    }
    engine::Transform* rig = _stage->CameraContainer()->transform();
    rig->SetLocalPosition(rig->localPosition() + engine::Vector3(0.01f, 0, 0));
    // The poses are changed before the frame runs and sampled after it, with the clock read at
    // that point too.
    _harness.RunFrames(1);
    take.push_back({RecordableGroup::EventTime(engine::Time::realtimeSinceStartup(), start), Poses()});
    // The opening snapshot has index 0, so the index passed here equals the frame number f.
    if (afterFrame) afterFrame(take.size() - 1);
  }
  // Recorders come off while the cast still stands, because Groups() finds the character groups
  // through the living characters.
  for (RecordableGroup* g : Groups()) g->RemoveRecorders();
  auto voice = engine::AudioClip::Create("voice", static_cast<int>(seconds * 22050), 1, 22050);
  const std::string& wav = *scene.AudioRecordingPath;
  // Save() gets the path without its four-character ".wav" ending.
  SavWav::Save(wav.substr(0, wav.size() - 4), *voice, seconds);
  _stage->DestroyAllCharacters();
  _harness.RunFrames(1);
  return take;
}

}  // namespace Skitmaster::testing
