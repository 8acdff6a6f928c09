/*
 * Drives a Dropdown through touches, keys and direct calls, and checks its value, its caption and
 * the objects it puts under the canvas. Make builds a dropdown with a caption and a one-row
 * template, Click feeds a press and a release as two frames, and Watch records the reported
 * values. Expected rectangles and click points follow from the template's sizes, with y pointing
 * up, so changing a number in Make shifts the figures in the tests. Tests that run a table of
 * cases destroy the dropdown after each case, because the cases share one canvas.
 */
#include "engine/ui/dropdown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/tests/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::ExpectRect;
using testing::UiTest;
using testing::WorldRect;
using Ints = std::vector<int>;

// Builds dropdowns the way a screen would: a caption over the box and a
// template hanging under it, 5 units of padding round one 40-unit row.
class DropdownTest : public UiTest {
 public:
  using UiTest::Frame;

  // Plain pointers into the scene, usable until the dropdown's object is destroyed.
  struct Parts {
    Dropdown* dropdown;
    Text* caption;
    RectTransform* templ;
    Image* check;  // the template row's check mark
  };

  // Without a parent the dropdown ends up directly under the canvas; the test that destroys an
  // open dropdown counts on this when it expects one canvas child fewer.
  Parts Make(Rect r, std::vector<Dropdown::OptionData> options, SceneObject* parent = nullptr) {
    auto* rt = Box("dropdown", r, parent);
    auto* dd = rt->sceneObject()->AddComponent<Dropdown>();
    auto* cap = SceneObject::Create("caption", rt->sceneObject());
    auto* crt = cap->AddComponent<RectTransform>();
    crt->SetAnchors(Vector2(0.0f), Vector2(1.0f));
    crt->SetSizeDelta(Vector2(0.0f));
    crt->SetAnchoredPosition(Vector2(0.0f));
    auto* caption = cap->AddComponent<Text>();
    // The caption covers the whole box, so it must let touches through to the dropdown beneath.
    caption->SetRaycastTarget(false);
    dd->SetCaptionText(caption);

    auto* t = SceneObject::Create("template", rt->sceneObject());
    auto* trt = t->AddComponent<RectTransform>();
    // Both anchors lie on the box's bottom edge and the pivot is at the template's top, so it
    // hangs down from there at the box's full width. For a box at y 400 it spans 350 to 400.
    trt->SetAnchors(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f));
    trt->SetPivot(Vector2(0.5f, 1.0f));
    trt->SetSizeDelta(Vector2(0.0f, 50.0f));
    trt->SetAnchoredPosition(Vector2(0.0f));
    t->AddComponent<Image>();
    // The item is the template's first child, and the sprite test fetches it by that index.
    auto* item = SceneObject::Create("item", t);
    auto* irt = item->AddComponent<RectTransform>();
    irt->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    irt->SetPivot(Vector2(0.5f, 1.0f));
    irt->SetSizeDelta(Vector2(0.0f, 40.0f));
    irt->SetAnchoredPosition(Vector2(0.0f, -5.0f));
    item->AddComponent<Image>();
    auto* toggle = item->AddComponent<Toggle>();
    auto* checkObj = SceneObject::Create("check", item);
    auto* checkRt = checkObj->AddComponent<RectTransform>();
    checkRt->SetSizeDelta(Vector2(20.0f));
    checkRt->SetAnchoredPosition(Vector2(0.0f));
    auto* check = checkObj->AddComponent<Image>();
    // The graphic lies inside the item, so a row copied from the item needs this reference to
    // point to its own check mark. The opening test checks that.
    toggle->SetGraphic(check);
    auto* label = SceneObject::Create("label", item);
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->SetAnchors(Vector2(0.0f), Vector2(1.0f));
    lrt->SetSizeDelta(Vector2(0.0f));  // exactly the row
    lrt->SetAnchoredPosition(Vector2(0.0f));
    label->AddComponent<Text>();
    // Nothing in this function deactivates the template, so the hidden state that the opening test
    // expects has to come from the dropdown.
    dd->SetTemplate(trt);
    dd->AddOptions(std::move(options));
    return {dd, caption, trt, check};
  }

  // Press and release use the same touch id and the same point, so that they form one click, and
  // each gets its own frame.
  void Click(Vector2 p) {
    Frame({InputEvent::TouchDown(1, p)});
    Frame({InputEvent::TouchUp(1, p)});
  }

  // The open list's rows, top first.
  static std::vector<Toggle*> Rows(const Dropdown& d) {
    // A closed dropdown gives an empty vector, so a size check fails cleanly instead of following
    // a null list.
    return d.list() ? d.list()->GetComponentsInChildren<Toggle>() : std::vector<Toggle*>{};
  }
  static std::string Label(const Toggle& row) { return row.sceneObject()->GetComponentInChildren<Text>()->text(); }

  std::size_t CanvasChildren() const { return canvas->sceneObject()->children().size(); }

  // Records every value change.
  static Ints* Watch(Dropdown* d) {
    // The listener owns the vector, so the returned pointer must be read before the dropdown is
    // destroyed.
    auto changes = std::make_shared<Ints>();
    d->onValueChanged().Add([changes](int v) { changes->push_back(v); });
    return changes.get();  // kept alive by the listener
  }
};

