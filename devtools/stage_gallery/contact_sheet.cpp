/*
 * Lays out titled pictures as a temporary canvas on the harness's stage, lets it render, and saves
 * the screen as a PNG. Every cell is a stack of card, picture, dark band and label under one root
 * object. The caller must have made the screen large enough for the grid, as nothing here scales
 * or wraps it.
 */
#include "devtools/stage_gallery/contact_sheet.h"

#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster::DevTools {

namespace {

using engine::Color;

// Places a rectangle by its top-left corner, from the screen's top-left
// corner (y down).
void PlaceTopLeft(engine::SceneObject* o, engine::Vector2 topLeft, engine::Vector2 size) {
  // The anchor is the parent's top-left corner with y pointing up, and the offset names the
  // rectangle's centre. A 330 by 440 tile at (8, 8) is therefore placed at (173, -228).
  o->AddComponent<engine::ui::RectTransform>()->PlaceAt(engine::Vector2(0.0f, 1.0f),
                                                        engine::Vector2(topLeft.x + size.x / 2, -(topLeft.y + size.y / 2)), size);
}

}  // namespace

void WriteContactSheet(Skitmaster::testing::StageHarness& h, const std::vector<std::vector<Shot>>& rows, engine::Vector2 tile,
                       float gap, const std::filesystem::path& file) {
  auto* root = engine::SceneObject::Create("ContactSheet");
  root->AddComponent<engine::ui::RectTransform>();
  // A high order puts the sheet over canvases of a lower one that the stage may hold.
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(1000);
  auto* paper = engine::SceneObject::Create("Paper", root);
  paper->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  paper->AddComponent<engine::ui::Image>()->SetColor(Color(0.16f, 0.15f, 0.3f, 1.0f));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const Shot& shot = rows[r][c];
      // With a gap of 8 and tiles 330 wide, the second column starts at 8 + 338 = 346.
      const float x = gap + static_cast<float>(c) * (tile.x + gap), y = gap + static_cast<float>(r) * (tile.y + gap);
      // A card behind the picture, for pictures with a transparent ground.
      auto* card = engine::SceneObject::Create("Card", root);
      PlaceTopLeft(card, {x, y}, tile);
      card->AddComponent<engine::ui::Image>()->SetColor(Color(0.87f, 0.94f, 1.0f, 1.0f));
      auto* picture = engine::SceneObject::Create(shot.title, root);
      // The picture takes the tile's size whatever its own, so one of other proportions is
      // stretched.
      PlaceTopLeft(picture, {x, y}, tile);
      auto texture = engine::render::Texture2D::Create(shot.picture.width, shot.picture.height);
      texture->LoadImage(shot.picture);
      picture->AddComponent<engine::ui::RawImage>()->SetTexture(texture);
      auto* band = engine::SceneObject::Create("Band", root);
      // Covers the lowest 34 units of the tile: for a tile 440 high at y 8, from 414 to 448. It is
      // created after the picture so as to lie over it.
      PlaceTopLeft(band, {x, y + tile.y - 34.0f}, {tile.x, 34.0f});
      band->AddComponent<engine::ui::Image>()->SetColor(Color(0.1f, 0.08f, 0.2f, 0.7f));
      auto* label = engine::SceneObject::Create("Label", root);
      PlaceTopLeft(label, {x + 10.0f, y + tile.y - 34.0f}, {tile.x - 20.0f, 34.0f});
      auto* text = label->AddComponent<engine::ui::Text>();
      text->SetFontSize(20);
      text->SetColor(Color::White());
      text->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
      text->SetVerticalOverflow(engine::ui::Text::VerticalWrapMode::Overflow);
      text->SetText(shot.title);
    }
  }
  // The new objects reach the screen only once frames have run, so this must come before the
  // screen is read.
  h.RunFrames(3);
  engine::render::png::WriteFile(file.string(), h.Screen());
  // Everything hangs under the root, so this clears the whole sheet and a second call starts from
  // an empty canvas.
  engine::Object::DestroyImmediate(root);
}

}  // namespace Skitmaster::DevTools
