#pragma once
// The debug console of development builds: a scrolling log with an input
// line that lists and sets the tunable values and lists the live scene
// objects. The launcher shows it while the device is turned to the other
// landscape orientation and hides it when the device is turned back; in any
// other build the launcher is never made and does nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/devtools/tunables.h"

namespace Skitmaster {

class DebugConsole : public engine::Component {
 public:
  static constexpr const char* LAUNCHER_NAME = "DebugConsoleLauncher";

  // In a development build, makes the launcher (once per process) and keeps
  // it over scene loads; otherwise does nothing.
  static void Launch();

  bool IsVisible() const { return _console.Get() != nullptr; }
  engine::SceneObject* ConsoleObject() const { return _console.Get(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::ScreenOrientation _debugOrientation = engine::ScreenOrientation::LandscapeRight;
  engine::Ref<engine::SceneObject> _console;
};

class DebugConsoleController : public engine::Component {
 public:
  struct DFunc {
    int arity = 0;
    std::function<void(const std::vector<std::string>&)> action;
  };

  DebugConsoleController();

  // The console's template: a canvas over everything with the log in a
  // scroll view and the input line under it, bound to OnInputText.
  static engine::SceneObject* Create();

  void Start() override;
  void LateUpdate() override;
  // A line submitted from the input field.
  void OnInputText(const std::string& input);

  const std::string& LogText() const { return _console ? _console->text() : _empty; }
  engine::ui::InputField* InputField() const { return _inputField.Get(); }
  // The command names in table order.
  const std::vector<std::string>& CommandOrder() const { return _order; }

 private:
  void HandleLine(const std::string& line);
  void Write(const std::string& text);
  void Clear();
  void Set(const std::vector<std::string>& args);
  void PrintVariables();
  void PrintSceneObjects();
  void Help();
  void AddCommand(const std::string& name, int arity, std::function<void(const std::vector<std::string>&)> action);

  engine::Ref<engine::ui::Text> _console;
  engine::Ref<engine::ui::InputField> _inputField;
  engine::Ref<engine::ui::ScrollRect> _scrollRect;
  std::unique_ptr<DVal<bool>> _echo;
  std::map<std::string, DFunc> _funcs;
  std::vector<std::string> _order;
  float _origConsoleHeight = 0.0f;
  bool _refocus = false;
  std::string _empty;
};

}  // namespace Skitmaster
