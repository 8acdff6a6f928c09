/*
 * Loads the stock characters one after another on a headless stage, gathering for each its stored
 * thumbnail and a fresh photograph taken during its action. Both pictures go into two grids of the
 * same shape, so a character has the same cell in either sheet. The grids hold plain images, which
 * lets each character be destroyed before the next is loaded. The sheets are written only after
 * the whole cast has succeeded, so a failure on the way writes neither.
 */
#include "devtools/stage_gallery/cast_sheets.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "devtools/stage_gallery/contact_sheet.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/physics/cloth.h"
#include "engine/render/texture.h"
#include "stage/cameras/cameras.h"
#include "stage/characters/character.h"
#include "stage/characters/eye_blink.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/character_methods.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster::DevTools {

namespace {

namespace fs = std::filesystem;
using Skitmaster::testing::StageHarness;

// These fix both the size of the stage's screen and the fullest grid Render accepts: 20 cells,
// fewer when playsets leave rows part empty.
constexpr std::size_t kColumns = 5, kRows = 4;
constexpr int kGap = 8;
// Where the photograph of an action is taken, as a part of the action.
constexpr float kActionMoment = 0.4f;

// The thumbnail camera further back and higher, so that a jump or a spread
// of wings stays in the picture.
void ActionCamera(engine::render::Camera& camera, Character& character) {
  Thumbnailer::SetCameraThumbnailTransform(camera, character);
  // Runs after the normal thumbnail placement and replaces only the position, so the rotation set
  // there stays. Without a camera point the normal thumbnail view is kept.
  if (engine::Transform* point = character.ThumbnailCameraPoint()) {
    camera.transform()->SetLocalPosition({0.0f, 0.3f, point->localPosition().z * 0.6f});
  }
}

// The character in the middle of its action, alone under the standard light.
std::shared_ptr<engine::render::Texture2D> ActionPhoto(StageHarness& h, engine::SceneObject* o, Character& ch) {
  if (auto* blink = o->GetComponent<EyeBlink>()) blink->SetEnabled(false);
  // Lets the new character start up first, since its own start sets an idle that would otherwise
  // compete with the Play below.
  h.RunFrames(1);
  // The moment is a fraction of the clip, not seconds: an action two seconds long is entered at
  // 0.8 seconds.
  ch.Animator()->Play("Action", 0, kActionMoment);
  // The pose has just jumped; clearing the motion keeps the cloth from taking that jump as real
  // movement and being flung about.
  for (auto* cloth : o->GetComponentsInChildren<engine::Cloth>()) cloth->ClearTransformMotion();
  h.RunFrames(1);
  // The guard must stay a named local so that it lasts through the screenshot. The character light
  // is made after it, and is thus not among the lights it deals with.
  Thumbnailer::ScopeGuard lightsOn = Thumbnailer::MakeLightsOut();
  engine::SceneObject* light = Thumbnailer::MakeCharacterLight();
  engine::SceneObject* holder = engine::SceneObject::Create("CastSheet-Camera");
  engine::render::Camera* camera = Thumbnailer::MakeCamera(holder, ch, Character::THUMBNAIL_SIZE, Character::THUMBNAIL_CAMERA_FOV);
  ActionCamera(*camera, ch);
  auto picture = CameraScreenshot::TakeScreenShot(*camera, Character::THUMBNAIL_SIZE.x, Character::THUMBNAIL_SIZE.y, false, true);
  // Camera and light go at once, so they do not add to the next character's photograph.
  engine::Object::DestroyImmediate(holder);
  engine::Object::DestroyImmediate(light);
  return picture;
}

}  // namespace

bool CastSheets::Render(const std::string& folder, const std::string& contentDir, std::string& error) {
  const engine::Vector2Int cell = Character::THUMBNAIL_SIZE;
  // Each cell brings one gap and the far edge one more: with cells of 330 by 440 the screen is
  // 1698 by 1800.
  StageHarness h(contentDir, static_cast<int>(kColumns) * (cell.x + kGap) + kGap, static_cast<int>(kRows) * (cell.y + kGap) + kGap);
  if (!h.HasGl()) {
    error = "no headless GL context can be made here";
    return false;
  }
  if (!h.MergeCatalog()) {
    error = "the content catalog did not merge";
    return false;
  }
  auto& db = Cartoons::DB::Connection();
  const auto characters = Cartoons::testing::StockCharactersBySortKey(db);
  if (characters.empty()) {
    error = "the content holds no character";
    return false;
  }
  std::vector<std::vector<Shot>> thumbnails, actions;
  std::string lastPlayset;
  for (const auto& row : characters) {
    const std::string name = row.HumanReadableName_en.value_or(row.BundleName.value_or(""));
    // Each playset starts a row.
    auto link = Cartoons::testing::FirstIn(Cartoons::testing::MembershipsOf(row.Id, db));
    // Only the first membership decides the row. Characters without a playset get an empty name
    // and are grouped together when they follow one another.
    auto playset = link ? Cartoons::testing::Stored<Cartoons::Playset>(link->PlaySetId, db) : std::nullopt;
    const std::string playsetName = playset ? playset->HumanReadableName_en.value_or("") : "";
    // A playset of seven fills one row of five and a second of two, and the next playset then
    // starts a third. The empty test comes first because back() needs an existing row.
    if (thumbnails.empty() || playsetName != lastPlayset || thumbnails.back().size() == kColumns) {
      // Checked before a row is added, so a cast needing a fifth row is reported instead of being
      // drawn beyond the screen.
      if (thumbnails.size() == kRows) {
        error = "the cast needs more rows than the sheet has";
        return false;
      }
      thumbnails.emplace_back();
      actions.emplace_back();
    }
    lastPlayset = playsetName;

    std::shared_ptr<engine::render::Sprite> sprite;
    // The callback fills a local variable, which stays null if no sprite is delivered; the check
    // below relies on that.
    h.Run(CharacterMethods::LoadThumbnailSprite(h.Content(), row, [&](std::shared_ptr<engine::render::Sprite> s) { sprite = std::move(s); }));
    if (!sprite || !sprite->texture()) {
      error = "no thumbnail of " + name;
      return false;
    }
    thumbnails.back().push_back({name, sprite->texture()->ToImage()});

    engine::SceneObject* o = nullptr;
    h.Run(CharacterMethods::LoadSceneObject(row, h.Content(), nullptr, [&](engine::SceneObject* got) { o = got; }));
    auto* ch = o ? o->GetComponent<Character>() : nullptr;
    auto picture = ch && ch->Animator() ? ActionPhoto(h, o, *ch) : nullptr;
    // Destroyed before the result is checked, so the failing path cleans up too.
    if (o) engine::Object::DestroyImmediate(o);
    if (!picture) {
      error = "no photograph of " + name + " in its action";
      return false;
    }
    actions.back().push_back({name, picture->ToImage()});
  }
  fs::create_directories(folder);
  const engine::Vector2 tile(static_cast<float>(cell.x), static_cast<float>(cell.y));
  WriteContactSheet(h, thumbnails, tile, kGap, fs::path(folder) / "cast_thumbnails.png");
  WriteContactSheet(h, actions, tile, kGap, fs::path(folder) / "cast_actions.png");
  return true;
}

}  // namespace Skitmaster::DevTools
