/*
 * Builds a pop-up panel in code and ties its controls to the stored app settings. Create makes the
 * objects, wires the callbacks and hands the parts to the controller; Start then fills them from
 * the stored row. Each change of a setting takes a copy of the whole row, alters one field and
 * saves the row again, so the database holds the state and the panel just mirrors it. Deleting the
 * cartoons goes through an alert first and ends with an event, which lets the panel's owner decide
 * where to go next.
 */
#include "screens/preferences/settings_controller.h"

#include "data/db/app_queries.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "framework/localisation/text_resources.h"
#include "screens/layout/screen_layout.h"
#include "screens/preferences/preferences_controller.h"
#include "ui/alerts/alert.h"
#include "ui/graphics/decorations.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using S = UIStyles;

namespace {

// The row comes back by value: changing the copy stores nothing until it is passed to Save.
Cartoons::AppMomentos Momentos() { return Cartoons::AppDatabase().state.Momentos(); }
void Save(const Cartoons::AppMomentos& momentos) { Cartoons::AppDatabase().state.Save(momentos); }

// Adds a button with a green mark beside it at the same height. The mark's object is returned and
// also written through `mark`, which must not be null. Whether the mark shows is left to the
// caller, who switches the object on or off.
SceneObject* CheckRow(SceneObject* card, const char* name, const char* label, float y, std::function<void()> onClick,
                      SceneObject** mark) {
  ScreenLayout::Button(card, name, S::EButtonStyles::CornerActionLight, std::nullopt, label, Vector2(-60.0f, y),
                       std::move(onClick));
  auto* check = SceneObject::Create(std::string(name) + "Check", card);
  check->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(200.0f, y), Vector2(48.0f));
  Decorations::Pill(check, "Mark", Vector2(0.0f), Vector2(40.0f), Color(0.2f, 0.78f, 0.45f, 1.0f));
  *mark = check;
  return check;
}

// A plain text in a font style: the dropdown writes its caption and rows
// itself, which a UIFontStyle would put back to its own text.
engine::ui::Text* PlainLabel(SceneObject* parent, const char* name, UIStyles::EFontStyles font) {
  StyledLabel label = StyledLabel::Create(parent, name, "", font, S::EColorStyles::Dark);
  // Anchors at opposite corners with no extra size make the text fill its parent, whatever size
  // that has.
  label.rect->SetAnchors(Vector2(0.0f), Vector2(1.0f));
  label.rect->SetSizeDelta(Vector2(0.0f));
  label.rect->SetAnchoredPosition(Vector2(0.0f));
  label.style->Apply();
  // The order matters: Apply puts the font and colour on the text, and then the style goes at
  // once, not at the end of the frame, so it can't overwrite what the dropdown writes next. The
  // text itself stays.
  engine::Object::DestroyImmediate(label.style);
  return label.text;
}

