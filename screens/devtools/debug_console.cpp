#include "screens/devtools/debug_console.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <regex>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "framework/build_settings/dev_options.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

// --- The launcher -----------------------------------------------------------

void DebugConsole::Launch() {
  if (!DebugBuild::isDebugBuild()) return;
  if (SceneObject::Find(LAUNCHER_NAME)) return;
  auto* launcher = SceneObject::Create(LAUNCHER_NAME);
  launcher->AddComponent<DebugConsole>();
  engine::SceneManager::DontDestroyOnLoad(launcher);
}

void DebugConsole::Start() {
  // The console shows in the landscape orientation opposite to the one the
  // device is held in now.
  _debugOrientation = engine::Screen::orientation() == engine::ScreenOrientation::LandscapeLeft
                          ? engine::ScreenOrientation::LandscapeRight
                          : engine::ScreenOrientation::LandscapeLeft;
}

void DebugConsole::Update() {
  if (!DebugBuild::isDebugBuild()) return;
  const bool turned = engine::Screen::orientation() == _debugOrientation;
  if (!IsVisible() && turned) {
    engine::Log::Info("show console");
    _console = DebugConsoleController::Create();
    engine::SceneManager::DontDestroyOnLoad(_console.Get());
  } else if (IsVisible() && !turned) {
    engine::Log::Info("hide console");
    engine::Object::Destroy(_console.Get());
    _console = nullptr;
  }
}

void DebugConsole::OnDestroy() {
  if (SceneObject* console = _console.Get()) engine::Object::Destroy(console);
}

// --- The console --------------------------------------------------------------

namespace {

const engine::Color kInk(0.93f, 0.98f, 0.9f, 1.0f);

engine::ui::Text* ConsoleText(SceneObject* parent, const char* name, int size) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->StretchToParent({.left = 12, .right = 12, .top = 6, .bottom = 6});
  auto* text = o->AddComponent<engine::ui::Text>();
  text->SetFont(engine::ui::Font::Default());
  text->SetFontSize(size);
  text->SetColor(kInk);
  text->SetRaycastTarget(false);
  return text;
}

}  // namespace

DebugConsoleController::DebugConsoleController() : _echo(DVal<bool>::Make("DebugConsole.Echo", false)) {}

SceneObject* DebugConsoleController::Create() {
  auto* root = SceneObject::Create("Debug Console");
  root->AddComponent<RectTransform>()->StretchToParent();
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(32000);
  SceneObject::Create("EventSystem", root)->AddComponent<engine::ui::EventSystem>();
  auto* shade = root->AddComponent<engine::ui::Image>();
  shade->SetColor(engine::Color(0.05f, 0.08f, 0.12f, 0.88f));

  // The log: a scroll view whose content grows with the text.
  auto* view = SceneObject::Create("Scroll View", root);
  auto* viewRect = view->AddComponent<RectTransform>();
  viewRect->StretchToParent({.left = 24, .right = 24, .top = 24, .bottom = 96});
  view->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.35f));
  view->AddComponent<engine::ui::Mask>();
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->SetHorizontal(false);
  auto* content = SceneObject::Create("Content", view);
  auto* contentRect = content->AddComponent<RectTransform>();
  contentRect->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
  contentRect->SetPivot(Vector2(0.5f, 1.0f));
  contentRect->SetAnchoredPosition(Vector2(0.0f));
  contentRect->SetSizeDelta(Vector2(0.0f, viewRect->rect().height));
  scroll->SetContent(contentRect);
  auto* log = ConsoleText(content, "Log", 22);

  // The input line.
  auto* line = SceneObject::Create("InputField", root);
  auto* lineRect = line->AddComponent<RectTransform>();
  lineRect->SetAnchors(Vector2(0.0f), Vector2(1.0f, 0.0f));
  lineRect->SetPivot(Vector2(0.5f, 0.0f));
  lineRect->SetSizeDelta(Vector2(-48.0f, 56.0f));
  lineRect->SetAnchoredPosition(Vector2(0.0f, 24.0f));
  line->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.16f, 0.22f, 0.3f, 1.0f));
  auto* field = line->AddComponent<engine::ui::InputField>();
  auto* typed = ConsoleText(line, "Text", 26);
  typed->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
  field->SetTextComponent(typed);
  field->SetCaretColor(kInk);
  auto* hint = ConsoleText(line, "Placeholder", 26);
  hint->SetAlignment(engine::ui::TextAnchor::MiddleLeft);
  hint->SetText("type a command (help lists them)");
  hint->SetColor(engine::Color(kInk.r, kInk.g, kInk.b, 0.4f));
  field->SetPlaceholder(hint);

  auto* controller = root->AddComponent<DebugConsoleController>();
  controller->_console = log;
  controller->_inputField = field;
  controller->_scrollRect = scroll;
  engine::Ref<DebugConsoleController> self(controller);
  field->onSubmit().Add(engine::WhileAlive(self, &DebugConsoleController::OnInputText));
  return root;
}

