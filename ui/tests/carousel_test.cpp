#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/render/graphics.h"
#include "engine/render/testing/render_fixture.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/carousel/selector.h"
#include "ui/tests/carousel_fixture.h"

namespace Skitmaster {
namespace {

using engine::InputEvent;
using engine::SceneObject;
using engine::Vector2;
using ScrollingMachine::Collection;
using ScrollingMachine::ScrollerController;
using ScrollingMachine::Selector;
using testing::CarouselTest;
using testing::RecordingSource;

using Items = std::vector<Selector::Item>;

void Centred(engine::SceneObject* o) {
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  rt->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(1280.0f, 360.0f));
}

TEST(Selector, VisibleItemsCentredFirstThenRightThenLeft) {
  struct Case {
    int count;
    float offset;
    bool wrap;
    Items expected;
  };
  const Case cases[] = {
      {5, 0.0f, false, {{0, 0.0f}, {1, 1034.0f}}},
      // Half a step: 0.5 rounds to 0; item 2's left edge (1034) lies beyond 960.
      {5, -517.0f, false, {{0, -517.0f}, {1, 517.0f}}},
      // A ring of two shows item 1 on both sides of item 0.
      {2, 0.0f, true, {{0, 0.0f}, {1, 1034.0f}, {1, -1034.0f}}},
      // Past the first item: the nearest existing item comes first.
      {5, 1034.0f, false, {{0, 1034.0f}}},
      {0, 0.0f, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Selector::CalcItems(1920.0f, 1024.0f, c.count, 10.0f, c.offset, c.wrap).ToVector(), c.expected)
        << c.count << " items at " << c.offset;
  }
  // An edge that only touches the container's edge is not visible.
  EXPECT_EQ(Selector::CalcItems(1000.0f, 100.0f, 20, 0.0f, -450.0f, false).ToVector().size(), 10u);
  EXPECT_EQ((Selector::Item{1, 517.0f}).ToString(), "index:1 offset:517");
  EXPECT_EQ((Selector::Item{2, -1034.5f}).ToString(), "index:2 offset:-1034.5");
  EXPECT_EQ(Selector::CalcWrappedIndex(-1, 5), 4);
  EXPECT_EQ(Selector::CalcWrappedIndex(-10, 5), 0);
  EXPECT_EQ(Selector::CalcWrappedIndex(7, 5), 2);
}

TEST(Selector, ItemAtAnOffsetRoundsHalfToEvenAndWrapsRound) {
  const float step = 1034.0f;
  ScrollerController::NoWrapMode list;
  ScrollerController::WrapMode ring;
  const std::pair<float, int> listCases[] = {
      {-2585.0f, 2}, {-3619.0f, 4}, {-517.0f, 0}, {-1551.0f, 2}, {517.0f, 0}, {-99999.0f, 9}};
  for (auto [offset, item] : listCases) EXPECT_EQ(list.GetItemAtOffset(offset, 10, 1024.0f, 10.0f), item) << offset;
  EXPECT_EQ(ring.GetItemAtOffset(-7.0f * step, 5, 1024.0f, 10.0f), 2);
  EXPECT_EQ(ring.GetItemAtOffset(1.0f * step, 5, 1024.0f, 10.0f), 4);
  EXPECT_EQ(ring.GetItemAtOffset(2.5f * step, 5, 1024.0f, 10.0f), 3);  // -2.5 rounds to -2
  EXPECT_EQ(list.GetItemAtOffset(0.0f, 0, 1024.0f, 10.0f), -1);
  EXPECT_EQ(ring.GetItemAtOffset(0.0f, 0, 1024.0f, 10.0f), -1);
}

TEST(Selector, RubberBandDividesEveryHundredUnitsPastTheEndByThree) {
  ScrollerController::NoWrapMode list;
  // 70 past the first item, the finger asks for 30 more: 10 of them happen.
  EXPECT_FLOAT_EQ(list.SetOffset(70.0f, 100.0f, -1000.0f, 0.0f), 80.0f);
  EXPECT_NEAR(list.SetOffset(170.0f, 200.0f, -1000.0f, 0.0f), 170.0f + 30.0f / 9.0f, 1e-3f);
  EXPECT_FLOAT_EQ(list.SetOffset(-1070.0f, -1100.0f, -1000.0f, 0.0f), -1080.0f);
  EXPECT_FLOAT_EQ(list.SetOffset(-10.0f, -20.0f, -1000.0f, 0.0f), -20.0f);
  ScrollerController::WrapMode ring;
  EXPECT_FLOAT_EQ(ring.SetOffset(70.0f, 5000.0f, -1000.0f, 0.0f), 5000.0f);
}

TEST(Collection, GridRowsFromTheTopLeft) {
  // Two columns of 100 x 100 with no buffer in a 200 x 200 container.
  auto items = Collection::CalcItems(Vector2(200.0f), Vector2(100.0f), 5, Vector2(0.0f), 0.0f);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], (Collection::Item{0, Vector2(-50.0f, 50.0f)}));
  EXPECT_EQ(items[3], (Collection::Item{3, Vector2(50.0f, -50.0f)}));
  EXPECT_EQ(items[1].ToString(), "index:1 offset:(50, 50)");
  // Scrolled down one row: the first row is gone, the third comes in.
  items = Collection::CalcItems(Vector2(200.0f), Vector2(100.0f), 5, Vector2(0.0f), 100.0f);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.front().Index, 2);
  EXPECT_EQ(items.back(), (Collection::Item{4, Vector2(-50.0f, -50.0f)}));
}

