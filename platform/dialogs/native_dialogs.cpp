/*
 * Holds the one pending dialog of the process and routes its answer to listeners. A request goes
 * through Show into the registry and on to the installed backend; the modal backend builds a tree
 * of UI objects whose buttons and Escape handling call ReportClicked or ReportCancelled. Those two
 * clear the pending request, take the overlay down and then raise an event, in that order. A
 * report that arrives with nothing pending is dropped, so one dialog gives at most one answer.
 */
#include "platform/dialogs/native_dialogs.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/bold_font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fit.h"
#include "engine/ui/widgets.h"

namespace platform::dialogs {

namespace {

struct Registry {
  int theme = 0;
  std::optional<DialogRequest> showing;
  std::shared_ptr<IDialogBackend> backend;
  engine::Event<int, const std::string&> clicked;
  engine::Event<> cancelled;
  // Starts at the largest 64-bit value, which no real frame count reaches, so the back key does
  // not read as taken before a dialog has used it.
  std::uint64_t backKeyFrame = ~0ull;
};

Registry& R() {
  static Registry r;
  return r;
}

// Builds the modal backend on first need. SetBackend(nullptr) just empties the pointer, and the
// next call here fills it again.
IDialogBackend& Backend() {
  auto& r = R();
  if (!r.backend) r.backend = std::make_shared<ModalDialogBackend>();
  return *r.backend;
}

}  // namespace

void NativeDialogs::SetTheme(int theme) { R().theme = theme; }

void NativeDialogs::ShowAlert(const std::string& title, const std::string& message, const std::string& button) {
  Show({R().theme, title, message, {button}});
}

void NativeDialogs::ShowDialog(const std::string& title, const std::string& message, const std::string& positive,
                               const std::string& negative) {
  Show({R().theme, title, message, {positive, negative}});
}

void NativeDialogs::Show(DialogRequest request) {
  auto& r = R();
  // One dialog at a time: a new one replaces the old, which is cancelled.
  if (r.showing) {
    engine::Log::Warning("NativeDialogs: a dialog replaced one that was still showing");
    // Has to run before `showing` is assigned: it clears that field, so the other order would wipe
    // out the new request.
    ReportCancelled(false);
  }
  r.showing = request;
  Backend().Show(request);
}

engine::Event<int, const std::string&>& NativeDialogs::ButtonClicked() { return R().clicked; }
engine::Event<>& NativeDialogs::Cancelled() { return R().cancelled; }
bool NativeDialogs::IsShowing() { return R().showing.has_value(); }
const std::optional<DialogRequest>& NativeDialogs::Showing() { return R().showing; }

bool NativeDialogs::BackKeyTakenThisFrame() {
  return engine::Engine::Exists() && R().backKeyFrame == engine::Time::frameCount();
}

// The old backend is closed while it is still installed. The pending request is dropped without
// raising either event, so listeners get no answer for it.
void NativeDialogs::SetBackend(std::shared_ptr<IDialogBackend> backend) {
  auto& r = R();
  if (r.backend) r.backend->Close();
  r.showing.reset();
  r.backend = std::move(backend);
}

void NativeDialogs::ReportClicked(int slot) {
  auto& r = R();
  if (!r.showing) return;
  // A copy, because the reset below destroys the stored labels and the event still passes one by
  // reference.
  const DialogRequest request = *r.showing;
  if (slot < 0 || slot >= static_cast<int>(request.buttons.size())) {
    engine::Log::Warning("NativeDialogs: no button in slot " + std::to_string(slot));
    return;
  }
  // State is cleared and the overlay closed before the event, so a handler may show a follow-up
  // dialog at once. Closing after Invoke would take that new dialog down.
  r.showing.reset();
  Backend().Close();
  r.clicked.Invoke(slot, request.buttons[slot]);
}

// Cancelled is raised for a replaced dialog too; byBackKey only decides whether the frame is
// recorded.
void NativeDialogs::ReportCancelled(bool byBackKey) {
  auto& r = R();
  if (!r.showing) return;
  r.showing.reset();
  // Recorded before the event, so a handler that asks BackKeyTakenThisFrame already gets true.
  // Escape in frame 120 makes it true during frame 120 and false in 121.
  if (byBackKey && engine::Engine::Exists()) r.backKeyFrame = engine::Time::frameCount();
  Backend().Close();
  r.cancelled.Invoke();
}

// --- The modal overlay ------------------------------------------------------------

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

// The dialog's texts keep every word: one that does not fit its rectangle at
// its design size is set smaller, down to this size (and below it runs past
// its rectangle rather than lose a line).
constexpr int kMinFontSize = 14;

// Takes the back key while the dialog shows, and fits its texts to their
// rectangles whenever these change size (a window made smaller, say).
class ModalDialogView : public engine::Component {
 public:
  // The current font size becomes the design size, so a text must be added before it is first
  // fitted.
  void AddText(engine::ui::Text* text) { _texts.push_back({engine::Ref<engine::ui::Text>(text), text->fontSize()}); }
  void FitTexts() {
    for (auto& t : _texts) {
      engine::ui::Text* text = t.text.Get();
      auto* rt = text ? text->rectTransform() : nullptr;
      // Skips texts that are gone and those whose rectangle is unchanged since the last fit, so an
      // ordinary frame costs one comparison per text.
      if (!rt || rt->size() == t.fittedTo) continue;
      // Each fit starts from the design size, not the current one, which lets a shrunken text grow
      // back in a larger window.
      engine::ui::FitTextToRect(*text, t.designSize, kMinFontSize);
      t.fittedTo = rt->size();
    }
  }

