/*
 * Reads the style table from YAML into typed lists and hands out fonts, colours, button metrics
 * and sound clips by key. A load fills local lists and moves them in only after the whole table
 * has parsed. The table registers itself as the shared instance in Awake, and the components at
 * the end reach it there whenever they apply themselves. A lookup gives null for an absent key,
 * while the OrDefault forms log the miss and give a neutral value.
 */
#include "ui/styles/ui_styles.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fit.h"
#include "framework/math/math_utils.h"

namespace Skitmaster {

using engine::ArgumentException;

namespace {

// In this table and the three after it the position is the enum value: "Headline2" stands at index
// 4 because EFontStyles::Headline2 is 4. Names and enumerators must therefore change together. The
// compiler does not notice a missing name, since a short initialiser leaves empty strings at the
// end.
constexpr std::array<std::string_view, 13> kFontNames = {
    "Display3", "Display2", "Display1", "Headline3", "Headline2", "Headline1", "Subhead",
    "ButtonLrg", "Title", "ButtonMed", "Name", "ButtonSm", "Caption"};
constexpr std::array<std::string_view, 17> kColorNames = {
    "Light", "Dark", "BackgroundVignette", "BackgroundDark", "DropShadow", "Highlight", "BlobShadow",
    "HighlightAffirmative", "Grey", "Transparent", "HighlightNegative", "BackgroundGrey", "TransparentGrey",
    "MainMenuFog", "HalfTransparentBlack", "MoodBackground", "PlaceholderText"};
constexpr std::array<std::string_view, 24> kButtonNames = {
    "GlobalNavLight", "GlobalNavHighlight", "CornerActionHighlight", "ScrollerActionHighlight",
    "GlobalNavHighlightAlternate", "CornerActionTransparentShadow", "CornerActionTransparentWhite",
    "LightIconOnly", "ScrollerActionHighlightSmall", "MoodSliderDark", "IntensityLabel", "StartRecord",
    "StopRecord", "AlertWarning", "AlertCancel", "AlertHighlight", "CornerActionLight",
    "GlobalNavLightContentLight", "CustomDrawingLeft", "EditCustomDrawn", "EditCharacter", "DarkIconOnly",
    "DeleteStoryArcScene", "Dark"};
constexpr std::array<std::string_view, 9> kSoundNames = {
    "NavigationClick", "RecordCountdownAmbient", "RecordCountdownOddBeep", "RecordCountdownEvenBeep",
    "MainMenuLoop", "CharacterExtrudeReveal", "AddCharacter", "RemoveCharacter", "BreadCrumbBurst"};

// A value outside the table reads as "?"; a negative one becomes a huge index in the cast and ends
// there too.
template <typename E, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E v) {
  auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view("?");
}

// Matches the whole name, case included, and turns its index back into the enum value. A missing
// field makes as() throw a YAML exception, which LoadFromYaml reports together with the entry's
// position.
template <typename E, std::size_t N>
E Parse(const std::array<std::string_view, N>& names, const YAML::Node& node, const char* what) {
  const std::string s = node.as<std::string>();
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == s) return static_cast<E>(i);
  }
  throw ArgumentException(std::string("unknown ") + what + " \"" + s + "\"");
}

// "#RRGGBB" or "#RRGGBBAA".
engine::Color ParseColor(const std::string& s) {
  if (auto c = engine::ParseHtmlColor(s)) return *c;
  throw ArgumentException("a colour is written #RRGGBB or #RRGGBBAA, not \"" + s + "\"");
}

// An absent field counts as 0, so a style may leave out the metrics it does not need. A field that
// is present must be an integer of 0 or more.
int NonNegative(const YAML::Node& n, const char* field) {
  if (!n) return 0;
  int v = n.as<int>();
  if (v < 0) throw ArgumentException(std::string(field) + " must not be negative");
  return v;
}

// Tries the resources' subfolder first and then the extra folders in order, so a shipped file wins
// over a system one of the same name. An empty result means that no candidate is a regular file;
// the error_code form makes an unreadable path count as absent instead of throwing.
std::string FindFile(const std::string& resourcesPath, const std::string& sub, const std::string& file,
                     const std::vector<std::string>& extra) {
  std::vector<std::string> candidates;
  if (!resourcesPath.empty()) candidates.push_back(resourcesPath + "/" + sub + "/" + file);
  for (auto& e : extra) candidates.push_back(e + "/" + file);
  for (auto& c : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) return c;
  }
  return {};
}

}  // namespace