TEST_F(CarouselTest, AFlickGlidesSlowsDownAndSnapsToAnItem) {
  MakeCarousel(40);
  std::vector<int> highlighted;
  carousel->ItemHighlighted.Add([&](int i) { highlighted.push_back(i); });
  ASSERT_EQ(StateName(), "rest");
  EXPECT_EQ(carousel->ActiveItem(), 0);

  // A quick swipe to the left: 240 px in four frames, 3600 px/s.
  Swipe({1000.0f, kCentreY}, -240.0f, 0.0f, 4);
  EXPECT_EQ(StateName(), "gliding");
  // The frame of the release already glides at the finger's speed.
  const float released = carousel->Offset();
  EXPECT_NEAR(released, -300.0f, 1e-3f);
  // It glides on, each frame a little less far.
  std::vector<float> offsets{released};
  while (StateName() == "gliding") {
    Frame();
    offsets.push_back(carousel->Offset());
  }
  ASSERT_GE(offsets.size(), 8u);
  for (std::size_t i = 2; i < offsets.size(); ++i) {
    const float step = offsets[i - 1] - offsets[i];
    const float before = offsets[i - 2] - offsets[i - 1];
    EXPECT_GT(step, 0.0f) << i;
    EXPECT_LE(step, before + 1e-3f) << i;
  }
  // About v² / 2a = 324 units from where the finger let go: 354 in steps of
  // 1/60 s, each at the speed it starts with.
  EXPECT_NEAR(offsets.back() + 240.0f, -354.4f, 1.0f);
  ASSERT_TRUE(RunUntilRest());
  // It settles exactly on the item nearest the centre, which became active
  // as soon as the settling began.
  const int item = static_cast<int>(std::lround(-offsets.back() / kStep));
  EXPECT_FLOAT_EQ(carousel->Offset(), -static_cast<float>(item) * kStep);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(carousel->ActiveItem(), item);
  EXPECT_EQ(carousel->HoverItem(), item);
  EXPECT_EQ(highlighted.back(), item);
}

