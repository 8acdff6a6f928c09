#pragma once
// The style table of the app's look: fonts and sizes, colours, button
// metrics and interface sounds, named by key. Styled texts, graphics, buttons
// and sounds ask the table instead of carrying values of their own. The
// table is authored as a YAML resource ("UI/UIStyles").
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine
namespace engine::ui {
class Font;
class Graphic;
class Text;
}  // namespace engine::ui

namespace Skitmaster {

class UIStyles : public engine::Component {
 public:
  enum class EFontStyles {
    Display3 = 0, Display2 = 1, Display1 = 2, Headline3 = 3, Headline2 = 4, Headline1 = 5, Subhead = 6,
    ButtonLrg = 7, Title = 8, ButtonMed = 9, Name = 10, ButtonSm = 11, Caption = 12
  };
  enum class EColorStyles {
    Light = 0, Dark = 1, BackgroundVignette = 2, BackgroundDark = 3, DropShadow = 4, Highlight = 5,
    BlobShadow = 6, HighlightAffirmative = 7, Grey = 8, Transparent = 9, HighlightNegative = 10,
    BackgroundGrey = 11, TransparentGrey = 12, MainMenuFog = 13, HalfTransparentBlack = 14,
    MoodBackground = 15, PlaceholderText = 16
  };
  enum class EButtonStyles {
    GlobalNavLight = 0, GlobalNavHighlight = 1, CornerActionHighlight = 2, ScrollerActionHighlight = 3,
    GlobalNavHighlightAlternate = 4, CornerActionTransparentShadow = 5, CornerActionTransparentWhite = 6,
    LightIconOnly = 7, ScrollerActionHighlightSmall = 8, MoodSliderDark = 9, IntensityLabel = 10,
    StartRecord = 11, StopRecord = 12, AlertWarning = 13, AlertCancel = 14, AlertHighlight = 15,
    CornerActionLight = 16, GlobalNavLightContentLight = 17, CustomDrawingLeft = 18, EditCustomDrawn = 19,
    EditCharacter = 20, DarkIconOnly = 21, DeleteStoryArcScene = 22, Dark = 23
  };
  enum class ESoundStyles {
    NavigationClick = 0, RecordCountdownAmbient = 1, RecordCountdownOddBeep = 2, RecordCountdownEvenBeep = 3,
    MainMenuLoop = 4, CharacterExtrudeReveal = 5, AddCharacter = 6, RemoveCharacter = 7, BreadCrumbBurst = 8
  };

  struct FontStyle {
    EFontStyles Type = EFontStyles::Display3;
    std::shared_ptr<engine::ui::Font> Font;
    int Size = 0;
  };
  struct ColorStyle {
    EColorStyles Type = EColorStyles::Light;
    engine::Color Color;
  };
  struct ButtonStyle {
    EButtonStyles Type = EButtonStyles::GlobalNavLight;
    int Height = 0;
    int LeftPadding = 0;
    int RightPadding = 0;
    int Spacing = 0;
    EColorStyles BackgroundColor = EColorStyles::Light;
    EColorStyles ContentColor = EColorStyles::Dark;
    EColorStyles ShadowColor = EColorStyles::DropShadow;
    EFontStyles FontStyle = EFontStyles::ButtonMed;
    int IconSize = 0;
  };
  struct SoundStyle {
    ESoundStyles Type = ESoundStyles::NavigationClick;
    std::shared_ptr<engine::AudioClip> SoundClip;
  };

  static constexpr float SMALL_SCREEN_SIZE_SCALE = 1.3f;
  // The path of the authored table among the built-in resources.
  static constexpr const char* RESOURCE_PATH = "UI/UIStyles";

  static UIStyles* Instance() { return s_instance; }

  std::vector<FontStyle> FontStyles;
  std::vector<ColorStyle> ColorStyles;
  std::vector<ButtonStyle> ButtonStyles;
  std::vector<SoundStyle> SoundStyles;