std::string_view UIStyles::Name(EFontStyles v) { return NameOf(kFontNames, v); }
std::string_view UIStyles::Name(EColorStyles v) { return NameOf(kColorNames, v); }
std::string_view UIStyles::Name(EButtonStyles v) { return NameOf(kButtonNames, v); }
std::string_view UIStyles::Name(ESoundStyles v) { return NameOf(kSoundNames, v); }

void UIStyles::Awake() { s_instance = this; }

void UIStyles::OnDestroy() {
  // A second table may have taken the place in its own Awake; destroying the first must not
  // unregister the second.
  if (s_instance == this) s_instance = nullptr;
}

// The pointer leads into the list itself, so it holds only until the list is changed or a new
// table is loaded. The same goes for the three lookups below.
const UIStyles::FontStyle* UIStyles::GetFontStyle(EFontStyles type) const {
  for (auto& s : FontStyles) {
    if (s.Type == type) return &s;
  }
  return nullptr;
}
const UIStyles::ColorStyle* UIStyles::GetColorStyle(EColorStyles type) const {
  for (auto& s : ColorStyles) {
    if (s.Type == type) return &s;
  }
  return nullptr;
}
const UIStyles::ButtonStyle* UIStyles::GetButtonStyle(EButtonStyles type) const {
  for (auto& s : ButtonStyles) {
    if (s.Type == type) return &s;
  }
  return nullptr;
}
const UIStyles::SoundStyle* UIStyles::GetSoundStyle(ESoundStyles type) const {
  for (auto& s : SoundStyles) {
    if (s.Type == type) return &s;
  }
  return nullptr;
}

// The key carries the kind of style as well as the name, so "colour style Dark" and "button style
// Dark" are each logged once. The list of misses is mutable because the const lookups write to it.
void UIStyles::ReportMiss(std::string_view what) const {
  std::string key(what);
  if (std::find(_reportedMisses.begin(), _reportedMisses.end(), key) != _reportedMisses.end()) return;
  _reportedMisses.push_back(key);
  engine::Log::Warning("UIStyles: no entry for " + key + "; using a neutral style");
}

// Returns a copy, which stays valid when the lists are replaced later.
UIStyles::FontStyle UIStyles::FontStyleOrDefault(EFontStyles type) const {
  if (auto* s = GetFontStyle(type)) return *s;
  ReportMiss("font style " + std::string(Name(type)));
  FontStyle f;
  f.Type = type;
  f.Font = engine::ui::Font::Default();
  f.Size = 32;
  return f;
}

engine::Color UIStyles::ColorOrDefault(EColorStyles type) const {
  if (auto* s = GetColorStyle(type)) return s->Color;
  ReportMiss("colour style " + std::string(Name(type)));
  return engine::Color::White();
}

UIStyles::ButtonStyle UIStyles::ButtonStyleOrDefault(EButtonStyles type) const {
  if (auto* s = GetButtonStyle(type)) return *s;
  ReportMiss("button style " + std::string(Name(type)));
  // The keys not set here keep the struct's initial values: Light background, Dark content,
  // DropShadow shadow and ButtonMed font.
  ButtonStyle b;
  b.Type = type;
  b.Height = 96;
  b.LeftPadding = b.RightPadding = 24;
  b.Spacing = 12;
  b.IconSize = 48;
  return b;
}