TEST_F(CarouselTest, AHardFlickIsLimitedToTenThousandUnitsASecond) {
  MakeCarousel(100);
  // 500 px a frame is 30,000 px/s: the glide runs at 10,000 for 0.5 s.
  Swipe({1200.0f, kCentreY}, -1000.0f, 0.0f, 2);
  const float released = carousel->Offset();
  while (StateName() == "gliding") Frame();
  EXPECT_NEAR(carousel->Offset() - released, -2500.0f, 200.0f);
  ASSERT_TRUE(RunUntilRest());
  EXPECT_FLOAT_EQ(std::fmod(-carousel->Offset(), kStep), 0.0f);
}

TEST_F(CarouselTest, AFreeCarouselSpringsBackPastEitherEnd) {
  MakeCarousel(10, /*paginated=*/false);
  // Pulled 300 px past the first item, the row gives way less and less.
  Frame({InputEvent::TouchDown(1, {400.0f, kCentreY})});
  for (int i = 1; i <= 6; ++i) Frame({InputEvent::TouchMove(1, {400.0f + 50.0f * static_cast<float>(i), kCentreY})});
  const float pulled = carousel->Offset();
  EXPECT_GT(pulled, 30.0f);
  EXPECT_LT(pulled, 200.0f);
  // Held still, then let go: it springs back to the first item and rests there.
  Frame({InputEvent::TouchUp(1, {700.0f, kCentreY})});
  ASSERT_TRUE(RunUntilRest());
  EXPECT_FLOAT_EQ(carousel->Offset(), 0.0f);

  // Between the ends a free carousel stops where the glide ends.
  Swipe({900.0f, kCentreY}, -130.0f, 0.0f, 13);
  ASSERT_TRUE(RunUntilRest());
  const float between = carousel->Offset();
  EXPECT_LT(between, -130.0f);
  EXPECT_GT(std::fmod(-between, kStep), 1.0f);  // not snapped to an item

  // Past the last item it springs back to the last item.
  carousel->CutToItem(9.0f);
  Frame();
  EXPECT_FLOAT_EQ(carousel->Offset(), carousel->MinOffset());
  Swipe({900.0f, kCentreY}, -400.0f, 0.0f, 8);
  EXPECT_LT(carousel->Offset(), carousel->MinOffset());
  ASSERT_TRUE(RunUntilRest());
  EXPECT_FLOAT_EQ(carousel->Offset(), carousel->MinOffset());
  EXPECT_EQ(carousel->ActiveItem(), 9);
}

