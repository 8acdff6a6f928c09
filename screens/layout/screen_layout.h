#pragma once
// Small builders shared by the screens' scenes: the screen's canvas and
// event system, a soft backdrop, styled labels, confetti, styled buttons.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster::ScreenLayout {

// The gap between neighbouring buttons of a row, in pixels.
inline constexpr float BUTTON_ROW_SPACING = 22.0f;

struct ScreenRoot {
  engine::SceneObject* root = nullptr;           // the canvas
  engine::ui::EventSystem* eventSystem = nullptr;
};

// The root object of a screen's scene, a full-screen canvas, with the
// screen's own event system under it.
ScreenRoot MakeScreenRoot(engine::Scene& scene, const std::string& name);
// A full-screen backdrop whose colour runs from `top` to `bottom`.
void Backdrop(engine::SceneObject* parent, const engine::Color& top, const engine::Color& bottom);
// A styled text centred at `center` (from the screen's middle, y up).
engine::ui::Text* Label(engine::SceneObject* parent, const std::string& text, UIStyles::EFontStyles style,
                        UIStyles::EColorStyles color, const engine::Vector2& center, const engine::Vector2& size);
// Confetti and stars (ui/graphics/decorations.h).
using Decorations::Confetti;
using Decorations::StarRow;
// Sets the children of `host` side by side, centred, BUTTON_ROW_SPACING
// apart, each as wide as it makes itself.
engine::ui::HorizontalLayoutGroup* ButtonRow(engine::SceneObject* host);
// A styled button centred at `center` (from the screen's middle, y up).
ButtonPrefabber* Button(engine::SceneObject* parent, const std::string& name, UIStyles::EButtonStyles style,
                        std::optional<UIIcons::EIcon> icon, const std::string& text, const engine::Vector2& center,
                        std::function<void()> onClick);
// A blob shadow for a carousel cell `width` wide: a hidden panel (alpha 0)
// whose soft dark ellipse lies `drop` below its middle, for the cell's
// DriveTransform to carry along.
engine::ui::CanvasGroup* BlobShadow(engine::SceneObject* parent, const std::string& name, float width, float drop);
// "StoryArcInterstitial" -> "Story Arc Interstitial".
std::string SpacedName(std::string_view name);

}  // namespace Skitmaster::ScreenLayout
