#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

// Closes its dropdown when clicked: it lies behind the open list, over the
// rest of the canvas.
class DropdownBlocker : public Component, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override {
    if (Dropdown* d = owner.Get()) d->Hide();
  }
  Ref<Dropdown> owner;
};

// The child indices leading from `root` down to `node`; false when `node`
// is not `root` or under it.
bool PathBelow(const SceneObject* root, const SceneObject* node, std::vector<int>& out) {
  out.clear();
  for (const SceneObject* n = node; n != root; n = n->parent()) {
    if (!n) return false;
    out.push_back(n->GetSiblingIndex());
  }
  std::reverse(out.begin(), out.end());
  return true;
}

SceneObject* FollowPath(SceneObject* root, const std::vector<int>& path) {
  SceneObject* n = root;
  for (int i : path) {
    if (!n || i < 0 || i >= static_cast<int>(n->children().size())) return nullptr;
    n = n->children()[i].get();
  }
  return n;
}

// The template's row: the first Toggle below its root.
Toggle* FindItem(const SceneObject& templ) {
  for (auto& child : templ.children()) {
    if (child->IsDestroyed()) continue;
    if (Toggle* t = child->GetComponentInChildren<Toggle>(true)) return t;
  }
  return nullptr;
}

RectTransform* RectOf(const SceneObject* o) { return o ? dynamic_cast<RectTransform*>(o->transform()) : nullptr; }

// Makes the rectangle `by` taller at the bottom, its top edge staying put.
void GrowDownwards(RectTransform& rt, float by) {
  Vector2 pos = rt.anchoredPosition();
  Vector2 size = rt.sizeDelta();
  rt.SetSizeDelta(Vector2(size.x, size.y + by));
  rt.SetAnchoredPosition(pos - Vector2(0.0f, by * (1.0f - rt.pivot().y)));
}

// A world point in `space`'s local plane.
Vector2 LocalPoint(const RectTransform& space, const Vector3& world) {
  return Vector2(space.InverseTransformPoint(world));
}

}  // namespace

Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other),
      IPointerClickHandler(other),
      options_(other.options_),
      value_(other.value_),
      captionText_(other.captionText_),
      captionImage_(other.captionImage_),
      template_(other.template_),
      itemText_(other.itemText_),
      itemImage_(other.itemImage_),
      onValueChanged_(other.onValueChanged_) {}

void Dropdown::RemapReferences(const ReferenceMap& map) {
  Selectable::RemapReferences(map);
  map.Remap(captionText_);
  map.Remap(captionImage_);
  map.Remap(template_);
  map.Remap(itemText_);
  map.Remap(itemImage_);
}

// --- Options and value ---------------------------------------------------

void Dropdown::SetOptions(std::vector<OptionData> options) {
  Hide();
  options_ = std::move(options);
  value_ = Clamp(value_);
  RefreshShownValue();
}

void Dropdown::AddOptions(std::vector<OptionData> options) {
  Hide();
  for (auto& o : options) options_.push_back(std::move(o));
  value_ = Clamp(value_);
  RefreshShownValue();
}

void Dropdown::ClearOptions() { SetOptions({}); }

int Dropdown::Clamp(int v) const {
  if (options_.empty()) return -1;
  return std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
  v = Clamp(v);
  bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  if (changed && notify) onValueChanged_.Invoke(v);
}

void Dropdown::SetCaptionText(Text* t) {
  captionText_ = t;
  RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* i) {
  captionImage_ = i;
  RefreshShownValue();
}

void Dropdown::SetTemplate(RectTransform* t) {
  Hide();
  template_ = t;
  if (t) t->sceneObject()->SetActive(false);
}

void Dropdown::RefreshShownValue() {
  const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options_.size()) ? &options_[value_] : nullptr;
  if (Text* t = captionText_.Get()) t->SetText(o ? o->text : std::string());
  if (Image* img = captionImage_.Get()) {
    img->SetSprite(o ? o->image : nullptr);
    img->SetEnabled(o && o->image);
  }
}

// --- The list ------------------------------------------------------------

