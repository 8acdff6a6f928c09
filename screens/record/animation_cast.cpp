// The record screen's cast: a screen opened on its own makes its own cartoon and cast, and the
// cast comes onto the stage and grows in.
#include "data/db/background_methods.h"
#include "screens/record/animation_controller.h"

#include "data/db/app_queries.h"
#include "data/db/cartoon_tool.h"
#include "data/db/genre_methods.h"
#include "framework/anim/animation_constants.h"
#include "stage/canvas/character_layout.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {

using engine::Log;

namespace {

// The cast of a screen opened on its own, when none of its named bundles has
// a character row: this many stock characters.
constexpr int kMockCastSize = 3;

}  // namespace

// Adds a real cartoon and scene to the database, not just objects in memory, so each call that
// finds a genre makes new ones. Returns null when there is no genre, and OnStateFlowEnterState
// then goes back to the main menu.
std::shared_ptr<AnimationController::RequiredData> AnimationController::MockRequiredData() {
  Cartoons::AppQueries db = Cartoons::AppDatabase();
  const std::vector<Cartoons::Genre> genres = Cartoons::GenreMethods::Genres();
  if (genres.empty()) {
    Log::Error("AnimationController: no genre to make a cartoon of");
    return nullptr;
  }
  Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genres.front());
  db.cartoons.Add(cartoon);
  const std::vector<Cartoons::SceneType> types = Cartoons::GenreMethods::GetSceneTypes(genres.front());
  Cartoons::CartoonScene scene =
      Cartoons::CartoonTool::MakeNewScene(cartoon.Id, types.empty() ? Cartoons::SceneType{} : types.front(), 0);
  db.cartoons.Add(scene);

  std::vector<int> cast;
  // Names without a character are passed over. The stock fallback below runs only when all of them
  // fail: if one of three names is found, the cast is that one character.
  for (const auto& bundle : _mockData._characterBundles) {
    if (auto ch = Cartoons::CharacterMethods::CharacterWithBundleName(bundle)) cast.push_back(ch->Id);
  }
  if (cast.empty()) {
    for (const auto& ch : db.characters.All()) {
      if (ch.IsHidden || ch.IsCustom) continue;
      cast.push_back(ch.Id);
      // Tested after the push, so the loop ends with exactly three. With fewer visible stock
      // characters the cast is shorter, or even empty, which AddCharacters accepts.
      if (static_cast<int>(cast.size()) == kMockCastSize) break;
    }
  }
  std::optional<Cartoons::Background> setting = Cartoons::BackgroundMethods::BackgroundWithBundleName(_mockData._backgroundBundle);
  if (!setting) {
    setting = db.backgrounds.FirstVisible();
  }
  if (setting) scene.BackgroundId = setting->Id;  // on the object only
  return RequiredData::MakeRecord(cartoon, scene, std::move(cast), false);
}

// --- The cast -------------------------------------------------------------

void AnimationController::AddCharacters(SkitCanvas* stage, const std::vector<int>& characterIds,
                                        std::function<void()> onComplete) {
  // An empty cast still has to report completion, as the screen gets its first mode from that
  // callback. Here it runs before AddCharacters returns.
  if (characterIds.empty()) {
    if (onComplete) onComplete();
    return;
  }
  // The stage may be gone by the time the cast has loaded. The Ref then skips the layout, but
  // onComplete is called all the same.
  engine::Ref<SkitCanvas> stageRef(stage);
  AddCharactersDirect(stage, characterIds, [stageRef, onComplete] {
    if (SkitCanvas* s = stageRef.Get()) CharacterLayout::Layout(*s);
    if (onComplete) onComplete();
  });
}

void AnimationController::AddCharactersDirect(SkitCanvas* stage, const std::vector<int>& characterIds,
                                              std::function<void()> onComplete) {
  CartoonPlayer::AddCharactersInOrder(
      stage, characterIds,
      [](std::size_t, engine::SceneObject* object) {
        if (auto* character = object ? object->GetComponent<Character>() : nullptr) {
          character->SetCurrentScale(1.0f);
          // The grow task is started and not waited for here, so onComplete does not tell that the
          // characters have reached full size.
          character->StartTask(GrowCharacter(character));
        }
      },
      std::move(onComplete));
}

// Refuses a null stage, or one that already holds MAX_NUM_CHARACTERS, by returning nullopt without
// calling the callback. Callers must check the result before waiting on it.
std::optional<engine::FrameTask> AnimationController::AddCharacter(SkitCanvas* stage, int characterId,
                                                                   CartoonPlayer::CharacterCallback callback) {
  const int onStage = stage && stage->Characters() ? stage->Characters()->transform()->childCount() : 0;
  if (!stage || onStage >= MAX_NUM_CHARACTERS) {
    Log::Error("trying to add too many characters:" + std::to_string(onStage));
    return std::nullopt;
  }
  return CartoonPlayer::AddCharacterDirect(stage, characterId, stage->CharacterCount(), std::move(callback));
}

engine::FrameTask AnimationController::GrowCharacter(Character* character) {
  engine::Ref<engine::Transform> t(character->transform());
  // Scale zero is set before the first wait, so the character stays unseen through the 0.2 second
  // pause instead of showing at full size and then shrinking.
  t->SetLocalScale(engine::Vector3(0.0f));
  co_await engine::Seconds(0.2f);
  const double start = engine::Time::time();
  constexpr float kGrow = AnimationConstants::CHARACTER_GROW_DURATION;
  // The character can be removed during any wait, so the Ref is tested again before each use of
  // the transform.
  while (t) {
    // Progress comes from elapsed time, not from a count of frames: half of kGrow gives 0.5. A
    // late frame that would give 1.3 is held at 1, so the last step sets the curve's end value and
    // the task finishes.
    const float k = std::min(1.0f, static_cast<float>((engine::Time::time() - start) / kGrow));
    const float s = Vorlo::Core::MathUtils::CurveUtils::FastOutSlowIn01(k);
    t->SetLocalScale(engine::Vector3(s));
    if (k >= 1.0f) co_return;
    co_await engine::NextFrame();
  }
}

}  // namespace Skitmaster
