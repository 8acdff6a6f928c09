#pragma once
// Localisation. Every user-visible text in code passes through Str, which
// returns it unchanged; only the texts of localised canvases are looked up,
// in the table of the fixed locale "en-US" (the YAML resource
// "Locales/en-US": locale -> context -> key -> translation).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Skitmaster {

class Localized {
 public:
  // A translation: `text` when the table holds a text, none for any other
  // kind of value.
  struct Value {
    bool isString = false;
    std::string text;
  };
  using ContextTable = std::map<std::string, Value, std::less<>>;
  using LocaleTable = std::map<std::string, ContextTable, std::less<>>;

  static const char* Str(const char* str) { return str; }
  static const std::string& Str(const std::string& str) { return str; }
  static const char* Str(const char* str, const char* /*context*/) { return str; }
  static const std::string& Str(const std::string& str, const std::string& /*context*/) { return str; }

  static const std::string& CurrentContext() { return s_locale; }
  // The table of the current locale, loaded on first use; throws
  // engine::Exception when the resource is missing or malformed.
  static const LocaleTable& LangHash();
  // The key of a UI text: lower case, each space and then each full stop
  // replaced by "_".
  static std::string CalcKey(std::string_view text);
  // The translation of `text` in `contextName`; the text itself when the
  // context has no such key or its value is not a text (warned). Throws
  // engine::MissingException when the table has no such context.
  static std::string Translate(std::string_view text, std::string_view contextName);

  // Reads a locale resource's text into the table of `locale`.
  static LocaleTable ParseLocale(const std::string& yamlText, std::string_view locale);
  // Tests only: forgets the cached table.
  static void ResetForTesting();

 private:
  static inline const std::string s_locale = "en-US";
  static inline std::optional<LocaleTable> s_cachedLangHash;
  static inline std::string s_cachedLocale;
};

}  // namespace Skitmaster