void Dropdown::Show() {
  if (IsExpanded() || options_.empty() || !isActiveAndEnabled() || !IsInteractable()) return;
  const std::string who = "Dropdown '" + sceneObject()->name() + "'";
  RectTransform* templ = template_.Get();
  if (!templ) {
    Log::Error(who + ": no template to build the list from");
    return;
  }
  Canvas* canvas = sceneObject()->GetComponentInParent<Canvas>();
  Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  RectTransform* rootRt = root ? root->rectTransform() : nullptr;
  RectTransform* ownRt = dynamic_cast<RectTransform*>(transform());
  if (!rootRt || !ownRt) {
    Log::Error(who + ": not on a canvas");
    return;
  }
  SceneObject* templObj = templ->sceneObject();
  Toggle* itemToggle = FindItem(*templObj);
  std::vector<int> itemPath, textPath, imagePath;
  if (!itemToggle || !RectOf(itemToggle->sceneObject()) ||
      !PathBelow(templObj, itemToggle->sceneObject(), itemPath)) {
    Log::Error(who + ": the template has no item (a Toggle with a RectTransform below it)");
    return;
  }
  SceneObject* item = itemToggle->sceneObject();
  Text* label = itemText_.Get();
  if (!label) label = item->GetComponentInChildren<Text>(true);
  bool hasLabel = label && PathBelow(item, label->sceneObject(), textPath);
  Image* picture = itemImage_.Get();
  bool hasPicture = picture && PathBelow(item, picture->sceneObject(), imagePath);

  // Built under the dropdown, where the template's anchors mean what they
  // say, and inactive until complete.
  SceneObject* list = SceneObject::Instantiate(*templObj, sceneObject());
  list->SetActive(false);
  list->SetName(sceneObject()->name() + " List");
  RectTransform* listRt = RectOf(list);
  SceneObject* first = FollowPath(list, itemPath);
  RectTransform* firstRt = RectOf(first);
  if (!listRt || !firstRt) {
    Object::DestroyImmediate(list);
    Log::Error(who + ": the template is not made of RectTransforms");
    return;
  }

  // One row per option, each one row height below the one before.
  const int n = static_cast<int>(options_.size());
  SceneObject* rowParent = first->parent();
  const float rowHeight = firstRt->rect().height * firstRt->localScale().y;
  std::vector<SceneObject*> rows{first};
  for (int i = 1; i < n; ++i) rows.push_back(SceneObject::Instantiate(*first, rowParent));

  // The rectangles from the list down to the rows' parent make room for the
  // extra rows; stretched ones follow their parents.
  std::vector<SceneObject*> chain;
  for (SceneObject* o = rowParent; o && o != list->parent(); o = o->parent()) chain.push_back(o);
  std::reverse(chain.begin(), chain.end());
  const float extra = rowHeight * static_cast<float>(n - 1);
  for (std::size_t k = 0; k < chain.size(); ++k) {
    RectTransform* rt = RectOf(chain[k]);
    if (!rt || (k > 0 && rt->anchorMin().y != rt->anchorMax().y)) continue;
    float scale = 1.0f;  // the rows' parent's units in this rectangle's units
    for (std::size_t j = k + 1; j < chain.size(); ++j) {
      if (RectTransform* below = RectOf(chain[j])) scale *= below->localScale().y;
    }
    GrowDownwards(*rt, extra * scale);
  }

  Ref<Dropdown> self(this);
  const Vector2 firstPos = firstRt->anchoredPosition();
  for (int i = 0; i < n; ++i) {
    SceneObject* row = rows[i];
    const OptionData& option = options_[i];
    row->SetName("Item " + std::to_string(i) + ": " + option.text);
    RectOf(row)->SetAnchoredPosition(firstPos - Vector2(0.0f, rowHeight * static_cast<float>(i)));
    if (hasLabel) {
      SceneObject* o = FollowPath(row, textPath);
      if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->SetText(option.text);
    }
    if (hasPicture) {
      SceneObject* o = FollowPath(row, imagePath);
      if (Image* img = o ? o->GetComponent<Image>() : nullptr) {
        img->SetSprite(option.image);
        img->SetEnabled(option.image != nullptr);
      }
    }
    Toggle* toggle = row->GetComponent<Toggle>();
    toggle->SetIsOnWithoutNotify(i == value_);
    // Any click on a row picks it, the chosen row's (which turns it off) too.
    toggle->onValueChanged().Add([self, i](bool) {
      if (Dropdown* d = self.Get()) d->Pick(i);
    });
  }

  // Moved to the front of the root canvas, keeping its place on screen, with
  // its rectangle no longer tied to the dropdown's.
  auto corners = listRt->GetWorldCorners();
  auto* blocker = SceneObject::Create("Blocker", root->sceneObject());
  blocker->SetLayer(sceneObject()->layer());
  auto* blockerRt = blocker->AddComponent<RectTransform>();
  blockerRt->SetAnchors(Vector2(0.0f), Vector2(1.0f));
  blockerRt->SetSizeDelta(Vector2(0.0f));
  blockerRt->SetAnchoredPosition(Vector2(0.0f));
  blocker->AddComponent<Image>()->SetColor(Color::Clear());
  blocker->AddComponent<DropdownBlocker>()->owner = self;

  list->SetParent(root->sceneObject(), true);
  Vector2 lo = LocalPoint(*rootRt, corners[0]), hi = LocalPoint(*rootRt, corners[2]);
  Vector3 scale = listRt->localScale();
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  listRt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
  listRt->SetSizeDelta(Vector2(safeDiv(hi.x - lo.x, scale.x), safeDiv(hi.y - lo.y, scale.y)));
  Vector2 pivot = listRt->pivot();
  Vector2 at = lo + (hi - lo) * pivot;

  // No room below the canvas: mirrored to above the dropdown, unless that
  // runs further off the top.
  Rect area = rootRt->rect();
  float pastBottom = area.yMin() - lo.y;
  if (pastBottom > 0.0f) {
    auto own = ownRt->GetWorldCorners();
    float mid2 = LocalPoint(*rootRt, own[0]).y + LocalPoint(*rootRt, own[2]).y;  // twice the middle
    float flippedLo = mid2 - hi.y, flippedHi = mid2 - lo.y;
    if (flippedHi - area.yMax() < pastBottom) at.y += flippedLo - lo.y;
  }
  listRt->SetLocalPosition(Vector3(at, listRt->localPosition().z));

  list_ = list;
  blocker_ = blocker;
  list->SetActive(true);
}

void Dropdown::Hide() {
  SceneObject* list = list_.Get();
  SceneObject* blocker = blocker_.Get();
  list_.Reset();
  blocker_.Reset();
  // Out of sight and out of reach at once; gone at the end of the frame.
  for (SceneObject* o : {list, blocker}) {
    if (!o) continue;
    o->SetActive(false);
    Object::Destroy(o);
  }
}

void Dropdown::Pick(int index) {
  Hide();
  SetValue(index);
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::Update() {
  Selectable::Update();
  if (!list_.Get()) {
    if (blocker_.Get()) Hide();  // the list was taken away from under us
    return;
  }
  if (!IsInteractable() || Input::GetKeyDown(KeyCode::Escape)) Hide();
}

// Also how a destroyed dropdown takes its list along: a list is only ever
// open while the dropdown is live, and destruction disables it first.
void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

}  // namespace engine::ui