  // The first entry of the key, in list order; none when the list has none.
  const FontStyle* GetFontStyle(EFontStyles type) const;
  const ColorStyle* GetColorStyle(EColorStyles type) const;
  const ButtonStyle* GetButtonStyle(EButtonStyles type) const;
  const SoundStyle* GetSoundStyle(ESoundStyles type) const;

  // The same, with a neutral stand-in (logged once per key) for a key the
  // table lacks, for elements that must show something.
  FontStyle FontStyleOrDefault(EFontStyles type) const;
  engine::Color ColorOrDefault(EColorStyles type) const;
  ButtonStyle ButtonStyleOrDefault(EButtonStyles type) const;

  // Replaces the lists with the table in `yaml`. Fonts and sounds are found
  // by file name under `resourcesPath` (and the system's font folder for
  // fonts). Throws engine::ArgumentException naming the first mistake; the
  // lists are unchanged then.
  void LoadFromYaml(const std::string& yaml, const std::string& resourcesPath);
  // Loads the authored table from the built-in resources; false (logged)
  // when it is missing or damaged.
  bool LoadBuiltIn();

  // Styles a UI text: wrap horizontally, overflow vertically, then string,
  // font, size (enlarged on small screens) and colour.
  static void UpdateText(engine::ui::Text* text, const FontStyle* style, const std::string& textString,
                         const engine::Color& color);
  static void UpdateText(engine::ui::Text* text, const std::string& textString);
  static void UpdateSound(engine::AudioSource* source, const SoundStyle* style);
  // A font size as a small screen shows it: truncated product in single precision.
  static int SmallScreenFontSize(int size);

  static std::string_view Name(EFontStyles v);
  static std::string_view Name(EColorStyles v);
  static std::string_view Name(EButtonStyles v);
  static std::string_view Name(ESoundStyles v);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline UIStyles* s_instance = nullptr;
  mutable std::vector<std::string> _reportedMisses;
  void ReportMiss(std::string_view what) const;
};

// Applies a font style, a colour style and a tint to the UI text on its object.
class UIFontStyle : public engine::Component {
 public:
  const std::string& TextString() const { return _textString; }
  void SetTextString(const std::string& s);
  UIStyles::EColorStyles Color() const { return _color; }
  void SetColor(UIStyles::EColorStyles c);
  const engine::Color& ColorMultiply() const { return _colorMultiply; }
  void SetColorMultiply(const engine::Color& c);
  UIStyles::EFontStyles Style() const { return _style; }
  void SetStyle(UIStyles::EFontStyles s);
  // When set, a text that does not fit its rectangle at its style's size is
  // shown smaller, down to half that size, so that no line runs past the
  // rectangle (alert titles and messages, which must keep every word in
  // their card). Fitted at each Apply.
  bool ShrinkToFit() const { return _shrinkToFit; }
  void SetShrinkToFit(bool shrink);
  void Apply();

 protected:
  void Start() override { Apply(); }

 private:
  std::string _textString;
  UIStyles::EFontStyles _style = UIStyles::EFontStyles::Title;
  UIStyles::EColorStyles _color = UIStyles::EColorStyles::Dark;
  engine::Color _colorMultiply = engine::Color::White();
  bool _shrinkToFit = false;
};

// Gives the UI graphic on its object a colour style.
class UIColorStyle : public engine::Component {
 public:
  UIStyles::EColorStyles ColorKey() const { return _color; }
  void SetColorKey(UIStyles::EColorStyles c) { _color = c; }
  void Apply();

 protected:
  void Start() override { Apply(); }

 private:
  UIStyles::EColorStyles _color = UIStyles::EColorStyles::Light;
};

// Gives the audio source on its object a sound style's clip (without playing it).
class UISoundStyle : public engine::Component {
 public:
  UIStyles::ESoundStyles SoundKey() const { return _sound; }
  void SetSoundKey(UIStyles::ESoundStyles s) { _sound = s; }
  void Apply();

 protected:
  void Start() override { Apply(); }

 private:
  UIStyles::ESoundStyles _sound = UIStyles::ESoundStyles::NavigationClick;
};

}  // namespace Skitmaster