TEST_F(CarouselTest, ATapReportsItsItemWithinHalfASecondAndTwentyPixels) {
  MakeCarousel(10);
  std::vector<std::pair<engine::SceneObject*, int>> clicks;
  carousel->ItemClicked.Add([&](engine::SceneObject* cell, int i) { clicks.emplace_back(cell, i); });
  struct Case {
    int heldFrames;  // 1/60 s each
    float moved;
    bool clicks;
  };
  const Case cases[] = {{1, 0.0f, true}, {29, 19.0f, true}, {31, 0.0f, false}, {1, 20.0f, false}};
  for (const Case& c : cases) {
    clicks.clear();
    // Item 1 is centred a step right of the middle.
    const Vector2 at(kCentreX + kStep, kCentreY);
    Frame({InputEvent::TouchDown(1, at)});
    for (int i = 1; i < c.heldFrames; ++i) Frame();
    Frame({InputEvent::TouchUp(1, at + Vector2(0.0f, -c.moved))});
    if (c.clicks) {
      ASSERT_EQ(clicks.size(), 1u) << c.heldFrames << " frames, " << c.moved << " px";
      EXPECT_EQ(clicks[0].second, 1);
      EXPECT_EQ(clicks[0].first, carousel->FindCell(1));
    } else {
      EXPECT_TRUE(clicks.empty()) << c.heldFrames << " frames, " << c.moved << " px";
    }
    ASSERT_TRUE(RunUntilRest());
  }
  // A tap between cells shows no item.
  clicks.clear();
  Frame({InputEvent::TouchDown(1, {kCentreX + kItem / 2.0f + kGap / 2.0f, kCentreY})});
  Frame({InputEvent::TouchUp(1, {kCentreX + kItem / 2.0f + kGap / 2.0f, kCentreY})});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(CarouselTest, ADragUpwardsOutOfACellReportsADragOut) {
  MakeCarousel(10);
  std::vector<std::string> events;
  carousel->PointerUp.Add([&] { events.push_back("up"); });
  carousel->ItemDragged.Add([&](engine::ui::PointerEventData&, int i) { events.push_back("dragged " + std::to_string(i)); });

  // Straight up from item 1: the carousel lets go first, then hands the item out.
  const Vector2 at(kCentreX + kStep, kCentreY);
  Frame({InputEvent::TouchDown(1, at)});
  Frame({InputEvent::TouchMove(1, at + Vector2(3.0f, 30.0f))});
  EXPECT_EQ(events, (std::vector<std::string>{"up", "dragged 1"}));
  // The rest of that press no longer scrolls.
  const float offset = carousel->Offset();
  Frame({InputEvent::TouchMove(1, at + Vector2(-200.0f, 60.0f))});
  EXPECT_FLOAT_EQ(carousel->Offset(), offset);
  Frame({InputEvent::TouchUp(1, at + Vector2(-200.0f, 60.0f))});
  ASSERT_TRUE(RunUntilRest());

  // Judged once, on the first move of 2 px: exactly 45 degrees, or sideways
  // then up, never drags out; a move of 1 px is not judged yet.
  const std::vector<std::vector<Vector2>> presses = {
      {{2.0f, 2.0f}, {2.0f, 80.0f}}, {{-5.0f, 0.0f}, {-5.0f, 90.0f}}, {{0.0f, -4.0f}, {0.0f, 60.0f}}};
  for (const auto& moves : presses) {
    events.clear();
    Frame({InputEvent::TouchDown(1, at)});
    for (Vector2 m : moves) Frame({InputEvent::TouchMove(1, at + m)});
    Frame({InputEvent::TouchUp(1, at + moves.back())});
    EXPECT_EQ(events, std::vector<std::string>{"up"}) << moves[0].x << "," << moves[0].y;
    ASSERT_TRUE(RunUntilRest());
  }
  events.clear();
  Frame({InputEvent::TouchDown(1, at)});
  Frame({InputEvent::TouchMove(1, at + Vector2(0.0f, 1.0f))});
  Frame({InputEvent::TouchMove(1, at + Vector2(0.0f, 12.0f))});
  EXPECT_EQ(events, (std::vector<std::string>{"up", "dragged 1"}));
  Frame({InputEvent::TouchUp(1, at + Vector2(0.0f, 12.0f))});
}

TEST_F(CarouselTest, AThousandItemsLiveInAHandfulOfCellsFilledOnlyOnChange) {
  MakeCarousel(1000);
  auto checkPool = [&] {
    // Every showing cell shows what it was last filled with.
    for (const auto& record : carousel->Items()) {
      if (record.index == -1) continue;
      EXPECT_EQ(source->shown.at(record.cell.Get()), record.index);
    }
  };
  for (int flick = 0; flick < 6; ++flick) {
    Swipe({1100.0f, kCentreY}, -600.0f, 0.0f, 4);
    while (StateName() != "rest") {
      Frame();
      checkPool();
    }
  }
  EXPECT_GT(carousel->ActiveItem(), 40);
  const int cells = CellCount();
  EXPECT_LE(cells, 6);
  // No cell was ever filled again with the item it already showed.
  for (const auto& fill : source->fills) EXPECT_NE(fill.index, fill.previous);

  // Moving by one item brings in one item: one fill.
  const std::size_t before = source->fills.size();
  const int item = carousel->ActiveItem();
  carousel->GlideToItem(static_cast<float>(item + 1), 0.25f);
  ASSERT_TRUE(RunUntilRest());
  EXPECT_EQ(carousel->ActiveItem(), item + 1);
  EXPECT_EQ(source->fills.size(), before + 1);

  // A reset fills every visible cell once more, and keeps the offset.
  const float offset = carousel->Offset();
  int showing = 0;
  for (const auto& r : carousel->Items()) showing += r.index != -1;
  source->fills.clear();
  carousel->ResetScrollingMachine();
  EXPECT_EQ(static_cast<int>(source->fills.size()), showing);
  EXPECT_FLOAT_EQ(carousel->Offset(), offset);
  EXPECT_EQ(CellCount(), cells);
}

TEST_F(CarouselTest, AFrameWithoutTimeKeepsTheDragSpeed) {
  MakeCarousel(40);
  Frame({InputEvent::TouchDown(1, {1000.0f, kCentreY})});
  Frame({InputEvent::TouchMove(1, {950.0f, kCentreY})});
  // The clock stands still for a frame while the finger moves on.
  engine::Time::SetTimeScale(0.0f);
  Frame({InputEvent::TouchMove(1, {900.0f, kCentreY})});
  engine::Time::SetTimeScale(1.0f);
  Frame({InputEvent::TouchUp(1, {900.0f, kCentreY})});
  EXPECT_EQ(StateName(), "gliding");
  for (int i = 0; i < 120 && StateName() != "rest"; ++i) {
    Frame();
    ASSERT_TRUE(std::isfinite(carousel->Offset()));
  }
  EXPECT_EQ(StateName(), "rest");
  EXPECT_LT(carousel->Offset(), -100.0f);  // it glided on at the speed of the drag
  EXPECT_FLOAT_EQ(std::fmod(-carousel->Offset(), kStep), 0.0f);
}

TEST_F(CarouselTest, ASecondFingerDoesNotJerkTheRow) {
  MakeCarousel(40);
  Frame({InputEvent::TouchDown(1, {1000.0f, kCentreY})});
  Frame({InputEvent::TouchMove(1, {980.0f, kCentreY})});
  // Another finger lands far away and moves: the row keeps following the first.
  Frame({InputEvent::TouchDown(2, {200.0f, kCentreY})});
  Frame({InputEvent::TouchMove(2, {260.0f, kCentreY}), InputEvent::TouchMove(1, {960.0f, kCentreY})});
  EXPECT_NEAR(carousel->Offset(), -40.0f, 1e-3f);
  Frame({InputEvent::TouchUp(2, {260.0f, kCentreY})});
  EXPECT_EQ(StateName(), "dragging");
  Frame({InputEvent::TouchMove(1, {940.0f, kCentreY})});
  EXPECT_NEAR(carousel->Offset(), -60.0f, 1e-3f);
  Frame({InputEvent::TouchUp(1, {940.0f, kCentreY})});
  ASSERT_TRUE(RunUntilRest());
}

TEST_F(CarouselTest, MovesWaitForTheNextFrameAndARingGlidesTheShortWay) {
  MakeCarousel(10, true, /*wrap=*/true);
  carousel->CutToItem(3.0f);
  EXPECT_FLOAT_EQ(carousel->Offset(), 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(carousel->Offset(), -3.0f * kStep);
  EXPECT_EQ(carousel->ActiveItem(), 3);
  EXPECT_EQ(StateName(), "rest");

  carousel->CutToItem(0.0f);
  Frame();
  // From item 0 of a ring of ten, item 9 is one step back round the ring.
  carousel->GlideToItem(9.0f, 0.25f);
  Frame();
  EXPECT_NEAR(carousel->Offset(), -10.0f * kStep, 0.2f * kStep);
  EXPECT_EQ(carousel->ActiveItem(), 9);
  ASSERT_TRUE(RunUntilRest());
  EXPECT_FLOAT_EQ(carousel->Offset(), -9.0f * kStep);
}

TEST_F(CarouselTest, AGlideAskedForByAListenerWinsOverTheStepThatRaisedIt) {
  MakeCarousel(20);
  // A screen that glides to each item the finger brings to the middle.
  bool glided = false;
  carousel->ItemHover.Add([&](int i) {
    if (i == 1 && !glided) {
      glided = true;
      carousel->GlideToItem(5.0f, 0.25f);
    }
  });
  Frame({InputEvent::TouchDown(1, {1000.0f, kCentreY})});
  Frame({InputEvent::TouchMove(1, {800.0f, kCentreY})});
  EXPECT_TRUE(glided);
  EXPECT_EQ(StateName(), "ScrollerController.Reset");
  Frame({InputEvent::TouchUp(1, {800.0f, kCentreY})});
  ASSERT_TRUE(RunUntilRest());
  EXPECT_EQ(carousel->ActiveItem(), 5);
}

TEST_F(CarouselTest, AResetAfterDeletingTheLastItemSettlesOnTheNewLast) {
  MakeCarousel(6);
  carousel->CutToItem(5.0f);
  Frame();
  ASSERT_EQ(carousel->ActiveItem(), 5);
  int lost = 0;
  carousel->SelectionLost.Add([&] { ++lost; });
  engine::testing::LogCapture log;
  source->count = 5;
  carousel->ResetScrollingMachine();
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(carousel->ActiveItem(), -1);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Resetting scrolling machine with an active item."));
  ASSERT_TRUE(RunUntilRest());
  EXPECT_FLOAT_EQ(carousel->Offset(), -4.0f * kStep);
  EXPECT_EQ(carousel->ActiveItem(), 4);

  // An empty carousel shows nothing and reports no item.
  source->count = 0;
  carousel->ResetScrollingMachine();
  ASSERT_TRUE(RunUntilRest());
  for (const auto& r : carousel->Items()) EXPECT_FALSE(r.cell->activeSelf());
  EXPECT_EQ(carousel->ActiveItem(), -1);
  EXPECT_EQ(carousel->GetItemAtOffset(carousel->Offset()), -1);
}

TEST_F(CarouselTest, BeforeItsDataSourceACarouselOnlyReportsPresses) {
  auto* o = engine::SceneObject::Create("Carousel", canvas->sceneObject());
  Centred(o);
  o->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
  auto* c = o->AddComponent<ScrollerController>();
  int downs = 0, ups = 0;
  c->PointerDown.Add([&] { ++downs; });
  c->PointerUp.Add([&] { ++ups; });
  engine::testing::LogCapture log;
  c->CutToItem(2.0f);
  c->GlideToItem(2.0f, 1.0f);
  c->GlideFromItemToItem(0.0f, 2.0f, 1.0f);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Attempting to 'CutToItem' before the scrolling machine was initialized"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Attempting to 'GlodeToItem' before the scrolling machine was initialized"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Attempting to 'GlideToItem' before the scrolling machine was initialized"));
  Frame({InputEvent::TouchDown(1, {640.0f, kCentreY})});
  Frame({InputEvent::TouchUp(1, {640.0f, kCentreY})});
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 0);  // a release reaches nothing without a machine
  EXPECT_TRUE(c->Items().empty());
  EXPECT_EQ(c->FindCell(0), nullptr);
  EXPECT_FLOAT_EQ(c->Offset(), 0.0f);
}

TEST_F(CarouselTest, TheCentredCellGrowsByTheScaleCurve) {
  auto* o = engine::SceneObject::Create("Carousel", canvas->sceneObject());
  Centred(o);
  ScrollerController::Settings s;
  s.cellTemplate = CellTemplate();
  s.itemWidth = kItem;
  s.bufferWidth = kGap;
  s.selectedItemScale = 1.2f;
  s.selectedItemScaleCurve = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
  auto* c = o->AddComponent<ScrollerController>(s);
  RecordingSource src(10);
  c->SetDataSource(&src);
  Frame();
  EXPECT_FLOAT_EQ(c->FindCell(0)->transform()->localScale().x, 1.2f);
  EXPECT_FLOAT_EQ(c->FindCell(1)->transform()->localScale().x, 1.0f);
  c->SetOffset(-kStep / 2.0f);
  EXPECT_FLOAT_EQ(c->FindCell(0)->transform()->localScale().x, 1.1f);
  EXPECT_FLOAT_EQ(c->CurrentScrollPercentage(), 0.5f / 9.0f);
  c->SetDataSource(nullptr);
}

TEST_F(CarouselTest, ATappedCellSquashesAndSpringsBack) {
  MakeCarousel(5);
  engine::Transform* cell = carousel->FindCell(0)->transform();
  bool done = false;
  ScrollingMachine::ScrollerControllerUtil::DOScrollerControllerPunch(cell).OnComplete([&] { done = true; });
  float smallest = 1.0f;
  for (int i = 0; i < 24 && !done; ++i) {
    Frame();
    smallest = std::min(smallest, cell->localScale().x);
  }
  EXPECT_TRUE(done);  // within 0.3 s and a frame
  EXPECT_NEAR(smallest, 0.95f, 0.01f);
  EXPECT_FLOAT_EQ(cell->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(cell->localScale().z, 1.0f);
  // Without an audio source on the carousel there is nothing to play.
  engine::testing::LogCapture log;
  ScrollingMachine::ScrollerControllerUtil::PlaySound(carousel);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "unable to find audio source"));
}