// --- Value and options -----------------------------------------------------

TEST_F(DropdownTest, ValueIsClampedAndReportedOnlyWhenItChanges) {
  // `options` is a count, and an expected value of -1 stands for no choice at all. `events` is the
  // whole list of reports, so a repeated report fails the case just as a missing one does.
  struct Case {
    const char* name;
    int options;
    int start;
    bool notify;
    int set;
    int expected;
    Ints events;
  };
  const Case cases[] = {
      {"a new value", 3, 0, true, 2, 2, {2}},
      {"the same value", 3, 2, true, 2, 2, {}},
      {"past the end clamps to the last", 3, 0, true, 7, 2, {2}},
      {"past the end while on the last", 3, 2, true, 9, 2, {}},
      {"below zero clamps to the first", 3, 1, true, -4, 0, {0}},
      {"without notify", 3, 0, false, 2, 2, {}},
      {"a single option", 1, 0, true, -1, 0, {}},
      {"no options", 0, 0, true, 3, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Dropdown::OptionData> options;
    for (int i = 0; i < c.options; ++i) options.push_back("option " + std::to_string(i));
    auto p = Make(Rect(100, 400, 200, 40), options);
    // The start value is set before Watch is called, so it can't show up among the recorded
    // changes.
    p.dropdown->SetValueWithoutNotify(c.start);
    Ints* changes = Watch(p.dropdown);
    if (c.notify) {
      p.dropdown->SetValue(c.set);
    } else {
      p.dropdown->SetValueWithoutNotify(c.set);
    }
    EXPECT_EQ(p.dropdown->value(), c.expected);
    EXPECT_EQ(*changes, c.events);
    // The caption has to follow the value in the quiet cases too, not just when listeners are
    // told.
    EXPECT_EQ(p.caption->text(), c.expected < 0 ? "" : "option " + std::to_string(c.expected));
    Object::DestroyImmediate(p.dropdown->sceneObject());
  }
}

TEST_F(DropdownTest, EditingOptionsKeepsTheValueInRangeQuietly) {
  auto p = Make(Rect(100, 400, 200, 40), {});
  Ints* changes = Watch(p.dropdown);
  EXPECT_EQ(p.dropdown->value(), -1);
  EXPECT_EQ(p.caption->text(), "");
  // The first options move the value from -1 to 0. This is a change, but one made by editing the
  // list, so it must not be reported.
  p.dropdown->AddOptions({"red", "green"});
  EXPECT_EQ(p.dropdown->value(), 0);
  EXPECT_EQ(p.caption->text(), "red");
  p.dropdown->SetValue(1);
  p.dropdown->AddOptions({"blue"});  // the chosen option stays chosen
  EXPECT_EQ(p.dropdown->value(), 1);
  EXPECT_EQ(p.caption->text(), "green");
  // The value 1 no longer exists in a list of one, so it drops to 0, again without a report.
  p.dropdown->SetOptions({"one"});
  EXPECT_EQ(p.dropdown->value(), 0);
  EXPECT_EQ(p.caption->text(), "one");
  p.dropdown->ClearOptions();
  EXPECT_EQ(p.dropdown->value(), -1);
  EXPECT_EQ(p.caption->text(), "");
  // The single entry comes from SetValue(1); the edits to the options moved the value three times
  // without adding any.
  EXPECT_EQ(*changes, Ints{1});
  // With no options the value is -1, so refreshing must not use it as an index.
  p.dropdown->RefreshShownValue();
  EXPECT_EQ(p.caption->text(), "");
}

TEST_F(DropdownTest, OptionSpritesShowInTheCaptionAndTheRows) {
  auto tex = render::Texture2D::Create(4, 4);
  auto star = render::Sprite::Create(tex, Rect(0, 0, 4, 4), Vector2(0.5f));
  auto p = Make(Rect(100, 400, 200, 40), {{"star", star}, "plain"});
  auto* capObj = SceneObject::Create("caption image", p.dropdown->sceneObject());
  capObj->AddComponent<RectTransform>();
  auto* capImg = capObj->AddComponent<Image>();
  // The image is attached after the options were added, so the dropdown has to fill it at once
  // rather than wait for the next change of value.
  p.dropdown->SetCaptionImage(capImg);
  EXPECT_EQ(capImg->sprite(), star);
  EXPECT_TRUE(capImg->enabled());
  p.dropdown->SetValue(1);
  EXPECT_FALSE(capImg->sprite());
  EXPECT_FALSE(capImg->enabled());

  auto* itemObj = p.templ->sceneObject()->children()[0].get();
  auto* iconObj = SceneObject::Create("icon", itemObj);
  iconObj->AddComponent<RectTransform>();
  auto* rowImg = iconObj->AddComponent<Image>();
  // The icon belongs to the template's item and is attached before Show, since the rows are copied
  // from the item at that moment.
  p.dropdown->SetItemImage(rowImg);
  p.dropdown->Show();
  auto rows = Rows(*p.dropdown);
  ASSERT_EQ(rows.size(), 2u);
  // Looks the icon up by name inside the row, which finds the row's own copy and not the
  // template's image.
  auto iconOf = [](Toggle* row) { return row->sceneObject()->transform()->Find("icon")->GetComponent<Image>(); };
  EXPECT_EQ(iconOf(rows[0])->sprite(), star);
  EXPECT_TRUE(iconOf(rows[0])->enabled());
  EXPECT_FALSE(iconOf(rows[1])->enabled());
  EXPECT_FALSE(rowImg->sprite());  // the template is left as it was
}

// --- Opening and picking ------------------------------------------------------

TEST_F(DropdownTest, ClickOpensOneRowPerOptionInFrontOfTheCanvas) {
  auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog", "fish"});
  p.dropdown->SetValue(1);
  std::size_t before = CanvasChildren();
  // The point lies inside the box, which spans 100 to 300 in x and 400 to 440 in y.
  Click({150, 420});
  ASSERT_TRUE(p.dropdown->IsExpanded());
  // The blocker and then the list close the canvas's children, in front of everything.
  const auto& kids = canvas->sceneObject()->children();
  ASSERT_EQ(kids.size(), before + 2);
  EXPECT_EQ(kids[before].get(), p.dropdown->blocker());
  EXPECT_EQ(kids[before + 1].get(), p.dropdown->list());
  ExpectRect(WorldRect(*static_cast<RectTransform*>(p.dropdown->blocker()->transform())), Rect(0, 0, 800, 600));
  // Under the dropdown, grown by a row for each option past the first.
  ExpectRect(WorldRect(*static_cast<RectTransform*>(p.dropdown->list()->transform())), Rect(100, 270, 200, 130));
  auto rows = Rows(*p.dropdown);
  ASSERT_EQ(rows.size(), 3u);
  const char* labels[] = {"cat", "dog", "fish"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The first row's bottom is 400 - 5 - 40 = 355, and the next ones follow at 315 and 275. That
    // leaves 5 units of padding above the list's bottom at 270.
    ExpectRect(WorldRect(*static_cast<RectTransform*>(rows[i]->transform())), Rect(100, 355.0f - 40.0f * i, 200, 40));
    EXPECT_EQ(Label(*rows[i]), labels[i]);
    EXPECT_EQ(rows[i]->isOn(), i == 1);
    // Each row's check mark is its own, not the template's.
    ASSERT_NE(rows[i]->graphic(), nullptr);
    EXPECT_TRUE(rows[i]->graphic()->sceneObject()->transform()->IsChildOf(rows[i]->transform()));
    // The tint shows the toggle's state: white for the chosen row and clear for the others.
    EXPECT_EQ(rows[i]->graphic()->tint(), i == 1 ? Color::White() : Color::Clear());
  }
  // The template itself is untouched: still hidden, one row, its check mark as it was.
  EXPECT_FALSE(p.templ->sceneObject()->activeSelf());
  // One toggle means that the rows were not built inside the template.
  EXPECT_EQ(p.templ->sceneObject()->GetComponentsInChildren<Toggle>(true).size(), 1u);
  EXPECT_EQ(p.check->tint(), Color::White());
}

TEST_F(DropdownTest, ClickingARowPicksItAndCloses) {
  struct Case {
    const char* name;
    int start;
    int row;
    Ints events;
  };
  const Case cases[] = {
      {"a later row", 0, 2, {2}},
      {"an earlier row", 2, 0, {0}},
      {"the chosen row again", 1, 1, {}},
  };
  const char* labels[] = {"cat", "dog", "fish"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog", "fish"});
    // Drawn after the dropdown, under the lower rows: the list must be in front of it.
    auto* later = Box("later sibling", Rect(0, 0, 800, 350));
    p.dropdown->SetValueWithoutNotify(c.start);
    Ints* changes = Watch(p.dropdown);
    // Counted after the extra sibling was added, so the count at the end of the case covers the
    // dropdown's own objects alone.
    std::size_t before = CanvasChildren();
    Click({150, 420});
    ASSERT_TRUE(p.dropdown->IsExpanded());
    // The Ref turns empty once the object is destroyed, which a plain pointer could not show.
    Ref<SceneObject> list = p.dropdown->list();
    // Row centres lie at 375, 335 and 295. The last two are below 350, where the later sibling
    // covers the same area.
    Click({150, 375.0f - 40.0f * c.row});
    EXPECT_FALSE(p.dropdown->IsExpanded());
    EXPECT_EQ(p.dropdown->value(), c.row);
    EXPECT_EQ(*changes, c.events);
    EXPECT_EQ(p.caption->text(), labels[c.row]);
    EXPECT_FALSE(list);
    EXPECT_EQ(CanvasChildren(), before);
    // Both objects go before the next case, which puts its own at the same places.
    Object::DestroyImmediate(p.dropdown->sceneObject());
    Object::DestroyImmediate(later->sceneObject());
  }
}

TEST_F(DropdownTest, OpensAboveOnlyWhenTheListWouldRunOffTheBottom) {
  struct Case {
    const char* name;
    float y;  // the dropdown's bottom edge
    int options;
    float listY;
  };
  // Three options make a list 130 high. From y 130 it ends exactly at 0 and stays below; from 60
  // it would reach -70, so it moves up to the box's top edge at 100. Fourteen options make 570:
  // below, the list overflows by 270, while above it would end at 340 + 570 = 910, which is 310
  // past the canvas height of 600, so it stays below.
  const Case cases[] = {
      {"room below", 400, 3, 270},
      {"exactly enough room below", 130, 3, 0},
      {"no room below", 60, 3, 100},                  // mirrored about the dropdown's middle
      {"no room either way: the lesser overflow", 300, 14, -270},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Dropdown::OptionData> options;
    for (int i = 0; i < c.options; ++i) options.push_back("option " + std::to_string(i));
    auto p = Make(Rect(100, c.y, 200, 40), options);
    Click({150, c.y + 20});
    ASSERT_TRUE(p.dropdown->IsExpanded());
    // The template's 50 units already hold one row, so the first option adds nothing.
    float height = 50.0f + 40.0f * (c.options - 1);
    ExpectRect(WorldRect(*static_cast<RectTransform*>(p.dropdown->list()->transform())),
               Rect(100, c.listY, 200, height));
    // The first row is still at the top, and a click on it picks it.
    p.dropdown->SetValueWithoutNotify(1);
    // The first row's centre is 5 units of padding plus half a row below the list's top, as in 270
    // + 130 - 25 = 375. The value was set to 1 just before, so ending at 0 shows that the click
    // was taken.
    Click({150, c.listY + height - 25});
    EXPECT_FALSE(p.dropdown->IsExpanded());
    EXPECT_EQ(p.dropdown->value(), 0);
    Object::DestroyImmediate(p.dropdown->sceneObject());
  }
}

// --- Closing without a pick ------------------------------------------------------

TEST_F(DropdownTest, ClosesWithoutAChange) {
  struct Case {
    const char* name;
    // The lambdas call Frame through a DropdownTest reference, which needs Frame to be public in
    // that class.
    std::function<void(DropdownTest&, Dropdown&)> close;
  };
  // A click on the box hits the same point that opened the list. The blocker covers the whole
  // canvas by then, so the click has to close the list and must not open it again. The cases that
  // close without input run an empty frame, because the checks expect the objects to be gone
  // already.
  const Case cases[] = {
      {"a click outside the list", [](DropdownTest& t, Dropdown&) { t.Click({600, 100}); }},
      {"a click on the dropdown itself", [](DropdownTest& t, Dropdown&) { t.Click({150, 420}); }},
      {"the back key",
       [](DropdownTest& t, Dropdown&) {
         t.Frame({InputEvent::KeyDown(KeyCode::Escape)});
         t.Frame({InputEvent::KeyUp(KeyCode::Escape)});
       }},
      {"no longer interactable",
       [](DropdownTest& t, Dropdown& d) {
         d.SetInteractable(false);
         t.Frame({});
       }},
      {"Hide", [](DropdownTest& t, Dropdown& d) { d.Hide(); t.Frame({}); }},
      {"deactivated", [](DropdownTest& t, Dropdown& d) { d.sceneObject()->SetActive(false); t.Frame({}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog", "fish"});
    // Starting from 1 rather than 0 lets the check at the end notice a value that was reset to the
    // first option.
    p.dropdown->SetValueWithoutNotify(1);
    Ints* changes = Watch(p.dropdown);
    std::size_t before = CanvasChildren();
    Click({150, 420});
    ASSERT_TRUE(p.dropdown->IsExpanded());
    Ref<SceneObject> list = p.dropdown->list(), blocker = p.dropdown->blocker();
    c.close(*this, *p.dropdown);
    EXPECT_FALSE(p.dropdown->IsExpanded());
    EXPECT_FALSE(list);
    EXPECT_FALSE(blocker);
    EXPECT_EQ(CanvasChildren(), before);
    EXPECT_EQ(p.dropdown->value(), 1);
    EXPECT_TRUE(changes->empty());
    Object::DestroyImmediate(p.dropdown->sceneObject());
  }
}

TEST_F(DropdownTest, BackKeyWhileClosedAndClicksAfterClosingChangeNothing) {
  auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog"});
  Ints* changes = Watch(p.dropdown);
  // With no list open the key has nothing to close, and it must not open one either.
  Frame({InputEvent::KeyDown(KeyCode::Escape)});
  Frame({InputEvent::KeyUp(KeyCode::Escape)});
  EXPECT_FALSE(p.dropdown->IsExpanded());
  Click({150, 420});
  Click({600, 100});  // closes
  Click({150, 335});  // where the second row was: nothing there now
  EXPECT_FALSE(p.dropdown->IsExpanded());
  EXPECT_EQ(p.dropdown->value(), 0);
  EXPECT_TRUE(changes->empty());
}

// --- Lifetime ------------------------------------------------------------------

TEST_F(DropdownTest, EveryOpenBuildsAFreshListAndClosingLeavesNothing) {
  auto p = Make(Rect(100, 400, 200, 40), {"a", "b"});
  std::size_t before = CanvasChildren();
  // Keeps a Ref to the list of each round, so that after the loop all of them can be checked for
  // being gone.
  std::vector<Ref<SceneObject>> lists;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Click({150, 420});
    ASSERT_TRUE(p.dropdown->IsExpanded());
    lists.emplace_back(p.dropdown->list());
    // The options grow from 2 to 3 to 4 over the rounds, so a list kept from an earlier round
    // would have too few rows.
    EXPECT_EQ(Rows(*p.dropdown).size(), p.dropdown->options().size());
    EXPECT_EQ(CanvasChildren(), before + 2);
    Click({600, 100});
    EXPECT_EQ(CanvasChildren(), before);
    p.dropdown->AddOptions({"more"});
  }
  for (auto& l : lists) EXPECT_FALSE(l);
  // Changing the options while open closes the stale list.
  p.dropdown->Show();
  Ref<SceneObject> open = p.dropdown->list();
  p.dropdown->AddOptions({"late"});
  // The dropdown counts as closed as soon as the options change, while the list object is checked
  // after one more frame.
  EXPECT_FALSE(p.dropdown->IsExpanded());
  Frame({});
  EXPECT_FALSE(open);
  EXPECT_EQ(CanvasChildren(), before);
}

TEST_F(DropdownTest, DestroyedWhileOpenTakesItsListAndBlockerAlong) {
  struct Case {
    const char* name;
    bool wholeObject;
  };
  const Case cases[] = {{"the dropdown's object", true}, {"the dropdown component", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog"});
    std::size_t before = CanvasChildren();
    Click({150, 420});
    ASSERT_TRUE(p.dropdown->IsExpanded());
    // The Refs are taken while all three objects exist, since the dropdown can't be asked for them
    // once it is destroyed.
    Ref<SceneObject> list = p.dropdown->list(), blocker = p.dropdown->blocker(), owner = p.dropdown->sceneObject();
    if (c.wholeObject) {
      Object::Destroy(p.dropdown->sceneObject());
    } else {
      Object::Destroy(p.dropdown);
    }
    // Object::Destroy gets a frame to take effect before the Refs are read.
    Frame({});
    EXPECT_FALSE(list);
    EXPECT_FALSE(blocker);
    // Destroying the component leaves its object under the canvas, so the count returns to
    // `before`; destroying the object takes one more child away.
    EXPECT_EQ(CanvasChildren(), c.wholeObject ? before - 1 : before);
    Click({600, 100});  // no blocker left to answer
    Click({150, 375});
    // The owner is still there only in the component case; otherwise the Ref is empty and nothing
    // is left to remove.
    if (SceneObject* o = owner.Get()) Object::DestroyImmediate(o);
  }
}

TEST_F(DropdownTest, InstantiatedCopyOpensItsOwnList) {
  auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog"});
  auto* copyObj = SceneObject::Instantiate(*p.dropdown->sceneObject(), canvas->sceneObject());
  static_cast<RectTransform*>(copyObj->transform())->SetAnchoredPosition(Vector2(400, 400));
  auto* copy = copyObj->GetComponent<Dropdown>();
  ASSERT_NE(copy, nullptr);
  // The copied component must refer to the caption and template inside the copy. If it kept the
  // original's, opening or picking in the copy would change the other dropdown.
  EXPECT_TRUE(copy->captionText()->sceneObject()->transform()->IsChildOf(copyObj->transform()));
  EXPECT_TRUE(copy->templateRect()->sceneObject()->transform()->IsChildOf(copyObj->transform()));
  Click({450, 420});
  ASSERT_TRUE(copy->IsExpanded());
  EXPECT_FALSE(p.dropdown->IsExpanded());
  // Two rows make a list 50 + 40 = 90 high, so it reaches from 400 down to 310. The second row's
  // centre is then at 335, where the next click lands.
  ExpectRect(WorldRect(*static_cast<RectTransform*>(copy->list()->transform())), Rect(400, 310, 200, 90));
  Click({450, 335});
  EXPECT_EQ(copy->value(), 1);
  EXPECT_EQ(copy->captionText()->text(), "dog");
  EXPECT_EQ(p.dropdown->value(), 0);
  EXPECT_EQ(p.caption->text(), "cat");
}

// --- Refusing to open -------------------------------------------------------

TEST_F(DropdownTest, DoesNotOpenWithoutOptionsOrWhenItMayNotBeUsed) {
  struct Case {
    const char* name;
    std::function<void(DropdownTest&, Dropdown&)> setup;
    // A missing template is expected to log an error, while the other cases refuse silently.
    bool logsError;
  };
  const Case cases[] = {
      {"no options", [](DropdownTest&, Dropdown& d) { d.ClearOptions(); }, false},
      {"not interactable", [](DropdownTest&, Dropdown& d) { d.SetInteractable(false); }, false},
      {"under a group that is not interactable",
       [](DropdownTest& t, Dropdown& d) {
         auto* g = d.sceneObject()->AddComponent<CanvasGroup>();
         g->SetInteractable(false);
         // A frame runs between the change to the group and the click, and the group sits on the
         // dropdown's own object.
         t.Frame({});
       },
       false},
      {"no template", [](DropdownTest&, Dropdown& d) { d.SetTemplate(nullptr); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case and ahead of the setup, so it counts what this case logs,
    // including during its setup.
    engine::testing::LogCapture logs;
    auto p = Make(Rect(100, 400, 200, 40), {"cat", "dog"});
    c.setup(*this, *p.dropdown);
    std::size_t before = CanvasChildren();
    Click({150, 420});
    // Tries the direct call as well as the click, since both ways of opening have to refuse.
    p.dropdown->Show();
    EXPECT_FALSE(p.dropdown->IsExpanded());
    EXPECT_EQ(p.dropdown->list(), nullptr);
    EXPECT_EQ(CanvasChildren(), before);
    // Compares presence and not an exact count, because the click and the Show call may each log
    // an error.
    EXPECT_EQ(logs.Count(LogType::Error) > 0, c.logsError);
    Object::DestroyImmediate(p.dropdown->sceneObject());
  }
}

}  // namespace
}  // namespace engine::ui
