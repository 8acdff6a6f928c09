#pragma once
// The build's settings, read once at start-up from the built-in YAML text
// resource "blds". The reader is strict: every key must be there and no
// other key may be.
//
// The secret is a setting of the build configuration: the shipped resource
// holds an empty placeholder and a build fills it in. It is never logged and
// never part of any text form of the settings.
#include <ostream>
#include <string>
#include <string_view>

namespace Skitmaster {

class BuildSettings {
 public:
  std::string AppID;
  std::string ProductName;
  std::string Project;
  std::string Environment;
  std::string Secret;
  std::string Version;
  std::string AssetBundleBaseURL;

  // Every setting but the secret, which shows only as hidden.
  std::string ToString() const;
  friend std::ostream& operator<<(std::ostream& out, const BuildSettings& settings) {
    return out << settings.ToString();
  }
};

// The maker's web pages, fixed when the app is built. Each address holds one
// "{0}" for the language code of the page.
class BuildPages {
 public:
  static const char* PrivacyPolicyURL();
  static const char* TermsOfServiceURL();
};

// The gallery SDK's API client key, a setting of the build configuration
// (empty unless a build sets it). Never logged or shown.
class GallerySettings {
 public:
  static const char* ApiClientKey();
};

class BuildSettingsReader {
 public:
  static constexpr std::string_view RESOURCE_NAME = "blds";
  // Reads the resource; throws engine::Exception when it is missing or is
  // not a mapping of exactly the seven settings (text values).
  static BuildSettings ReadSettings();
  static BuildSettings Parse(const std::string& yamlText);
};

}  // namespace Skitmaster
