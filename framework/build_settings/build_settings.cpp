/*
 * Turns the YAML text of the build settings resource into a BuildSettings object, or throws.
 * ReadSettings loads the text and passes it to Parse, which walks the mapping once, finds the
 * member for each key in kKeys, and then walks kKeys to find keys that were left out. The
 * rejections go through Bad, so their messages share one prefix.
 */
#include "framework/build_settings/build_settings.h"

#include <yaml-cpp/yaml.h>

#include <array>
#include <set>
#include <utility>

#include "engine/core/exception.h"
#include "framework/localisation/text_resources.h"

namespace Skitmaster {

namespace {

using Field = std::string BuildSettings::*;
// Lookup and the missing-key check both use this table, so a new setting needs a row here and a
// larger array size.
constexpr std::array<std::pair<std::string_view, Field>, 7> kKeys{{
    {"appID", &BuildSettings::AppID},
    {"productName", &BuildSettings::ProductName},
    {"project", &BuildSettings::Project},
    {"environment", &BuildSettings::Environment},
    {"secret", &BuildSettings::Secret},
    {"version", &BuildSettings::Version},
    {"assetBundleBaseURL", &BuildSettings::AssetBundleBaseURL},
}};

engine::Exception Bad(const std::string& why) { return engine::Exception("build settings: " + why); }

}  // namespace

std::string BuildSettings::ToString() const {
  return "BuildSettings{appID=" + AppID + ", productName=" + ProductName + ", project=" + Project +
         ", environment=" + Environment + ", secret=<hidden>, version=" + Version +
         ", assetBundleBaseURL=" + AssetBundleBaseURL + "}";
}

const char* BuildPages::PrivacyPolicyURL() { return SKIT_PRIVACY_POLICY_URL; }
const char* BuildPages::TermsOfServiceURL() { return SKIT_TERMS_OF_SERVICE_URL; }
const char* GallerySettings::ApiClientKey() { return SKIT_GALLERY_API_CLIENT_KEY; }

BuildSettings BuildSettingsReader::ReadSettings() {
  auto text = TextResources::Load(RESOURCE_NAME);
  if (!text) throw Bad("the resource '" + std::string(RESOURCE_NAME) + "' is missing");
  return Parse(*text);
}

BuildSettings BuildSettingsReader::Parse(const std::string& yamlText) {
  YAML::Node root;
  try {
    root = YAML::Load(yamlText);
  } catch (const YAML::Exception& e) {
    // The parser's message names the position, never the text around it.
    throw Bad("not valid YAML (line " + std::to_string(e.mark.line + 1) + ")");
  }
  // Empty text loads as a null node rather than a map, so it is refused here too.
  if (!root.IsMap()) throw Bad("not a mapping of settings");
  BuildSettings settings;
  std::set<std::string, std::less<>> seen;
  for (const auto& entry : root) {
    if (!entry.first.IsScalar()) throw Bad("a key is not text");
    const std::string key = entry.first.Scalar();
    Field field = nullptr;
    for (const auto& [name, member] : kKeys) {
      if (name == key) field = member;
    }
    if (!field) throw Bad("unknown key '" + key + "'");
    // yaml-cpp hands out both entries of a repeated key, so without this the later value would
    // silently win.
    if (!seen.insert(key).second) throw Bad("the key '" + key + "' is given twice");
    const YAML::Node& value = entry.second;
    if (value.IsNull()) {
      settings.*field = {};
    } else if (value.IsScalar()) {
      // Scalar() is the text as written: 1.10 stays "1.10" and does not become a number.
      settings.*field = value.Scalar();
    } else {
      throw Bad("the value of '" + key + "' is not text");
    }
  }
  // An empty member may come from a null value, so only `seen` can tell that a key was absent.
  for (const auto& [name, member] : kKeys) {
    if (!seen.contains(name)) throw Bad("the key '" + std::string(name) + "' is missing");
  }
  return settings;
}

}  // namespace Skitmaster