 protected:
  void Update() override {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) NativeDialogs::ReportCancelled(true);
  }
  void LateUpdate() override { FitTexts(); }

 private:
  struct Fitted {
    engine::Ref<engine::ui::Text> text;
    int designSize;
    // Differs from any ordinary rectangle size, so the first pass fits the text.
    Vector2 fittedTo{-1.0f};
  };
  std::vector<Fitted> _texts;
};

engine::ui::Text* Label(SceneObject* parent, const char* name, const std::string& s, int size, const Color& c,
                        Vector2 anchorMin, Vector2 anchorMax, const engine::ui::Insets& insets, bool bold) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->StretchBetween(anchorMin, anchorMax, insets);
  auto* t = o->AddComponent<engine::ui::Text>();
  t->SetFont(bold ? engine::ui::BoldFont() : engine::ui::Font::Default());
  t->SetFontSize(size);
  t->SetColor(c);
  t->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  // Lets a tap on a caption reach the button image beneath it.
  t->SetRaycastTarget(false);
  t->SetText(s);
  return t;
}

}  // namespace

struct ModalDialogBackend::State {
  engine::Ref<SceneObject> root;
};

ModalDialogBackend::~ModalDialogBackend() = default;

void ModalDialogBackend::Show(const DialogRequest& request) {
  Close();
  if (!engine::Engine::Exists()) {
    engine::Log::Error("NativeDialogs: no engine to show \"" + request.title + "\" on");
    return;
  }
  if (!_state) _state = std::make_shared<State>();
  auto* root = SceneObject::Create("NativeDialog");
  root->AddComponent<RectTransform>();
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetSortingOrder(30000);
  auto* view = root->AddComponent<ModalDialogView>();
  // A native dialog takes every touch while it shows, whether or not the
  // screen behind it takes input yet; the screen's own input resumes after.
  root->AddComponent<engine::ui::EventSystem>();
  _state->root = root;

  // The dim layer takes every touch outside the card.
  auto* dim = SceneObject::Create("Dim", root);
  dim->AddComponent<RectTransform>()->StretchToParent();
  dim->AddComponent<engine::ui::Image>()->SetColor(Color(0.05f, 0.02f, 0.15f, 0.6f));

  auto* card = SceneObject::Create("Card", root);
  // Anchors are shares of the parent: the card spans 60% of the width and 56% of the height.
  // Inside it the title has the top 22%, the message the next 48% and the buttons the bottom 30%.
  card->AddComponent<RectTransform>()->StretchBetween(Vector2(0.2f, 0.22f), Vector2(0.8f, 0.78f));
  card->AddComponent<engine::ui::Image>()->SetColor(Color(1.0f, 0.98f, 0.93f, 1.0f));

  const Color ink(0.2f, 0.16f, 0.35f, 1.0f);
  view->AddText(Label(card, "Title", request.title, 40, ink, Vector2(0.0f, 0.78f), Vector2(1.0f, 1.0f),
                      {.left = 32, .right = 32, .top = 12}, true));
  view->AddText(Label(card, "Message", request.message, 26, ink, Vector2(0.0f, 0.3f), Vector2(1.0f, 0.78f),
                      {.left = 36, .right = 36}, false));

  const int n = static_cast<int>(request.buttons.size());
  const Color fills[2] = {Color(0.18f, 0.62f, 0.98f, 1.0f), Color(0.99f, 0.45f, 0.42f, 1.0f)};
  for (int i = 0; i < n; ++i) {
    auto* b = SceneObject::Create("Button" + std::to_string(i), card);
    // Splits the card's width evenly: two buttons get 0 to 0.5 and 0.5 to 1, a single one gets 0
    // to 1.
    const float x0 = static_cast<float>(i) / static_cast<float>(n), x1 = static_cast<float>(i + 1) / static_cast<float>(n);
    b->AddComponent<RectTransform>()->StretchBetween(Vector2(x0, 0.0f), Vector2(x1, 0.3f),
                                                     {.left = 24, .right = 24, .top = 8, .bottom = 24});
    auto* img = b->AddComponent<engine::ui::Image>();
    img->SetColor(fills[i % 2]);
    auto* button = b->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(img);
    // The slot is captured by value, since the loop variable is gone by the time of a click.
    button->onClick().Add([i] { NativeDialogs::ReportClicked(i); });
    view->AddText(Label(b, "Label", request.buttons[i], 32, Color::White(), Vector2(0.0f), Vector2(1.0f), {}, true));
  }
  // Laid out at once, so that the texts fit before the dialog is first drawn.
  engine::ui::Canvas::ForceUpdateCanvases();
  view->FitTexts();
}

// Does nothing before the first Show or when called again, because the reference is reset here.
// Get() is tested since the root may already have been destroyed elsewhere.
void ModalDialogBackend::Close() {
  if (!_state) return;
  if (SceneObject* root = _state->root.Get()) engine::Object::Destroy(root);
  _state->root.Reset();
}

}  // namespace platform::dialogs
