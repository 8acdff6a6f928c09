// The carousel's frame: a list of 1,000 cards flicked again and again, each
// frame's gesture step, offset change, layout pass and cell reuse (and the
// data source filling cells that start showing another card). Nothing is
// drawn: no renderer is installed. The target is 0.2 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/carousel/scroller_controller.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using ScrollingMachine::ScrollerController;

constexpr int kItems = 1000;

// Cards with a coloured body and a number, as a list screen fills them.
class Deck : public ScrollerController::IDataSource {
 public:
  int GetItemCount() override { return kItems; }
  void SetupCell(SceneObject* cell, int index) override {
    cell->GetComponent<engine::ui::Image>()->SetColor(engine::Color(0.2f + 0.1f * static_cast<float>(index % 8), 0.6f, 0.9f, 1.0f));
    cell->transform()->GetChild(0)->sceneObject()->GetComponent<engine::ui::Text>()->SetText(std::to_string(index + 1));
    ++fills;
  }
  bool CellContainsPoint(SceneObject* cell, const engine::Vector3& p) override {
    return static_cast<engine::ui::RectTransform*>(cell->transform())->ContainsWorldPoint(Vector2(p));
  }
  long fills = 0;
};

struct Row {
  Row() {
    engine::Screen::SetSize(1280, 800);
    auto* root = SceneObject::Create("Canvas");
    root->AddComponent<engine::ui::RectTransform>();
    root->AddComponent<engine::ui::Canvas>();
    engine::ui::Canvas::ForceUpdateCanvases();
    auto cell = SceneObject::CreateDetached("Card");
    cell->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(300.0f, 380.0f));
    cell->AddComponent<engine::ui::Image>();
    auto* label = SceneObject::Create("Number", cell.get());
    label->AddComponent<engine::ui::RectTransform>()->StretchToParent();
    label->AddComponent<engine::ui::Text>();
    auto* o = SceneObject::Create("Carousel", root);
    o->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(1280.0f, 400.0f));
    ScrollerController::Settings s;
    s.cellTemplate = cell;
    s.itemWidth = 300.0f;
    s.bufferWidth = 20.0f;
    s.selectedItemScale = 1.15f;
    s.selectedItemScaleCurve = [](float x) { return x < 0.0f ? 0.0f : x; };
    carousel = o->AddComponent<ScrollerController>(s);
    carousel->SetDataSource(&deck);
  }
  std::string State() const { return std::string(carousel->GetScrollingMachine()->State()->Name()); }

  Deck deck;
  ScrollerController* carousel = nullptr;
};

// One frame of a carousel that a finger keeps flicking: drag frames, glide
// frames and settling frames, in the proportion a flick brings. With
// argument 1 the canvases' layout pass that the moved cells call for runs too.
void BM_CarouselFlickFrame(benchmark::State& state) {
  const bool canvasLayout = state.range(0) != 0;
  engine::Engine engine;
  Row row;
  engine.Tick();
  engine::ui::PointerEventData finger;
  finger.pointerId = 7;
  int step = 0;  // 0: down, 1-4: drag, 5: up, then until it rests
  float direction = -1.0f;
  long frames = 0;
  for (auto _ : state) {
    if (step == 0) {
      if (row.carousel->ActiveItem() > kItems - 60) direction = 1.0f;
      if (row.carousel->ActiveItem() < 60) direction = -1.0f;
      finger.position = Vector2(640.0f - 300.0f * direction, 400.0f);
      row.carousel->OnPointerDown(finger);
      step = 1;
    } else if (step <= 4) {
      finger.position.x += 150.0f * direction;  // 9,000 units a second
      row.carousel->OnDrag(finger);
      ++step;
    } else if (step == 5) {
      row.carousel->OnPointerUp(finger);
      ++step;
    } else if (row.State() == "rest") {
      step = 0;
    }
    engine.Tick();
    if (canvasLayout) engine::ui::Canvas::UpdateCanvases();
    ++frames;
  }
  state.counters["cells"] = static_cast<double>(row.carousel->Items().size());
  state.counters["fills/frame"] = static_cast<double>(row.deck.fills) / static_cast<double>(frames);
}
BENCHMARK(BM_CarouselFlickFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The offset change alone: the layout pass and the reuse of cells as the row
// moves 150 units a step.
void BM_CarouselOffsetChange(benchmark::State& state) {
  engine::Engine engine;
  Row row;
  engine.Tick();
  float offset = 0.0f, speed = -150.0f;
  for (auto _ : state) {
    offset += speed;
    if (offset < row.carousel->MinOffset() || offset > 0.0f) speed = -speed;
    row.carousel->SetOffset(offset);
  }
}
BENCHMARK(BM_CarouselOffsetChange)->Unit(benchmark::kMicrosecond);

}  // namespace
