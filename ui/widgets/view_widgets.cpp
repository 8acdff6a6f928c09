/*
 * Checks a video's position, a camera's view or a canvas's size and adjusts a player or a
 * transform to it. The video and camera-filling components do this on each update, so they follow
 * later changes. The border bars are computed once from Start, and LayOut must be called again if
 * the cameras or the reference resolution change.
 */
#include "ui/widgets/view_widgets.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

// --- VideoSegments -----------------------------------------------------------------

void VideoSegments::Start() {
  if (auto* player = _mediaPlayer.Get()) player->SetLoop(true);
}

// Nothing is sought until the player has control and metadata. With StartFrom 2000, StartLoopFrom
// 5000 and EndAt 9000, a position of 9040 goes back to 5000. StartLoopFrom should not lie before
// StartFrom, or the first test moves the position on to StartFrom.
void VideoSegments::Update() {
  auto* player = _mediaPlayer.Get();
  if (!player || !player->HasControl() || !player->HasMetaData()) return;
  const std::int64_t t = player->CurrentTimeMs();
  if (t < StartFrom) {
    player->Seek(StartFrom);
  } else if (t > EndAt) {
    player->Seek(StartLoopFrom);
  }
}

// --- RecordBorder --------------------------------------------------------------------

namespace {

// A missing bar is skipped, so of the four just the left one is required by LayOut.
void PlaceBar(engine::ui::Image* bar, Vector2 size, Vector2 position) {
  if (!bar) return;
  RectTransform* rt = bar->rectTransform();
  if (!rt) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
  rt->SetAnchoredPosition(position);
}

}  // namespace

bool RecordBorder::LayOut() {
  auto* left = _left.Get();
  auto* full = _fullCamera.Get();
  auto* record = _recordCamera.Get();
  if (!left || !full || !record) {
    engine::Log::Warning("RecordBorder: the left bar and both cameras are needed");
    return false;
  }
  auto* canvas = left->sceneObject()->GetComponentInParent<engine::ui::Canvas>();
  auto* scaler = canvas ? canvas->GetComponent<engine::ui::CanvasScaler>() : nullptr;
  if (!scaler) {
    engine::Log::Warning("RecordBorder: the left bar is not under a canvas with a scaler");
    return false;
  }
  // Written as a negation so that NaN is refused along with zero and negative sizes, before the
  // division below.
  if (!(full->orthographicSize() > 0.0f)) {
    engine::Log::Warning("RecordBorder: the full camera has no view size");
    return false;
  }
  const float w = scaler->referenceResolution().x;
  const float h = scaler->referenceResolution().y;
  // A record view larger than the full view leaves nothing to cover.
  const float r = std::clamp(record->orthographicSize() / full->orthographicSize(), 0.0f, 1.0f);
  // For 1920 x 1080 with sizes 4 and 5, r is 0.8, e is 192 and c is 108. The top bar is then 1536
  // x 108 at y 486, and the left one 192 x 1080 at x -864. The side bars take the full height and
  // the others fit between them, so the corners are not covered twice.
  const float e = w * (1.0f - r) / 2.0f;
  const float c = h * (1.0f - r) / 2.0f;
  PlaceBar(_top.Get(), Vector2(w - 2.0f * e, c), Vector2(0.0f, (h - c) / 2.0f));
  PlaceBar(_bottom.Get(), Vector2(w - 2.0f * e, c), Vector2(0.0f, -(h - c) / 2.0f));
  PlaceBar(left, Vector2(e, h), Vector2(-(w - e) / 2.0f, 0.0f));
  PlaceBar(_right.Get(), Vector2(e, h), Vector2((w - e) / 2.0f, 0.0f));
  return true;
}

// --- FillCamera ----------------------------------------------------------------------

Vector3 FillCamera::ScaleFor(const engine::render::Camera& camera) {
  // The orthographic size is half the view's height: size 5 with aspect 1.5 gives a scale of 15 x
  // 10.
  const float size = camera.orthographicSize();
  return Vector3(2.0f * size * camera.aspect(), 2.0f * size, 1.0f);
}

void FillCamera::Update() {
  if (auto* camera = _camera.Get()) transform()->SetLocalScale(ScaleFor(*camera));
}

}  // namespace Skitmaster
