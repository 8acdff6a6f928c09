#include "ui/textinput/vorlo_input_field.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/unicode.h"
#include "engine/ui/event_system.h"
#include "platform/tween/ui_tweens.h"
#include "ui/styles/styled_label.h"
#include "ui/styles/ui_styles.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

namespace {

// One line high at every size but the smallest (a line of the largest is 73
// units of the app's font), across the field: longer text wraps out of sight
// and the field steps its font down; at the smallest size it takes two lines.
engine::ui::Text* FieldText(SceneObject* parent, const char* name, const Color& color) {
  auto* o = SceneObject::Create(name, parent);
  // Both anchors lie at mid height, so 38 units each way make a band 76 high: a line of 73 fits
  // and a second one does not.
  o->AddComponent<RectTransform>()->StretchBetween(Vector2(0.0f, 0.5f), Vector2(1.0f, 0.5f), {.top = -38.0f, .bottom = -38.0f});
  auto* t = o->AddComponent<engine::ui::Text>();
  UIStyles* styles = UIStyles::Instance();
  if (styles) t->SetFont(styles->FontStyleOrDefault(UIStyles::EFontStyles::Headline2).Font);
  t->SetFontSize(VorloInputField::FONTSIZE_BUCKETS[0]);
  t->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  // Wrap with Truncate hides the overflow, and Update detects it as fewer visible characters than
  // the text holds.
  t->SetHorizontalOverflow(engine::ui::Text::HorizontalWrapMode::Wrap);
  t->SetVerticalOverflow(engine::ui::Text::VerticalWrapMode::Truncate);
  t->SetColor(color);
  t->SetRaycastTarget(false);
  return t;
}

std::shared_ptr<SceneObject> InputTemplate() {
  UIStyles* styles = UIStyles::Instance();
  const Color light = styles ? styles->ColorOrDefault(UIStyles::EColorStyles::Light) : Color::White();
  const Color hint = styles ? styles->ColorOrDefault(UIStyles::EColorStyles::PlaceholderText) : Color(0.7f, 0.7f, 0.8f, 1.0f);
  auto root = SceneObject::CreateDetached("InputField");
  root->AddComponent<RectTransform>()->StretchToParent();
  // Clear, but it takes the tap that focuses the field.
  auto* hit = root->AddComponent<engine::ui::Image>();
  hit->SetColor(Color::Clear());
  auto* field = root->AddComponent<engine::ui::InputField>();
  field->SetTargetGraphic(hit);
  field->SetTextComponent(FieldText(root.get(), "Text", light));
  field->SetPlaceholder(FieldText(root.get(), "Placeholder", hint));
  return root;
}

std::shared_ptr<SceneObject> UnderlineTemplate() {
  auto root = SceneObject::CreateDetached("Underline");
  // Just a starting size, as Build sets the width and thickness. The image must be on the root,
  // where Build looks for it.
  root->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 0.0f), Vector2(0.0f), Vector2(360.0f, 1.0f));
  auto* line = root->AddComponent<engine::ui::Image>();
  line->SetRaycastTarget(false);
  StyledLabel caption =
      StyledLabel::Create(root.get(), "Caption", "", UIStyles::EFontStyles::Caption, UIStyles::EColorStyles::Light);
  caption.rect->PlaceAt(Vector2(0.5f), Vector2(0.0f, -26.0f), Vector2(600.0f, 36.0f));
  return root;
}

std::shared_ptr<SceneObject> FakeCaretTemplate() {
  auto root = SceneObject::CreateDetached("FakeCaret");
  root->AddComponent<RectTransform>()->StretchToParent();
  // The group's alpha shows and hides the caret while the bar's own alpha blinks, so the blinking
  // goes on undisturbed by Show and Hide.
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  group->SetBlocksRaycasts(false);
  auto* bar = SceneObject::Create("Caret", root.get());
  bar->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(4.0f, 52.0f));
  auto* image = bar->AddComponent<engine::ui::Image>();
  image->SetRaycastTarget(false);
  root->AddComponent<FakeCaret>()->SetParts(image, group, 1.0f);
  return root;
}

}  // namespace

// --- FakeCaret -----------------------------------------------------------------------

void FakeCaret::RemapReferences(const engine::ReferenceMap& map) {
  // `_rectTransform` is not remapped because Awake takes it from the copy's own transform.
  map.Remap(_caret);
  map.Remap(_canvasGroup);
  map.Remap(_placeholder);
}

