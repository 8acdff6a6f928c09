/*
 * Turns UI texts into keys and looks them up in a YAML locale table. Translate works on the table
 * from LangHash, which loads the resource through TextResources, has ParseLocale check and convert
 * it, and keeps the result for later calls. A missing resource, bad structure or unknown context
 * throws, while an unknown key gives back the text.
 */
#include "framework/localisation/localized.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/localisation/text_resources.h"

namespace Skitmaster {

std::string Localized::CalcKey(std::string_view text) {
  std::string key(text);
  // std::tolower is undefined for negative values, which non-ASCII bytes are where char is signed,
  // hence the unsigned char.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::replace(key.begin(), key.end(), ' ', '_');
  // After a full stop and a space two underscores remain: "No. 1" becomes "no__1".
  std::replace(key.begin(), key.end(), '.', '_');
  return key;
}

Localized::LocaleTable Localized::ParseLocale(const std::string& yamlText, std::string_view locale) {
  YAML::Node root;
  try {
    root = YAML::Load(yamlText);
  } catch (const YAML::Exception& e) {
    throw engine::Exception("locale table: not valid YAML: " + std::string(e.what()));
  }
  if (!root.IsMap()) throw engine::Exception("locale table: not a mapping of locales");
  const YAML::Node contexts = root[std::string(locale)];
  if (!contexts || !contexts.IsMap()) {
    throw engine::Exception("locale table: no mapping for the locale '" + std::string(locale) + "'");
  }
  LocaleTable table;
  for (const auto& context : contexts) {
    const std::string name = context.first.Scalar();
    if (!context.second.IsMap()) throw engine::Exception("locale table: the context '" + name + "' is not a mapping");
    // Creates the context even when it has no entries, so an empty one counts as known and does
    // not throw in Translate.
    ContextTable& entries = table[name];
    for (const auto& entry : context.second) {
      // A value that is not a scalar is kept with isString false, so Translate can warn about it
      // instead of taking the key for unknown.
      Value v;
      if (entry.second.IsScalar()) {
        v.isString = true;
        v.text = entry.second.Scalar();
      }
      entries[entry.first.Scalar()] = std::move(v);
    }
  }
  return table;
}

const Localized::LocaleTable& Localized::LangHash() {
  if (!s_cachedLangHash || s_locale != s_cachedLocale) {
    const std::string resource = "Locales/" + s_locale;
    auto text = TextResources::Load(resource);
    if (!text) throw engine::MissingException("the locale table '" + resource + "' is missing");
    // A throw here leaves the cache untouched, so the next call tries again.
    s_cachedLangHash = ParseLocale(*text, s_locale);
    s_cachedLocale = s_locale;
  }
  return *s_cachedLangHash;
}

std::string Localized::Translate(std::string_view text, std::string_view contextName) {
  const LocaleTable& table = LangHash();
  auto context = table.find(contextName);
  if (context == table.end()) {
    throw engine::MissingException("the locale table has no context '" + std::string(contextName) + "'");
  }
  const std::string key = CalcKey(text);
  auto it = context->second.find(key);
  if (it == context->second.end()) return std::string(text);
  if (!it->second.isString) {
    engine::Log::Warning("unsupported translation type for '" + s_cachedLocale + ":" + std::string(contextName) + ":" +
                         key + "'");
    return std::string(text);
  }
  return it->second.text;
}

void Localized::ResetForTesting() {
  s_cachedLangHash.reset();
  s_cachedLocale.clear();
}

}  // namespace Skitmaster
