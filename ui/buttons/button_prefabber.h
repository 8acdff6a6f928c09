#pragma once
// The app's standard button: a host component that instantiates the button
// template as its child and styles it from the style table (height,
// paddings, spacing, icon size, colours, font, small-screen enlargement),
// with the same click feedback everywhere (an optional click sound and a
// pulse of the background and shadow). Screens talk to the host, never to
// the instance.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "ui/styles/ui_styles.h"

namespace engine::render {
class Sprite;
}

namespace Skitmaster {

class UICircle;

// A click event with two kinds of listeners: those wired when the scene is
// authored, which stay, and those that code adds, which a restyle of a
// built button drops.
class ButtonClickedEvent {
 public:
  engine::Connection AddPersistentListener(std::function<void()> f) { return _persistent.Add(std::move(f)); }
  engine::Connection AddListener(std::function<void()> f) { return _runtime.Add(std::move(f)); }
  bool RemoveListener(engine::Connection c) { return _runtime.Remove(c); }
  void RemoveAllListeners() { _runtime.Clear(); }
  void Invoke() const {
    _persistent.Invoke();
    _runtime.Invoke();
  }
  std::size_t RuntimeListenerCount() const { return _runtime.Count(); }

 private:
  engine::Event<> _persistent;
  engine::Event<> _runtime;
};

// On the root of the button template: its parts.
class ButtonData : public engine::Component {
 public:
  engine::SceneObject* Background() const { return _background.Get(); }
  engine::SceneObject* DropShadow() const { return _dropShadow.Get(); }
  engine::ui::Button* Button() const { return _button.Get(); }
  engine::ui::Image* Icon() const { return _icon.Get(); }
  engine::ui::Text* Text() const { return _text.Get(); }
  engine::ui::CanvasGroup* ButtonCanvasGroup() const { return _canvasGroup.Get(); }

  void Wire(engine::SceneObject* background, engine::SceneObject* dropShadow, engine::ui::Button* button,
            engine::ui::Image* icon, engine::ui::Text* text, engine::ui::CanvasGroup* group);
  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  engine::Ref<engine::SceneObject> _background, _dropShadow;
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::Text> _text;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
};

class ButtonTemplates {
 public:
  // The standard button template: a pill background with a soft drop
  // shadow, an icon and a label in a row.
  static std::shared_ptr<engine::SceneObject> Standard();
};

class ButtonPrefabber : public engine::Component {
 public:
  enum class BlocksRaycastsOverride { BlocksRaycastsIfInteractable = 0, BlocksRaycasts = 1, DoesntBlockRaycasts = 2 };
  static constexpr float NON_INTERACTABLE_ALPHA = 0.1f;

  // Authoring settings (before the build).
  void SetTemplate(std::shared_ptr<engine::SceneObject> t) { _template = std::move(t); }
  void SetDisableButtonInteraction(bool v) { _disableButtonInteraction = v; }
  void SetBlocksRaycastsOverride(BlocksRaycastsOverride v) { _blocksRaycastsOverride = v; }
  void SetStartInvisibleAndNonInteractable(bool v) { _startInvisibleAndNonInteractable = v; }

  ButtonClickedEvent& OnClick() { return _onClick; }
  UIStyles::EButtonStyles ButtonStyleType() const { return _buttonStyleType; }
  const std::shared_ptr<engine::render::Sprite>& Icon() const { return _icon; }
  const std::string& Text() const { return _text; }
  const engine::Color& BackgroundColorMultiply() const { return _backgroundColorMultiply; }

  void UpdateButtonStyle(UIStyles::EButtonStyles buttonStyleType, std::shared_ptr<engine::render::Sprite> icon,
                         const std::string& text, const engine::Color& backgroundColorMultiply);

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool value);
  engine::ui::CanvasGroup* CanvasGroup() const;
  void SetAlpha(float alpha);
  const std::string& LocalizedText() const { return _localizedText; }
  void SetLocalizedText(const std::string& value);
  void PlayClickAnimation();

  bool IsBuilt() const { return static_cast<bool>(_instance); }
  engine::SceneObject* Instance() const { return _instance.Get(); }
  ButtonData* Data() const { return _data.Get(); }
  // Measures the background and sizes the host to it (normally run at the
  // end of the frame after a restyle).
  void UpdateSize();

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  void ReloadPrefab();
  void ScheduleSizeUpdate();
  engine::FrameTask SizeAtEndOfFrame();
  engine::FrameTask ShowNextFrame();

  std::shared_ptr<engine::SceneObject> _template;
  ButtonClickedEvent _onClick;
  UIStyles::EButtonStyles _buttonStyleType = UIStyles::EButtonStyles::GlobalNavLight;
  std::string _text;
  std::shared_ptr<engine::render::Sprite> _icon;
  engine::Color _backgroundColorMultiply = engine::Color::White();
  bool _disableButtonInteraction = false;
  BlocksRaycastsOverride _blocksRaycastsOverride = BlocksRaycastsOverride::BlocksRaycastsIfInteractable;
  bool _startInvisibleAndNonInteractable = false;
  engine::Ref<engine::SceneObject> _instance;
  engine::Vector3 _dropShadowInitScale{1.0f}, _backgroundInitScale{1.0f};
  engine::Ref<ButtonData> _data;
  bool _lastChangedButtonInteractable = false;
  bool _hasLocalizedText = false;
  std::string _localizedText;
  bool _interactable = false;
  bool _sizeUpdateQueued = false;
  bool _lastStyleApplied = false;  // the instance has been styled once
};

// Instantiates any template as its child, without styling.
class GenericPrefabber : public engine::Component {
 public:
  void SetTemplate(std::shared_ptr<engine::SceneObject> t) { _template = std::move(t); }
  engine::SceneObject* Instance() const { return _instance.Get(); }

 protected:
  void Awake() override;

 private:
  std::shared_ptr<engine::SceneObject> _template;
  engine::Ref<engine::SceneObject> _instance;
};

// A button that tints several graphics together with its target graphic.
class MultiGraphicButton : public engine::ui::Button {
 public:
  void SetAdditionalTargetGraphics(std::vector<engine::ui::Graphic*> graphics);
  const std::vector<engine::Ref<engine::ui::Graphic>>& additionalTargetGraphics() const {
    return m_additionalTargetGraphics;
  }

 protected:
  void Update() override;

 private:
  void DoStateTransition(State state, bool instant);
  std::vector<engine::Ref<engine::ui::Graphic>> m_additionalTargetGraphics;
  State _shownState = State::Normal;
  bool _shownOnce = false;
};

// A button that flips between two states, tinting its graphic to match.
class ToggleButton : public engine::Component {
 public:
  using ButtonToggledEvent = engine::Event<bool>;
  bool State() const { return _state; }
  void SetState(bool state);
  ButtonToggledEvent& OnToggle() { return _onToggle; }
  void SetTargetGraphic(engine::ui::Graphic* g) { _targetGraphic = g; }
  void SetStateColors(const engine::Color& inactive, const engine::Color& active) {
    _inactiveStateColor = inactive;
    _activeStateColor = active;
  }

 protected:
  void Awake() override;

 private:
  void Recolor();
  engine::Ref<engine::ui::Graphic> _targetGraphic;
  engine::Color _inactiveStateColor = engine::Color::White();
  engine::Color _activeStateColor{0, 0, 1, 1};
  bool _state = false;
  ButtonToggledEvent _onToggle;
};

}  // namespace Skitmaster