void UIStyles::LoadFromYaml(const std::string& yaml, const std::string& resourcesPath) {
  YAML::Node root;
  try {
    root = YAML::Load(yaml);
  } catch (const YAML::Exception& e) {
    throw ArgumentException(std::string("the style table is not valid YAML: ") + e.what());
  }
  // An empty document parses as null, not as a map, and is refused here as well.
  if (!root.IsMap()) throw ArgumentException("the style table must be a map");
  std::vector<FontStyle> fonts;
  std::vector<ColorStyle> colors;
  std::vector<ButtonStyle> buttons;
  std::vector<SoundStyle> sounds;
  // Set before the fields of each entry are read, so that the handlers below can say where reading
  // stopped, as in "style table, FontStyles[2]: Size must be positive".
  std::string where;
  try {
    // Fonts by name: a file under Fonts/ of the resources, or of the system.
    std::map<std::string, std::shared_ptr<engine::ui::Font>> fontFiles;
    // A section the document lacks iterates as empty, here and below, so it raises no error and
    // leaves its list empty.
    for (auto it : root["Fonts"]) {
      where = "Fonts." + it.first.as<std::string>();
      const std::string file = it.second.as<std::string>();
      const std::string path =
          FindFile(resourcesPath, "Fonts", file, {"/usr/share/fonts/truetype/andika"});
      if (path.empty()) throw ArgumentException("font file \"" + file + "\" not found");
      fontFiles[it.first.as<std::string>()] = engine::ui::Font::Load(path);
    }
    int i = 0;
    // Needs fontFiles filled, which is why Fonts is read first whatever the order of sections in
    // the document. Styles naming the same font share one Font object.
    for (auto n : root["FontStyles"]) {
      where = "FontStyles[" + std::to_string(i++) + "]";
      FontStyle f;
      f.Type = Parse<EFontStyles>(kFontNames, n["Type"], "font style");
      const std::string fontName = n["Font"].as<std::string>();
      auto found = fontFiles.find(fontName);
      if (found == fontFiles.end()) throw ArgumentException("font \"" + fontName + "\" is not listed under Fonts");
      f.Font = found->second;
      f.Size = n["Size"].as<int>();
      // Unlike the button metrics, a font size may not be left out or be 0.
      if (f.Size <= 0) throw ArgumentException("Size must be positive");
      fonts.push_back(f);
    }
    i = 0;
    for (auto n : root["ColorStyles"]) {
      where = "ColorStyles[" + std::to_string(i++) + "]";
      ColorStyle c;
      c.Type = Parse<EColorStyles>(kColorNames, n["Type"], "colour style");
      c.Color = ParseColor(n["Color"].as<std::string>());
      colors.push_back(c);
    }
    i = 0;
    for (auto n : root["ButtonStyles"]) {
      where = "ButtonStyles[" + std::to_string(i++) + "]";
      ButtonStyle b;
      b.Type = Parse<EButtonStyles>(kButtonNames, n["Type"], "button style");
      b.Height = NonNegative(n["Height"], "Height");
      b.LeftPadding = NonNegative(n["LeftPadding"], "LeftPadding");
      b.RightPadding = NonNegative(n["RightPadding"], "RightPadding");
      b.Spacing = NonNegative(n["Spacing"], "Spacing");
      // These four keys are required. Only their names are checked here, not whether the table has
      // an entry for them; a key without one falls back when it is looked up.
      b.BackgroundColor = Parse<EColorStyles>(kColorNames, n["BackgroundColor"], "colour style");
      b.ContentColor = Parse<EColorStyles>(kColorNames, n["ContentColor"], "colour style");
      b.ShadowColor = Parse<EColorStyles>(kColorNames, n["ShadowColor"], "colour style");
      b.FontStyle = Parse<EFontStyles>(kFontNames, n["FontStyle"], "font style");
      b.IconSize = NonNegative(n["IconSize"], "IconSize");
      buttons.push_back(b);
    }
    i = 0;
    for (auto n : root["SoundStyles"]) {
      where = "SoundStyles[" + std::to_string(i++) + "]";
      SoundStyle s;
      s.Type = Parse<ESoundStyles>(kSoundNames, n["Type"], "sound style");
      // A clip that is absent or null in the table is allowed and gives a sound style without one.
      if (n["SoundClip"] && !n["SoundClip"].IsNull()) {
        const std::string file = n["SoundClip"].as<std::string>();
        const std::string path = FindFile(resourcesPath, "Sounds", file, {});
        // A sound that is not shipped leaves the style silent, not broken.
        if (path.empty()) {
          engine::Log::Warning("UIStyles: sound \"" + file + "\" is not among the resources");
        } else {
          s.SoundClip = engine::AudioClip::LoadAsync(path);
        }
      }
      sounds.push_back(s);
    }
  } catch (const YAML::Exception& e) {
    throw ArgumentException("style table, " + where + ": " + e.what());
  } catch (const ArgumentException& e) {
    throw ArgumentException("style table, " + where + ": " + e.what());
  }
  // Nothing from here on runs after a mistake in the table, so a failed load keeps the earlier
  // lists in full.
  FontStyles = std::move(fonts);
  ColorStyles = std::move(colors);
  ButtonStyles = std::move(buttons);
  SoundStyles = std::move(sounds);
  // A key that the new table lacks too is logged afresh.
  _reportedMisses.clear();
}

bool UIStyles::LoadBuiltIn() {
  const std::string base = engine::Application::resourcesPath();
  // The same base serves the table and its files: the table is at UI/UIStyles.yaml under it, fonts
  // in Fonts/ and sounds in Sounds/.
  const std::string path = base + "/" + RESOURCE_PATH + ".yaml";
  std::string text;
  try {
    const std::vector<std::uint8_t> bytes = engine::ReadWholeFile(path);
    text.assign(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    engine::Log::Error("UIStyles: the style table " + path + " cannot be read: " + e.what());
    return false;
  }
  try {
    // A table that cannot be used leaves whatever was loaded before in place, and the caller sees
    // only false.
    LoadFromYaml(text, base);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("UIStyles: ") + e.what());
    return false;
  }
  return true;
}

