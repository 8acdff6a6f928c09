/*
 * Turns a text resource of hexadecimal colours into the cells of a carousel and tracks which item
 * is selected and which are highlighted. Start registers the palette as data source of the
 * ScrollerController on its own object; cells are then filled through SetupCell and clicks arrive
 * in OnItemClicked. Both states are kept here by item index rather than in the cells, so a cell
 * set up later shows the same state as one on screen at the time of the change. Methods that take
 * a colour first map it to the nearest entry with GetColorIndex.
 */
#include "ui/widgets/palette.h"

#include <yaml-cpp/yaml.h>

#include <cctype>

#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/ui_styles.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using Vec2 = engine::Vector2;

namespace {

// "FF8A3D" (blanks around it allowed): the low 24 bits as RRGGBB.
bool ParseHexColor(std::string text, Color& out) {
  // Blanks are trimmed at both ends but not inside: " FF8A3D " passes, "FF 8A3D" fails the digit
  // test below.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  // Sixteen hexadecimal digits fill 64 bits, so with this limit std::stoull cannot throw for a
  // value out of range.
  if (text.empty() || text.size() > 16) return false;
  for (char c : text) {
    // The cast matters because std::isxdigit is undefined for negative char values. The test also
    // turns away signs and a "0x" prefix, which std::stoull itself would accept.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  // "FF8A3D" gives 255, 138 and 61, so about 1.0, 0.54 and 0.24. Digits above the low six are
  // dropped ("80FF8A3D" is the same colour), and a short text fills from the blue end ("FF" is
  // pure blue). Alpha is set to 1.
  const unsigned long long v = std::stoull(text, nullptr, 16);
  out = Color(static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
              static_cast<float>(v & 0xFF) / 255.0f, 1.0f);
  return true;
}

engine::ui::RectTransform* Place(SceneObject* o, Vec2 size, Vec2 position = Vec2(0.0f)) {
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  rt->PlaceAt(Vec2(0.5f), position, size);
  return rt;
}

}  // namespace

Palette::Palette(std::string paletteResource)
    : _paletteResource(std::move(paletteResource)), _colors([this] { return LoadColors(_paletteResource); }) {}

// The loader captures `this`, so the copy needs its own; one taken over from `other` would read
// through the other palette. Selection, highlights, listeners and the carousel link are not
// copied: the new palette starts with index -1 and no highlights.
Palette::Palette(const Palette& other)
    : Component(other), _paletteResource(other._paletteResource), _colors([this] { return LoadColors(_paletteResource); }) {}

// Text that is not YAML, or is not a list, gives an empty result and a logged error instead of an
// exception.
std::vector<Color> Palette::ParseColors(const std::string& yaml, const std::string& name) {
  std::vector<Color> colors;
  YAML::Node root;
  try {
    root = YAML::Load(yaml);
  } catch (const YAML::Exception& e) {
    engine::Log::Error("Palette " + name + ": not readable YAML (" + e.msg + ")");
    return colors;
  }
  if (!root.IsSequence()) {
    engine::Log::Error("Palette " + name + ": expected a list of hexadecimal colours");
    return colors;
  }
  // Entries left out close the gap, so later colours move down: with "FF0000", "oops", "0000FF"
  // blue gets index 1. The logged number is the position in the YAML list, not the palette index.
  for (std::size_t i = 0; i < root.size(); ++i) {
    Color c;
    const YAML::Node& entry = root[i];
    if (!entry.IsScalar() || !ParseHexColor(entry.Scalar(), c)) {
      engine::Log::Error("Palette " + name + ": entry " + std::to_string(i) + " is not a hexadecimal colour; left out");
      continue;
    }
    colors.push_back(c);
  }
  return colors;
}

// A missing resource gives an empty palette, which the methods below accept: no items, and -1 as
// the nearest index.
std::vector<Color> Palette::LoadColors(const std::string& resourseName) {
  auto asset = engine::Resources::Load<engine::TextAsset>(resourseName);
  if (!asset) {
    engine::Log::Error("Palette: no colour resource \"" + resourseName + "\"");
    return {};
  }
  return ParseColors(asset->text(), resourseName);
}

std::shared_ptr<SceneObject> Palette::BuildCellTemplate(float size) {
  auto root = SceneObject::CreateDetached("PaletteCell");
  // The additional 60 units of height leave room for the zigzag of PaletteCell::SetPostion. With
  // size 96 the cell reaches 78 from its centre, and a swatch moved by 25 reaches 48 + 25 = 73.
  Place(root.get(), Vec2(size, size + 60.0f));
  auto* swatch = SceneObject::Create("Swatch", root.get());
  auto* swatchRect = Place(swatch, Vec2(size));
  UIStyles* styles = UIStyles::Instance();
  // Without a UIStyles instance the template is still built, with the fallback colours.
  auto color = [&](UIStyles::EColorStyles key, Color fallback) { return styles ? styles->ColorOrDefault(key) : fallback; };

  auto* shadow = SceneObject::Create("Shadow", swatch);
  Place(shadow, Vec2(size * 0.92f), Vec2(0.0f, -6.0f));
  auto* shadowCircle = shadow->AddComponent<UICircle>();
  shadowCircle->SetColor(color(UIStyles::EColorStyles::BlobShadow, Color(0.1f, 0.05f, 0.3f, 0.2f)));
  shadowCircle->SetFadeWidth(8);
  shadowCircle->SetRaycastTarget(false);

  // The ring is a full disc behind a smaller fill: with size 96 the fill is 76.8 wide, which
  // leaves a rim of 9.6 units around it.
  auto* ring = SceneObject::Create("Outline", swatch);
  Place(ring, Vec2(size));
  auto* outline = ring->AddComponent<UICircle>();
  outline->SetColor(color(UIStyles::EColorStyles::Highlight, Color(1.0f, 0.54f, 0.24f, 1.0f)));
  outline->SetRaycastTarget(false);
  // The component is disabled here, whereas the tick below has its object deactivated.
  // PaletteCell's Highlight and Select switch them back in the same two ways, so the pairs must
  // stay matched.
  outline->SetEnabled(false);

  auto* fill = SceneObject::Create("Circle", swatch);
  Place(fill, Vec2(size * 0.8f));
  auto* circle = fill->AddComponent<UICircle>();
  circle->SetRaycastTarget(false);

  auto* tick = SceneObject::Create("Checkmark", swatch);
  Place(tick, Vec2(size * 0.46f));
  auto* check = tick->AddComponent<engine::ui::Image>();
  check->SetSprite(UIIcons::Get(UIIcons::EIcon::CheckMark));
  check->SetRaycastTarget(false);
  tick->SetActive(false);

  root->AddComponent<PaletteCell>()->SetParts(circle, outline, check, swatchRect);
  return root;
}

// Without a controller the palette still keeps its selection and highlights, but has no cells to
// show them on.
void Palette::Start() {
  auto* sc = GetComponent<ScrollingMachine::ScrollerController>();
  if (!sc) {
    engine::Log::Error("Palette needs a ScrollerController on its object");
    return;
  }
  _scrollerController = sc;
  sc->SetDataSource(this);
  engine::Ref<Palette> self(this);
  _clickConnection = sc->ItemClicked.Add(engine::WhileAlive(self, &Palette::OnItemClicked));
}

void Palette::OnDestroy() {
  if (auto* sc = _scrollerController.Get()) {
    sc->ItemClicked.Remove(_clickConnection);
    // A data source that has been set in place of this palette since Start is left alone.
    if (sc->DataSource() == this) sc->SetDataSource(nullptr);
  }
}

int Palette::GetItemCount() { return static_cast<int>(Colors().size()); }

// Each state is written in both directions because the cell may still carry the look of another
// item. The colour goes first, since Select picks the tick's shade from it.
void Palette::SetupCell(SceneObject* cell, int index) {
  auto* pc = cell ? cell->GetComponent<PaletteCell>() : nullptr;
  const auto& colors = Colors();
  if (!pc || index < 0 || static_cast<std::size_t>(index) >= colors.size()) return;
  pc->SetColor(colors[static_cast<std::size_t>(index)]);
  pc->SetPostion(index % 2 == 0 ? PaletteCell::EPosition::HIGH : PaletteCell::EPosition::LOW);
  if (index == _selectedIndex) {
    pc->Select();
  } else {
    pc->Deselect();
  }
  if (_highlightedIndices.count(index)) {
    pc->Highlight();
  } else {
    pc->Dehighlight();
  }
}

bool Palette::CellContainsPoint(SceneObject* cell, const engine::Vector3& worldPoint) {
  auto* pc = cell ? cell->GetComponent<PaletteCell>() : nullptr;
  return pc && pc->ContainsPoint(worldPoint);
}

// A click on the selected item raises no event. For another item the event comes before the index
// changes, so a listener that reads SelectedIndex() still sees the old one.
void Palette::OnItemClicked(SceneObject* cell, int index) {
  if (index == _selectedIndex) return;
  auto* pc = cell ? cell->GetComponent<PaletteCell>() : nullptr;
  if (pc) _onColorSelected.Invoke(pc->Color());
  SetSelectedIndex(index);
}

// Raises no event; callers that need one invoke it themselves. The old index is needed in the loop
// to find the cell to untick, so the member is written last. Testing for `value` first keeps the
// tick when the same index is set again.
void Palette::SetSelectedIndex(int value) {
  if (auto* sc = _scrollerController.Get()) {
    for (const auto& record : sc->Items()) {
      auto* pc = record.cell ? record.cell->GetComponent<PaletteCell>() : nullptr;
      if (!pc) continue;
      if (record.index == value) {
        pc->Select();
      } else if (record.index == _selectedIndex) {
        pc->Deselect();
      }
    }
  }
  _selectedIndex = value;
}

// No root is taken, as GetColorIndex needs just the order of the distances.
float Palette::RMS(const Color& c1, const Color& c2) {
  const float r = c1.r - c2.r, g = c1.g - c2.g, b = c1.b - c2.b;
  return r * r + g * g + b * b;
}

// There is no limit on the distance, so a palette with entries finds a match for a very different
// colour too. Pure green is 2.0 away from both pure red and pure blue; if those are the entries,
// in that order, the strict comparison keeps red, index 0.
int Palette::GetColorIndex(const Color& color) {
  const auto& colors = Colors();
  int best = -1;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const float d = RMS(colors[i], color);
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

// In an empty palette this sets the index to -1, which clears the selection.
void Palette::SelectColor(const Color& color) { SetSelectedIndex(GetColorIndex(color)); }

// Moves the carousel alone; the selection stays as it was.
void Palette::GlideToColor(const Color& color) {
  const int index = GetColorIndex(color);
  auto* sc = _scrollerController.Get();
  if (index < 0 || !sc) return;  // an empty palette glides nowhere
  sc->GlideToItem(static_cast<float>(index), GLIDE_TO_COLOR_SECONDS);
}

// Here the index is set before the event is raised, the reverse of OnItemClicked, so listeners
// already see the new SelectedIndex().
void Palette::SelectRandomStartingColor() {
  const auto& colors = Colors();
  if (colors.empty()) return;  // nothing to pick
  const int index = engine::Random::Range(0, static_cast<int>(colors.size()) - 1);
  SetSelectedIndex(index);
  const Color chosen = colors[static_cast<std::size_t>(index)];
  _onColorSelected.Invoke(chosen);
}

// The loop does not stop at the first match, so if several shown cells stand for one item they all
// change.
void Palette::ForShownCells(int index, void (PaletteCell::*action)()) {
  auto* sc = _scrollerController.Get();
  if (!sc) return;
  for (const auto& record : sc->Items()) {
    if (record.index != index || !record.cell) continue;
    if (auto* pc = record.cell->GetComponent<PaletteCell>()) (pc->*action)();
  }
}

// Highlights are kept by index, not by the colour asked for: two colours nearest to the same entry
// share one highlight, and a single DehighlightColor with either of them removes it.
void Palette::HighlightColor(const Color& color) {
  const int index = GetColorIndex(color);
  if (index < 0) return;
  _highlightedIndices.insert(index);
  ForShownCells(index, &PaletteCell::Highlight);
}

void Palette::DehighlightColor(const Color& color) {
  const int index = GetColorIndex(color);
  if (index < 0) return;
  _highlightedIndices.erase(index);
  ForShownCells(index, &PaletteCell::Dehighlight);
}

}  // namespace Skitmaster
