#pragma once
// The screen-space overlay canvas: its root rectangle covers the screen and
// one UI unit is one screen pixel (times the scaler's factor). Canvases are
// laid out and drawn after the cameras, in sorting order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

class Graphic;
class RectTransform;

class Canvas : public Component {
 public:
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  // UI units to screen pixels (set by a CanvasScaler).
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f);
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  RectTransform* rectTransform() const;

  // Fits every root canvas to the screen and runs the layout groups.
  static void ForceUpdateCanvases();
  // The same, when something that layout depends on changed since the last
  // time (or the screen's size did); returns whether it ran. Repeats while a
  // pass still moves something (a group sized by texts that the pass itself
  // re-wrapped), a few times at most.
  static bool UpdateCanvases();
  // Layout passes run so far (to see that an unchanged frame runs none).
  static std::uint64_t layoutPassCount();
  // Enabled canvases, root canvases first by sorting order.
  static std::vector<Canvas*> allCanvases();

  // The graphics this canvas draws, back to front, with their CanvasGroup
  // alpha (graphics under a nested canvas belong to that one).
  struct DrawItem {
    Graphic* graphic;
    float alpha;
    bool blocksRaycasts;
    Rect clip;  // screen-space clip rectangle (a Mask's); infinite when none
    bool clipped;
  };
  void CollectGraphics(std::vector<DrawItem>& out) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FitToScreen();
  // One layout pass over every root canvas.
  static void RunLayout();
  int sortingOrder_ = 0;
  float scaleFactor_ = 1.0f;
};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode m);
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f);
  const Vector2& referenceResolution() const { return reference_; }
  void SetReferenceResolution(const Vector2& r);
  // 0: match the width, 1: the height, between: a blend in log space.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m);

  // The factor for a screen of this size.
  float ComputeScale(float screenWidth, float screenHeight) const;
  void Apply();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1.0f;
  Vector2 reference_{800.0f, 600.0f};
  float match_ = 0.0f;
};

// Fades and gates a subtree: alpha multiplies down the hierarchy, and a
// group that is not interactable, or does not block raycasts, turns that off
// for everything under it (unless a group below ignores its parents).
class CanvasGroup : public Component {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v);

  struct State {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  // The combined state of the groups on `object` and above it.
  static State Resolve(const SceneObject* object);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

// Clips the graphics under it to its rectangle (axis-aligned on screen), for
// drawing and for raycasts. With showMaskGraphic off, the graphic on the
// mask's own object is not drawn.
class Mask : public Component {
 public:
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool v);
  // The screen rectangle it clips to.
  Rect screenRect() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool showMaskGraphic_ = true;
};

}  // namespace engine::ui
