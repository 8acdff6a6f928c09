#pragma once
// LocalizedCanvas: put on a UI canvas, it translates every text below it
// (inactive ones too) in the locale table's context `contextName`, once, in
// its first frame before anything is drawn:
//
//   root->AddComponent<LocalizedCanvas>()->SetContextName("MainMenu");
//
// It waits for the first update rather than its start because the objects
// below it start after it does, and a button builds its label when it
// starts. A table without the context fails the whole canvas (the
// exception goes to the engine log and no text changes).
#include <string>

#include "engine/core/component.h"

namespace engine::ui {
class Text;
}

namespace Skitmaster {

class LocalizedCanvas : public engine::Component {
 public:
  const std::string& ContextName() const { return _contextName; }
  void SetContextName(std::string contextName) { _contextName = std::move(contextName); }

  // The text component's text through Localized::Translate.
  static void Translate(engine::ui::Text* text, const std::string& contextName);

 protected:
  void Update() override;

 private:
  std::string _contextName;
  bool _translated = false;
};

}  // namespace Skitmaster
