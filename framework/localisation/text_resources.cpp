/*
 * Reads a named text resource from the resources folder, trying the extensions in order after the
 * name has been checked.
 */
#include "framework/localisation/text_resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"

namespace Skitmaster {

namespace fs = std::filesystem;

namespace {

bool StaysInside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return false;
  }
  // Compares whole path parts, so "a..b" passes while "Locales/../x" does not.
  for (const auto& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> TextResources::Load(std::string_view name) {
  const std::string& root = engine::Application::resourcesPath();
  if (root.empty() || !StaysInside(name)) return std::nullopt;
  for (const char* ext : {".yaml", ".txt", ".bytes"}) {
    const fs::path file = fs::path(root) / (std::string(name) + ext);
    std::error_code ec;
    // With the error code a failed lookup counts as no such file instead of throwing.
    if (!fs::is_regular_file(file, ec)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return std::nullopt;
}

}  // namespace Skitmaster