void FakeCaret::Awake() {
  _rectTransform = dynamic_cast<RectTransform*>(transform());
  if (auto* caret = _caret.Get()) caret->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
  if (auto* group = _canvasGroup.Get()) group->SetAlpha(0.0f);
}

void FakeCaret::Start() {
  if (auto* caret = _caret.Get(); caret && _caretBlinkRateHz > 0.0f) {
    // Half a blink, 0.5 s at 1 Hz. Each half is a fade of `d` and a hold of `half - d`, so a whole
    // cycle lasts 1 / rate. The ratio must not exceed 1, or the hold would be negative. With a
    // rate of 0 no sequence is made and the bar keeps the alpha of 0 from Awake.
    const float half = 0.5f / _caretBlinkRateHz;
    const float d = half * FADE_RATIO;
    platform::tween::Tweens::NewSequence()
        .Append(platform::tween::FadeTo(caret, 1.0f, d))
        .AppendInterval(half - d)
        .Append(platform::tween::FadeTo(caret, 0.0f, d))
        .AppendInterval(half - d)
        .SetLoops(-1)
        .SetTarget(caret);
  }
  SetPosition();
}

void FakeCaret::Setup(engine::ui::Text* placeholder, bool changeRect) {
  _placeholder = placeholder;
  // Falls back to the transform for a call that comes before Awake has set `_rectTransform`.
  auto* own = _rectTransform.Get() ? _rectTransform.Get() : dynamic_cast<RectTransform*>(transform());
  if (changeRect && placeholder && own) own->CopyPlacementFrom(*placeholder->rectTransform());
  SetPosition();
}

void FakeCaret::SetPosition() {
  auto* caret = _caret.Get();
  auto* placeholder = _placeholder.Get();
  if (!caret || !placeholder) return;
  RectTransform* rt = caret->rectTransform();
  // Taken for centred text, whose left end lies half its width from the middle: a width of 300
  // gives x = -150, and an empty text 0.
  rt->SetAnchoredPosition(Vector2(-0.5f * placeholder->preferredWidth(), rt->anchoredPosition().y));
}

void FakeCaret::PositionOnCenter() {
  if (auto* caret = _caret.Get()) {
    RectTransform* rt = caret->rectTransform();
    rt->SetAnchoredPosition(Vector2(0.0f, rt->anchoredPosition().y));
  }
}

void FakeCaret::Show() {
  // Update calls Show or Hide each frame; the comparison spares a write when nothing changes.
  if (auto* g = _canvasGroup.Get(); g && g->alpha() != 1.0f) g->SetAlpha(1.0f);
}

void FakeCaret::Hide() {
  if (auto* g = _canvasGroup.Get(); g && g->alpha() != 0.0f) g->SetAlpha(0.0f);
}

bool FakeCaret::IsShown() const {
  auto* g = _canvasGroup.Get();
  return g && g->alpha() > 0.0f;
}

// --- VorloInputField ---------------------------------------------------------------------

VorloInputField::Settings VorloInputField::StandardSettings(std::string placeholder, std::string caption) {
  Settings s;
  s.inputTemplate = InputTemplate();
  s.fakeCaretTemplate = FakeCaretTemplate();
  s.underlineTemplate = UnderlineTemplate();
  s.placeholder = std::move(placeholder);
  s.caption = std::move(caption);
  return s;
}

VorloInputField::VorloInputField() : VorloInputField(StandardSettings()) {}

// The initialisers read `_settings`, since the parameter has been moved from; `_settings` must
// therefore be declared before the other two members.
VorloInputField::VorloInputField(Settings settings)
    : _settings(std::move(settings)), _underlineWidth(_settings.underlineWidth), _placeholder(_settings.placeholder) {}

// A copy is built afresh from the same templates when it wakes.
VorloInputField::VorloInputField(const VorloInputField& other)
    : Component(other),
      _settings(other._settings),
      _underlineWidth(other._settings.underlineWidth),
      _placeholder(other._settings.placeholder) {}

VorloInputField::~VorloInputField() {
  // The sanitizer removes its own listeners first, then the two below that hold a bare `this` go;
  // a field that outlives this object must not call into it.
  _sanitizer.reset();
  if (auto* field = _inputField.Get()) {
    field->onEndEdit().Remove(_endConnection);
    field->onValueChanged().Remove(_valueConnection);
  }
}