// The drag-scheme choice: a pill showing the chosen scheme that opens the
// list of the three below it.
engine::ui::Dropdown* SchemeDropdown(SceneObject* card, const Vector2& center, const Vector2& size) {
  using engine::ui::Image;
  using engine::ui::RectTransform;
  auto* object = SceneObject::Create("ControlScheme", card);
  object->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  // The pill is just a picture here; touches go to the clear image on the dropdown's own object.
  Decorations::Pill(object, "Pill", Vector2(0.0f), size, Color(0.86f, 0.82f, 0.98f, 1.0f))->SetRaycastTarget(false);
  object->AddComponent<Image>()->SetColor(Color::Clear());
  auto* dropdown = object->AddComponent<engine::ui::Dropdown>();
  dropdown->SetCaptionText(PlainLabel(object, "Caption", S::EFontStyles::ButtonLrg));

  auto* list = SceneObject::Create("Template", object);
  auto* listRect = list->AddComponent<RectTransform>();
  // The list hangs from the pill's lower edge: anchored along the bottom, with its pivot at its
  // own top and a gap of 4 units. For a pill 64 high the template is 64 + 8 = 72 high, one row
  // with 4 units above and below it.
  listRect->SetAnchors(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f));
  listRect->SetPivot(Vector2(0.5f, 1.0f));
  listRect->SetSizeDelta(Vector2(0.0f, size.y + 8.0f));
  listRect->SetAnchoredPosition(Vector2(0.0f, -4.0f));
  list->AddComponent<Image>()->SetColor(Color(1.0f, 0.97f, 0.9f, 1.0f));
  auto* item = SceneObject::Create("Item", list);
  auto* itemRect = item->AddComponent<RectTransform>();
  itemRect->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
  itemRect->SetPivot(Vector2(0.5f, 1.0f));
  itemRect->SetSizeDelta(Vector2(0.0f, size.y));
  itemRect->SetAnchoredPosition(Vector2(0.0f, -4.0f));
  item->AddComponent<Image>()->SetColor(Color(0.86f, 0.82f, 0.98f, 1.0f));
  auto* toggle = item->AddComponent<engine::ui::Toggle>();
  auto* check = SceneObject::Create("Check", item);
  // Places the mark's centre 32 units in from the row's left edge; for a width of 440 that is -220
  // + 32 = -188.
  check->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(-size.x * 0.5f + 32.0f, 0.0f), Vector2(24.0f));
  toggle->SetGraphic(Decorations::Pill(check, "Mark", Vector2(0.0f), Vector2(24.0f), Color(1.0f, 0.55f, 0.2f, 1.0f)));
  PlainLabel(item, "Label", S::EFontStyles::ButtonLrg);
  dropdown->SetTemplate(listRect);
  // The order is part of the stored data: an option's index is cast to Drag3D::Scheme and back. A
  // new option needs its enum value at the same index and a wider range check in
  // OnControlSchemeChanged.
  dropdown->SetOptions({{"Classic drag"}, {"Experimental drag"}, {"Classic, snap to depth"}});
  return dropdown;
}

}  // namespace

SettingsController* SettingsController::Create(SceneObject* parent) {
  auto* root = SceneObject::Create("Settings", parent);
  root->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  // Takes every touch away from the screen below.
  root->AddComponent<engine::ui::Image>()->SetColor(Color(0.05f, 0.02f, 0.15f, 0.6f));
  auto* controller = root->AddComponent<SettingsController>();
  // The button callbacks hold this Ref, not the bare pointer, so a tap that arrives after the
  // panel is destroyed is ignored.
  engine::Ref<SettingsController> self(controller);
  auto call = [self](void (SettingsController::*action)()) {
    return [self, action] {
      if (self) (self.Get()->*action)();
    };
  };
  SceneObject* card = Decorations::RoundedPanel(root, "Card", Vector2(0.0f), Vector2(640.0f, 720.0f), 30.0f,
                                                Color(1.0f, 0.97f, 0.9f, 1.0f));
  Layout layout;
  layout.VersionText = Decorations::CardLabel(card, "Version", S::EFontStyles::Caption, S::EColorStyles::Dark,
                                              Vector2(0.0f, 310.0f), Vector2(600.0f, 36.0f))
                           .style;
  // One variable serves both rows, so it has to be copied into the layout before the next CheckRow
  // overwrites it.
  SceneObject* mark = nullptr;
  CheckRow(card, "EasyMode", "EASY MODE", 220.0f, call(&SettingsController::OnEasyModeToggle), &mark);
  layout.EasyModeCheckMark = mark;
  CheckRow(card, "HalfRes", "HALF-SIZE PICTURE", 100.0f, call(&SettingsController::OnHalfResBufferToggle), &mark);
  layout.HalfResBufferCheckMark = mark;
  auto* dropdown = SchemeDropdown(card, Vector2(0.0f, -5.0f), Vector2(440.0f, 64.0f));
  dropdown->onValueChanged().Add(engine::WhileAlive(self, &SettingsController::OnControlSchemeChanged));
  layout.ControlScheme = dropdown;
  ScreenLayout::Button(card, "DeleteData", S::EButtonStyles::AlertWarning, UIIcons::EIcon::Trash, "DELETE ALL CARTOONS",
                       Vector2(0.0f, -115.0f), call(&SettingsController::OnDeleteData));
  ScreenLayout::Button(card, "Privacy", S::EButtonStyles::CornerActionLight, std::nullopt, "PRIVACY",
                       Vector2(-150.0f, -240.0f), call(&SettingsController::OnPrivacyPolicy));
  ScreenLayout::Button(card, "Dismiss", S::EButtonStyles::GlobalNavHighlight, UIIcons::EIcon::X, "CLOSE",
                       Vector2(150.0f, -240.0f), call(&SettingsController::OnDismiss));
  controller->SetLayout(std::move(layout));
  return controller;
}

