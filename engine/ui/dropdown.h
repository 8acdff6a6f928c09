#pragma once
// Dropdown: a selectable that shows its chosen option in a caption and, when
// clicked, opens a list of every option to pick from.
//
// The list is built from a template: an inactive child of the dropdown whose
// rectangle is the open list's rectangle for one option, holding one Toggle
// row (the item, with a Text label and optionally an Image). Opening copies
// the template to the front of the root canvas, one row per option, rows
// hanging one under the other from where the item stands (anchor the item to
// the top of its parent). Behind the list a clear blocker covers the whole
// canvas: a click on it closes the list with no change. A click on a row
// picks that option and closes the list; so does the back key, without a
// change. Closing destroys the copy, so every open starts fresh.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/widgets.h"

namespace engine::render {
class Sprite;
}

namespace engine::ui {

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    OptionData() = default;
    OptionData(std::string t, std::shared_ptr<render::Sprite> s = nullptr)  // NOLINT: a text is an option
        : text(std::move(t)), image(std::move(s)) {}
    OptionData(const char* t) : text(t) {}  // NOLINT
    std::string text;
    std::shared_ptr<render::Sprite> image;
  };

  Dropdown() = default;
  // A copy (Instantiate) keeps the options and parts, never an open list.
  Dropdown(const Dropdown& other);

  const std::vector<OptionData>& options() const { return options_; }
  // Editing the options closes an open list and keeps the value in range
  // (without raising onValueChanged).
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(std::vector<OptionData> options);
  void ClearOptions();

  // The chosen option's index: -1 while there are no options, otherwise
  // clamped into range. onValueChanged is raised only when it changes.
  int value() const { return value_; }
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  Event<int>& onValueChanged() { return onValueChanged_; }

  // Shows the chosen option (text, and sprite when there is a caption image).
  Text* captionText() const { return captionText_.Get(); }
  void SetCaptionText(Text* t);
  Image* captionImage() const { return captionImage_.Get(); }
  void SetCaptionImage(Image* i);
  void RefreshShownValue();

  // The inactive child the list is copied from; it is deactivated when set.
  RectTransform* templateRect() const { return template_.Get(); }
  void SetTemplate(RectTransform* t);
  // The row's label and image inside the template's item; by default the
  // first Text under the item, and no image.
  Text* itemText() const { return itemText_.Get(); }
  void SetItemText(Text* t) { itemText_ = t; }
  Image* itemImage() const { return itemImage_.Get(); }
  void SetItemImage(Image* i) { itemImage_ = i; }

  // Opens the list; nothing when there are no options, no usable template,
  // the dropdown is not active and interactable, or it is open already.
  void Show();
  void Hide();
  bool IsExpanded() const { return list_.Get() != nullptr; }
  // The open list and its blocker; null while closed.
  SceneObject* list() const { return list_.Get(); }
  SceneObject* blocker() const { return blocker_.Get(); }

  void OnPointerClick(PointerEventData& e) override;
  void RemapReferences(const ReferenceMap& map) override;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void Set(int v, bool notify);
  void Pick(int index);
  int Clamp(int v) const;

  std::vector<OptionData> options_;
  int value_ = -1;
  Ref<Text> captionText_;
  Ref<Image> captionImage_;
  Ref<RectTransform> template_;
  Ref<Text> itemText_;
  Ref<Image> itemImage_;
  Ref<SceneObject> list_, blocker_;
  Event<int> onValueChanged_;
};

}  // namespace engine::ui