// The headless GL surface's small screen with a drawn carousel of red cells.
class DrawnCarouselTest : public testing::ToolkitTest {
 protected:
  DrawnCarouselTest() : ToolkitTest(false, 96, 64) {}
  void SetUp() override {
    if (!engine::render::testing::EnsureGl()) GTEST_SKIP() << "no headless GL here";
    engine::render::RenderSystem::Install(engine());
  }
  // The first red column of the middle row, or -1.
  static int FirstRed() {
    const engine::render::Image img = engine::render::RenderSystem::ReadScreen();
    const int y = img.height / 2;
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * img.channels];
      if (p[0] > 200 && p[1] < 50 && p[2] < 50) return x;
    }
    return -1;
  }
};

TEST_F(DrawnCarouselTest, AGlidingRowIsDrawnWhereItsCellsAreEveryFrame) {
  auto* o = SceneObject::Create("Carousel", canvas->sceneObject());
  o->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(96.0f, 64.0f));
  o->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
  auto cell = SceneObject::CreateDetached("Cell");
  cell->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(10.0f, 20.0f));
  cell->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1, 0, 0, 1));
  ScrollerController::Settings s;
  s.cellTemplate = cell;
  s.itemWidth = 10.0f;
  s.bufferWidth = 14.0f;
  auto* c = o->AddComponent<ScrollerController>(s);
  RecordingSource src(30);
  c->SetDataSource(&src);
  Frame();
  Frame();
  // Item 0 in the middle; nothing lies left of it.
  EXPECT_EQ(FirstRed(), 43);
  Frame({InputEvent::TouchDown(1, {85.0f, 32.0f})});
  for (int i = 1; i <= 3; ++i) Frame({InputEvent::TouchMove(1, {85.0f - 25.0f * static_cast<float>(i), 32.0f})});
  Frame({InputEvent::TouchUp(1, {10.0f, 32.0f})});
  int frames = 0;
  while (c->GetScrollingMachine()->State()->Name() != "rest" && frames < 200) {
    Frame();
    ++frames;
    // What the screen shows is where the cells are now: the leftmost showing
    // cell's left edge.
    float left = 1e9f;
    for (const auto& r : c->Items()) {
      if (r.index != -1) left = std::min(left, 48.0f + r.cell->transform()->localPosition().x - 5.0f);
    }
    ASSERT_EQ(FirstRed(), static_cast<int>(std::ceil(std::max(0.0f, left) - 0.5f))) << "frame " << frames;
  }
  EXPECT_GE(frames, 4);
  EXPECT_LT(c->Offset(), -100.0f);
  Frame();
  EXPECT_FALSE(engine::render::RenderSystem::frameDrawn()) << "the row rests";
  c->SetDataSource(nullptr);
}

}  // namespace
}  // namespace Skitmaster