void VorloInputField::Awake() { Build(); }

void VorloInputField::Build() {
  // 1. Saved children go: the parts are made here.
  std::vector<SceneObject*> children;
  // Collected first, because destroying a child at once may change the list the loop would be
  // walking.
  for (const auto& c : sceneObject()->children()) children.push_back(c.get());
  for (SceneObject* child : children) {
    engine::Log::Error("VorloInputField should be saved with no children, they are getting trashed");
    engine::Object::DestroyImmediate(child);
  }
  if (!_settings.inputTemplate) {
    engine::Log::Error("VorloInputField has no input field template");
    return;
  }
  // 2. The input field.
  SceneObject* instance = engine::ui::InstantiateUI(*_settings.inputTemplate, sceneObject());
  engine::ui::InputField* field = instance->GetComponentInChildren<engine::ui::InputField>(true);
  if (!field) {
    engine::Log::Error("VorloInputField: its template holds no input field");
    return;
  }
  _inputField = field;
  _endConnection = field->onEndEdit().Add([this](const std::string& v) { OnEndEdit(v); });
  _valueConnection = field->onValueChanged().Add([this](const std::string& v) { OnTextChange(v); });
  // 3.
  SetPlaceholder(_placeholder);
  // 4. The underline with its caption.
  if (_settings.underlineTemplate) {
    SceneObject* u = engine::ui::InstantiateUI(*_settings.underlineTemplate, field->sceneObject());
    if (auto* image = u->GetComponent<engine::ui::Image>()) {
      _underline = image;
      image->rectTransform()->SetSizeDelta(Vector2(_underlineWidth, UNDERLINE_UNFOCUSED_THICKNESS));
    }
    if (auto* caption = u->GetComponentInChildren<UIFontStyle>(true)) caption->SetTextString(_settings.caption);
  }
  // 5. The stand-in caret.
  if (_settings.fakeCaretTemplate) {
    SceneObject* c = engine::ui::InstantiateUI(*_settings.fakeCaretTemplate, field->sceneObject());
    _fakeCaret = c->GetComponentInChildren<FakeCaret>(true);
    // Setup measures the placeholder, so its text must be set before: step 3 comes ahead of this
    // one.
    if (auto* caret = _fakeCaret.Get()) caret->Setup(dynamic_cast<engine::ui::Text*>(field->placeholder()), true);
  }
  // 6. Title case as typed; its listeners come after the field's own.
  _sanitizer = std::make_unique<InputFieldSanitizer>(field);
  // 7.
  if (auto* text = field->textComponent()) _initialFontSize = text->fontSize();
}

std::string VorloInputField::Text() const {
  auto* field = _inputField.Get();
  return field ? field->text() : std::string();
}

void VorloInputField::SetText(const std::string& text) {
  if (auto* field = _inputField.Get()) field->SetText(text);
}

bool VorloInputField::IsFocused() const {
  auto* field = _inputField.Get();
  return field && field->isFocused();
}

std::string VorloInputField::Placeholder() const {
  auto* field = _inputField.Get();
  auto* text = field ? dynamic_cast<engine::ui::Text*>(field->placeholder()) : nullptr;
  return text ? text->text() : _placeholder;
}

void VorloInputField::SetPlaceholder(const std::string& placeholder) {
  // Kept even without a field, so that Build can apply it later. Build passes `_placeholder`
  // itself, a self-assignment that std::string handles.
  _placeholder = placeholder;
  auto* field = _inputField.Get();
  if (auto* text = field ? dynamic_cast<engine::ui::Text*>(field->placeholder()) : nullptr) text->SetText(placeholder);
}

void VorloInputField::SetAlternativePlaceholder(engine::ui::Text* header) {
  // `false` keeps the caret's own placement and just shifts its bar to the prompt's left end.
  if (auto* caret = _fakeCaret.Get()) caret->Setup(header, false);
  // Grows but does not shrink: with a width of 360 and a prompt of 520 it becomes 520, and a
  // shorter prompt later leaves it there.
  if (header) _underlineWidth = std::max(_underlineWidth, header->preferredWidth());
  _useAlternativePlaceholder = true;
}