// Shows what is stored. A part that is absent from the layout is skipped, and a build description
// that can't be loaded leaves the version line empty.
void SettingsController::Start() {
  engine::Log::Info("SettingsController.start");
  if (auto* text = _layout.VersionText.Get()) {
    text->SetTextString(TextResources::Load(PreferencesController::BUILD_INFO_RESOURCE).value_or(""));
  }
  // A failed read of the settings is logged and the panel stays open, with its marks and dropdown
  // as they were built, so closing it still works.
  try {
    const Cartoons::AppMomentos momentos = Momentos();
    if (auto* m = _layout.EasyModeCheckMark.Get()) m->SetActive(momentos.EasyModeEnabled);
    if (auto* m = _layout.HalfResBufferCheckMark.Get()) m->SetActive(momentos.HalfResBufferEnabled);
    // Set without notifying, as otherwise showing the stored scheme would call
    // OnControlSchemeChanged and write the row back.
    if (auto* d = _layout.ControlScheme.Get()) d->SetValueWithoutNotify(static_cast<int>(momentos.CharacterDragScheme));
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

// The mark changes after the save, so a save that throws leaves the panel showing the old value.
void SettingsController::OnEasyModeToggle() {
  Cartoons::AppMomentos momentos = Momentos();
  momentos.EasyModeEnabled = !momentos.EasyModeEnabled;
  Save(momentos);
  if (auto* m = _layout.EasyModeCheckMark.Get()) m->SetActive(momentos.EasyModeEnabled);
}

void SettingsController::OnHalfResBufferToggle() {
  Cartoons::AppMomentos momentos = Momentos();
  momentos.HalfResBufferEnabled = !momentos.HalfResBufferEnabled;
  Save(momentos);
  if (auto* m = _layout.HalfResBufferCheckMark.Get()) m->SetActive(momentos.HalfResBufferEnabled);
}

// Indices 0 to 2 are the three options of SchemeDropdown; anything else, such as -1 or 3, returns
// before the cast and stores nothing.
void SettingsController::OnControlSchemeChanged(int index) {
  if (index < 0 || index > 2) return;
  Cartoons::AppMomentos momentos = Momentos();
  momentos.CharacterDragScheme = static_cast<Cartoons::Drag3D::Scheme>(index);
  Save(momentos);
}

// Deletes nothing itself. The first button carries the delete as its action; the second gets no
// data of its own, and choosing it leaves the cartoons alone.
void SettingsController::OnDeleteData() {
  engine::Ref<SettingsController> self(this);
  Alert::PresentData data;
  data.Title = "Delete every cartoon?";
  data.Message = "Your characters and settings stay.";
  Alert::ButtonData confirm;
  confirm.Action = engine::WhileAlive(self, &SettingsController::DeleteData);
  data.Buttons = {confirm, std::nullopt};
  Alert::Present("DeleteOrCancelAlert", data);
}

// The event comes after the deletion, so its listeners already find the cartoons gone; if the
// deletion throws, they are not called.
void SettingsController::DeleteData() {
  engine::Log::Info("delete data");
  Cartoons::DB::DeleteUserContent();
  OnDeleteUserContentEvent.Invoke();
}

void SettingsController::OnPrivacyPolicy() { PreferencesController::OpenPrivacyPolicy(); }

// Destroys the root object that Create made, and with it the card, the controls and this
// controller.
void SettingsController::OnDismiss() { engine::Object::Destroy(sceneObject()); }

void SettingsController::OnVorloSignIn() { throw engine::InvalidOperationException("signing in to the gallery is not offered"); }

void SettingsController::UpdateVorloSignedIn(bool) { throw engine::InvalidOperationException("signing in to the gallery is not offered"); }

}  // namespace Skitmaster