int UIStyles::SmallScreenFontSize(int size) {
  // Rounding to float before truncating matters. A size of 32 gives 41.6 and so 41; a size of 20
  // rounds to exactly 26.0 and gives 26, where the same product kept in double would lie just
  // below and give 25.
  const float scaled = static_cast<float>(size) * SMALL_SCREEN_SIZE_SCALE;
  return static_cast<int>(scaled);
}

void UIStyles::UpdateText(engine::ui::Text* text, const FontStyle* style, const std::string& textString,
                          const engine::Color& color) {
  if (!text) return;
  text->SetHorizontalOverflow(engine::ui::Text::HorizontalWrapMode::Wrap);
  text->SetVerticalOverflow(engine::ui::Text::VerticalWrapMode::Overflow);
  text->SetText(textString);
  // Without a style the string and colour still change, while font and size stay as they were. A
  // style without a font changes the size only.
  if (style) {
    if (style->Font) text->SetFont(style->Font);
    const bool small = ScreenUtils::IsSmallScreen();
    text->SetFontSize(small ? SmallScreenFontSize(style->Size) : style->Size);
  }
  text->SetColor(color);
}

void UIStyles::UpdateText(engine::ui::Text* text, const std::string& textString) {
  if (text) text->SetText(textString);
}

void UIStyles::UpdateSound(engine::AudioSource* source, const SoundStyle* style) {
  // A null style leaves the source's clip alone, but a style whose clip is null is still passed on
  // to SetClip.
  if (!source || !style) return;
  source->SetClip(style->SoundClip);
}

// --- Components ---------------------------------------------------------

void UIFontStyle::SetTextString(const std::string& s) {
  // This copy is what every later Apply writes to the Text, so a string set on the Text directly
  // lasts only until then.
  _textString = s;
  Apply();
}
void UIFontStyle::SetColor(UIStyles::EColorStyles c) {
  _color = c;
  Apply();
}
void UIFontStyle::SetColorMultiply(const engine::Color& c) {
  _colorMultiply = c;
  Apply();
}
void UIFontStyle::SetStyle(UIStyles::EFontStyles s) {
  _style = s;
  Apply();
}

void UIFontStyle::SetShrinkToFit(bool shrink) {
  _shrinkToFit = shrink;
  Apply();
}

// Runs from each setter and from Start, and rewrites everything from the stored keys each time, so
// the order of the setters does not affect the result.
void UIFontStyle::Apply() {
  auto* text = GetComponent<engine::ui::Text>();
  if (!text) return;
  UIStyles* styles = UIStyles::Instance();
  // Before a table is live only the string goes in; font, size and colour wait for the next Apply.
  if (!styles) {
    UIStyles::UpdateText(text, _textString);
    return;
  }
  const engine::Color color = styles->ColorOrDefault(_color) * _colorMultiply;
  const UIStyles::FontStyle font = styles->FontStyleOrDefault(_style);
  UIStyles::UpdateText(text, &font, _textString, color);
  // UpdateText has just put the full size back, so repeated calls do not shrink the text further
  // and clearing the flag restores it. A size of 32 may go down to 16, and 41 down to 20; the
  // lower limit stays at 1 or more.
  if (_shrinkToFit) {
    const int size = text->fontSize();
    engine::ui::FitTextToRect(*text, size, std::max(1, size / 2));
  }
}

// SetColorKey only stores the key, so a change made after Start shows once Apply is called.
void UIColorStyle::Apply() {
  auto* graphic = GetComponent<engine::ui::Graphic>();
  UIStyles* styles = UIStyles::Instance();
  if (!graphic || !styles) return;
  graphic->SetColor(styles->ColorOrDefault(_color));
}

// As with the colour, a key changed after Start needs a call to Apply.
void UISoundStyle::Apply() {
  auto* source = GetComponent<engine::AudioSource>();
  UIStyles* styles = UIStyles::Instance();
  if (!source || !styles) return;
  const UIStyles::SoundStyle* style = styles->GetSoundStyle(_sound);
  if (!style) {
    engine::Log::Warning("UIStyles: no sound style " + std::string(UIStyles::Name(_sound)));
    return;
  }
  UIStyles::UpdateSound(source, style);
}

}  // namespace Skitmaster