void VorloInputField::Focus() {
  // Has to come first, since the steps below use `current()` directly.
  if (!EventSystemUtils::HasActiveEventSystem()) return;
  auto* field = _inputField.Get();
  if (!field) return;
  engine::ui::EventSystem::current()->SetSelectedGameObject(field->sceneObject());
  field->ActivateInputField();
}

void VorloInputField::OnTextChange(const std::string& val) {
  if (!_inputStarted) {
    _inputStarted = true;
    if (_useAlternativePlaceholder) {
      // The prompt moves away at the first change, so the caret stops standing at its left end and
      // waits in the middle should the text become empty again.
      if (auto* caret = _fakeCaret.Get()) caret->PositionOnCenter();
    }
  }
  _onValueChange.Invoke(val);
}

void VorloInputField::OnEndEdit(const std::string& val) { _onEndEdit.Invoke(val); }

int VorloInputField::GetSmallerFontSize() const {
  auto* field = _inputField.Get();
  const int s = field && field->textComponent() ? field->textComponent()->fontSize() : _initialFontSize;
  const int n = static_cast<int>(FONTSIZE_BUCKETS.size());
  // Sizes run from large to small. With 60, 50 and 40, say, a text at 60 gets 50, and one at 40
  // gets 40 again, which Update takes as no change.
  int k = 0;
  while (k < n - 1 && FONTSIZE_BUCKETS[k] > s) ++k;
  return k == n - 1 ? FONTSIZE_BUCKETS[n - 1] : FONTSIZE_BUCKETS[k + 1];
}

int VorloInputField::GetLargerFontSize() const {
  auto* field = _inputField.Get();
  const int s = field && field->textComponent() ? field->textComponent()->fontSize() : _initialFontSize;
  // Searches from the small end and does not go above the size recorded in Build: with 60, 50 and
  // 40, say, and an initial 50, a text at 40 gets 50 and one at 50 stays there.
  int k = static_cast<int>(FONTSIZE_BUCKETS.size()) - 1;
  while (k >= 1 && FONTSIZE_BUCKETS[k] < s) --k;
  if (k == 0) return _initialFontSize;
  const int c = FONTSIZE_BUCKETS[k - 1];
  return c <= _initialFontSize ? c : _initialFontSize;
}

void VorloInputField::Update() {
  auto* field = _inputField.Get();
  if (!field) return;
  const bool focused = field->isFocused();
  const bool empty = field->text().empty();
  // 1. The stand-in caret while there is no text for the real one to follow.
  if (auto* caret = _fakeCaret.Get()) {
    if (focused && empty) {
      caret->Show();
    } else {
      caret->Hide();
    }
  }
  field->SetCaretColor(empty ? Color::Clear() : Color::White());

  engine::ui::Text* text = field->textComponent();
  float preferred = 0.0f;
  if (text) {
    // 2. One size step a frame: down while characters are cut off, up while the larger size fits.
    if (text->visibleCharacterCount() < engine::unicode::CodePointCount(field->text())) {
      const int smaller = GetSmallerFontSize();
      if (smaller != text->fontSize()) text->SetFontSize(smaller);
    } else {
      const int s = text->fontSize();
      const int larger = GetLargerFontSize();
      if (larger != s && s > 0) {
        preferred = text->preferredWidth();
        auto* rect = dynamic_cast<RectTransform*>(field->transform());
        const float width = rect ? rect->rect().width : 0.0f;
        // The width is scaled by the font sizes: 400 units at size 40 would be 500 at 50, so the
        // field must be wider than 510. The margin of 10 keeps a text that just fits from stepping
        // up and down again in turn.
        if (width > static_cast<float>(larger) * preferred / static_cast<float>(s) + 10.0f) text->SetFontSize(larger);
      }
    }
    // Measured again because the font size may have just changed; the underline needs the new
    // width.
    preferred = text->preferredWidth();
  }
  // 3. The underline.
  if (auto* line = _underline.Get()) {
    // At least `_underlineWidth`, so a short or empty name still has a full line under it.
    const Vector2 size(std::max(preferred, _underlineWidth),
                       focused ? UNDERLINE_FOCUSED_THICKNESS : UNDERLINE_UNFOCUSED_THICKNESS);
    RectTransform* rt = line->rectTransform();
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    const Color color = focused ? Color::White() : ColorExtensions::GetWithAlpha(Color::White(), UNDERLINE_UNFOCUSED_OPACITY);
    if (line->color() != color) line->SetColor(color);
  }
}

}  // namespace Skitmaster