void DebugConsoleController::AddCommand(const std::string& name, int arity,
                                        std::function<void(const std::vector<std::string>&)> action) {
  _funcs[name] = DFunc{arity, std::move(action)};
  _order.push_back(name);
}

void DebugConsoleController::Start() {
  AddCommand("clear", 0, [this](const auto&) { Clear(); });
  AddCommand("set", 2, [this](const auto& args) { Set(args); });
  AddCommand("print-variables", 0, [this](const auto&) { PrintVariables(); });
  AddCommand("print-scene-objects", 0, [this](const auto&) { PrintSceneObjects(); });
  AddCommand("help", 0, [this](const auto&) { Help(); });
  if (RectTransform* content = _scrollRect ? _scrollRect->content() : nullptr) _origConsoleHeight = content->rect().height;
  if (auto* field = _inputField.Get()) {
    if (auto* events = engine::ui::EventSystem::current()) events->SetSelectedGameObject(field->sceneObject());
    field->ActivateInputField();
  }
}

void DebugConsoleController::LateUpdate() {
  // The field ends its edit after a submitted line: open it again.
  if (!_refocus) return;
  _refocus = false;
  if (auto* field = _inputField.Get()) {
    if (auto* events = engine::ui::EventSystem::current()) events->SetSelectedGameObject(field->sceneObject());
    field->ActivateInputField();
  }
}

void DebugConsoleController::OnInputText(const std::string& input) {
  if (input.empty()) return;
  if (*_echo) Write(input);
  HandleLine(input);
  if (auto* field = _inputField.Get()) field->SetText("");
  _refocus = true;
}

void DebugConsoleController::HandleLine(const std::string& line) {
  // Every single space splits, so two spaces make an empty word.
  std::vector<std::string> words;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = line.find(' ', from);
    words.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  std::string command = words[0];
  std::transform(command.begin(), command.end(), command.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::vector<std::string> args(words.begin() + 1, words.end());
  auto it = _funcs.find(command);
  if (it == _funcs.end()) {
    Write("unknown operation:" + words[0]);
    return;
  }
  if (static_cast<int>(args.size()) != it->second.arity) {
    Write("incorrect arity for " + words[0]);
    return;
  }
  engine::Log::Info("action:" + command);
  it->second.action(args);
}

void DebugConsoleController::Write(const std::string& text) {
  engine::ui::Text* log = _console.Get();
  if (!log) return;
  log->SetText(log->text() + "\n" + text);
  RectTransform* content = _scrollRect ? _scrollRect->content() : nullptr;
  if (!content) return;
  const float needed = log->GetPreferredHeight(log->rectTransform()->rect().width) + 12.0f;
  if (needed > content->rect().height) {
    content->SetSizeDelta(Vector2(0.0f, needed));
    _scrollRect->SetVerticalNormalizedPosition(0.0f);
  }
}

void DebugConsoleController::Clear() {
  if (auto* log = _console.Get()) log->SetText("");
  if (RectTransform* content = _scrollRect ? _scrollRect->content() : nullptr) {
    content->SetSizeDelta(Vector2(0.0f, _origConsoleHeight));
    _scrollRect->SetVerticalNormalizedPosition(0.0f);
  }
}

void DebugConsoleController::Set(const std::vector<std::string>& args) {
  try {
    DValLibrary& library = DValLibrary::Instance();
    if (std::regex_search(args[0], std::regex("[0-9]+"))) {
      int index = 0;
      const auto [ptr, ec] = std::from_chars(args[0].data(), args[0].data() + args[0].size(), index);
      if (ec != std::errc() || ptr != args[0].data() + args[0].size()) {
        throw engine::ArgumentException("'" + args[0] + "' is not an index");
      }
      library.Set(index, args[1]);
    } else {
      library.Set(args[0], args[1]);
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    Write("unable to set value for '" + args[0] + "''");
  }
}

void DebugConsoleController::PrintVariables() {
  const auto info = DValLibrary::Instance().VariableInfo();
  for (std::size_t i = 0; i < info.size(); ++i) Write(std::to_string(i) + ":" + info[i]);
}

void DebugConsoleController::PrintSceneObjects() {
  std::vector<std::string> paths;
  std::function<void(const SceneObject&, const std::string&)> visit = [&](const SceneObject& o, const std::string& above) {
    if (!o.activeInHierarchy()) return;
    const std::string path = above + "/" + o.name();
    paths.push_back(path);
    for (const auto& child : o.children()) visit(*child, path);
  };
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    if (engine::Scene* scene = engine::SceneManager::GetSceneAt(i)) {
      for (SceneObject* root : scene->GetRootGameObjects()) visit(*root, "");
    }
  }
  for (SceneObject* root : engine::SceneManager::DontDestroyOnLoadScene()->GetRootGameObjects()) visit(*root, "");
  std::sort(paths.begin(), paths.end());
  for (std::size_t i = 0; i < paths.size(); ++i) Write(std::to_string(i) + ":" + paths[i]);
}

void DebugConsoleController::Help() {
  Write("commands:");
  for (const auto& name : _order) Write("  " + name + " : " + std::to_string(_funcs[name].arity));
}

}  // namespace Skitmaster
