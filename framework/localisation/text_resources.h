#pragma once
// Built-in text resources by name without extension ("blds",
// "Locales/en-US"), read from the resources folder of the app. A name
// stands for "<name>.yaml", "<name>.txt" or "<name>.bytes", the first that
// exists.
#include <optional>
#include <string>
#include <string_view>

namespace Skitmaster {

class TextResources {
 public:
  // The resource's text; nullopt when there is none (or the name would
  // leave the resources folder).
  static std::optional<std::string> Load(std::string_view name);
};

}  // namespace Skitmaster
