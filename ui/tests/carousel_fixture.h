#pragma once
// A carousel across a tablet screen, with a data source that records how it
// fills its cells, and scripted fingers on it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster::testing {

using ScrollingMachine::ScrollerController;

// Items as numbered cells; every fill is logged with the item the cell showed before.
class RecordingSource : public ScrollerController::IDataSource {
 public:
  struct Fill {
    engine::SceneObject* cell;
    int index;
    int previous;  // what the cell was last filled with (-1: never)
  };
  explicit RecordingSource(int count) : count(count) {}
  int GetItemCount() override { return count; }
  void SetupCell(engine::SceneObject* cell, int index) override {
    auto it = shown.find(cell);
    fills.push_back({cell, index, it == shown.end() ? -1 : it->second});
    shown[cell] = index;
  }
  bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) override {
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(cell->transform());
    return rt && rt->ContainsWorldPoint(engine::Vector2(point));
  }
  int count;
  std::vector<Fill> fills;
  std::map<engine::SceneObject*, int> shown;
};

class CarouselTest : public ToolkitTest {
 protected:
  static constexpr float kItem = 300.0f, kGap = 20.0f, kStep = kItem + kGap;
  // The carousel's row runs across the whole screen, its centre at (640, 400).
  static constexpr float kCentreX = 640.0f, kCentreY = 400.0f;

  CarouselTest() : ToolkitTest(false) {}

  static std::shared_ptr<engine::SceneObject> CellTemplate() {
    auto t = engine::SceneObject::CreateDetached("Cell");
    t->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(engine::Vector2(kItem, kItem));
    t->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1.0f, 0.8f, 0.3f, 1.0f));
    return t;
  }

  ScrollerController* MakeCarousel(int count, bool paginated = true, bool wrap = false) {
    auto* o = engine::SceneObject::Create("Carousel", canvas->sceneObject());
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f), engine::Vector2(1280.0f, 360.0f));
    // The carousel's own input area: clear, but it takes the touches between cells.
    o->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
    ScrollerController::Settings s;
    s.cellTemplate = CellTemplate();
    s.itemWidth = kItem;
    s.bufferWidth = kGap;
    s.paginated = paginated;
    s.wrap = wrap;
    carousel = o->AddComponent<ScrollerController>(s);
    source = std::make_unique<RecordingSource>(count);
    carousel->SetDataSource(source.get());
    Frame();  // the first frame settles
    return carousel;
  }

  int CellCount() const { return static_cast<int>(carousel->Items().size()); }
  std::string StateName() const { return std::string(carousel->GetScrollingMachine()->State()->Name()); }
  bool RunUntilRest(int maxFrames = 600) {
    return engine::testing::RunUntil([&] { return StateName() == "rest"; }, maxFrames);
  }

  // A finger drags by `dx`, `dy` pixels in `frames` equal steps and lifts.
  void Swipe(engine::Vector2 from, float dx, float dy, int frames, int finger = 1) {
    Frame({engine::InputEvent::TouchDown(finger, from)});
    engine::Vector2 p = from;
    for (int i = 0; i < frames; ++i) {
      p += engine::Vector2(dx, dy) / static_cast<float>(frames);
      Frame({engine::InputEvent::TouchMove(finger, p)});
    }
    Frame({engine::InputEvent::TouchUp(finger, p)});
  }

  ScrollerController* carousel = nullptr;
  std::unique_ptr<RecordingSource> source;
};

}  // namespace Skitmaster::testing
