#pragma once
// The text entry of every name a child types: the engine's input field
// built from a template, an underline with a caption, and a blinking stand-in
// caret while the field is focused and empty. The text is title-cased as it
// is typed (InputFieldSanitizer), and its font steps down or up through a
// few sizes so that it fits the field.
#include <array>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "platform/tween/tween.h"
#include "ui/textinput/input_field_sanitizer.h"

namespace Skitmaster {

// A caret that blinks beside a placeholder, while the real caret has no text to follow.
class FakeCaret : public engine::Component {
 public:
  static constexpr float FADE_RATIO = 0.2f;
  void SetParts(engine::ui::Image* caret, engine::ui::CanvasGroup* group, float blinkRateHz) {
    _caret = caret;
    _canvasGroup = group;
    _caretBlinkRateHz = blinkRateHz;
  }
  // Aligns to `placeholder`; with `changeRect` the caret's rectangle takes the placeholder's.
  void Setup(engine::ui::Text* placeholder, bool changeRect);
  // At the left edge of the centred placeholder.
  void SetPosition();
  void PositionOnCenter();
  void Show();
  void Hide();
  bool IsShown() const;
  engine::ui::Image* Caret() const { return _caret.Get(); }
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Ref<engine::ui::Image> _caret;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::ui::RectTransform> _rectTransform;
  float _caretBlinkRateHz = 1.0f;
  engine::Ref<engine::ui::Text> _placeholder;
};

class VorloInputField : public engine::Component {
 public:
  // Font sizes the text steps through, largest first.
  static constexpr std::array<int, 4> FONTSIZE_BUCKETS = {45, 34, 24, 20};
  static constexpr float UNDERLINE_FOCUSED_THICKNESS = 2.0f;
  static constexpr float UNDERLINE_UNFOCUSED_THICKNESS = 1.0f;
  static constexpr float UNDERLINE_UNFOCUSED_OPACITY = 0.6f;

  struct Settings {
    std::shared_ptr<engine::SceneObject> inputTemplate;      // holds the engine's input field
    std::shared_ptr<engine::SceneObject> fakeCaretTemplate;  // holds a FakeCaret
    std::shared_ptr<engine::SceneObject> underlineTemplate;  // an image with a styled caption inside
    float underlineWidth = 360.0f;                            // the underline's least width
    std::string placeholder;
    std::string caption;
  };
  // The app's templates: white text on a dark backdrop.
  static Settings StandardSettings(std::string placeholder = {}, std::string caption = {});

  VorloInputField();
  explicit VorloInputField(Settings settings);
  VorloInputField(const VorloInputField& other);
  ~VorloInputField() override;

  // Writing goes through the same change handling as typing.
  std::string Text() const;
  void SetText(const std::string& text);
  bool IsFocused() const;
  std::string Placeholder() const;
  void SetPlaceholder(const std::string& placeholder);
  // Makes another text act as the placeholder (a dialog's prompt).
  void SetAlternativePlaceholder(engine::ui::Text* header);
  // Gives the field the keyboard when an enabled event system exists.
  void Focus();

  // The field's own events, raised after the input field's.
  engine::Event<const std::string&>& OnValueChange() { return _onValueChange; }
  engine::Event<const std::string&>& OnEndEditEvent() { return _onEndEdit; }
  void OnTextChange(const std::string& val);
  void OnEndEdit(const std::string& val);

  int GetSmallerFontSize() const;
  int GetLargerFontSize() const;

  engine::ui::InputField* InputField() const { return _inputField.Get(); }
  FakeCaret* GetFakeCaret() const { return _fakeCaret.Get(); }
  engine::ui::Image* Underline() const { return _underline.Get(); }
  InputFieldSanitizer* Sanitizer() const { return _sanitizer.get(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Build();

  Settings _settings;
  float _underlineWidth = 0.0f;
  std::string _placeholder;
  engine::Event<const std::string&> _onEndEdit, _onValueChange;
  engine::Ref<engine::ui::InputField> _inputField;
  engine::Ref<FakeCaret> _fakeCaret;
  engine::Ref<engine::ui::Image> _underline;
  std::unique_ptr<InputFieldSanitizer> _sanitizer;
  engine::Connection _endConnection = 0, _valueConnection = 0;
  int _initialFontSize = FONTSIZE_BUCKETS[0];
  bool _inputStarted = false;
  bool _useAlternativePlaceholder = false;
};

}  // namespace Skitmaster
