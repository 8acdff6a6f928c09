#pragma once
// Title-cases a text field while the child types. The sanitizer keeps the
// text with the letters as they were typed (the raw text) and shows it with
// the first letter of each word in upper case, except in a list of short
// joining words; letters typed in upper case stay so. Characters outside the
// basic multilingual plane (emoji) are dropped, and the field holds at most
// 32 characters. All positions count code points.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine::ui {
class InputField;
}

namespace Skitmaster {

class InputFieldSanitizer {
 public:
  static constexpr int CHARACTER_LIMIT = 32;
  static constexpr std::array<std::u32string_view, 39> SKIP_CAPITALIZATION_PHRASES = {
      U"and",  U"as",   U"as if", U"as long as", U"at",   U"but",  U"buy",  U"even if", U"for",      U"from",
      U"if",   U"if only", U"in", U"into",       U"like", U"near", U"now that", U"nor",  U"of",       U"off",
      U"on",   U"on top of", U"once", U"onto",   U"or",   U"out of", U"over", U"past",   U"so",       U"so that",
      U"than", U"that", U"till",  U"to",         U"up",   U"upon", U"with", U"when",    U"yet"};

  // Takes over the field's character limit and listens to its edits.
  explicit InputFieldSanitizer(engine::ui::InputField* inputField);
  ~InputFieldSanitizer();
  InputFieldSanitizer(const InputFieldSanitizer&) = delete;
  InputFieldSanitizer& operator=(const InputFieldSanitizer&) = delete;

  void OnValueChanged(const std::string& val);
  // Trims white space at both ends.
  void OnEndEdit(const std::string& val);

  std::string RawValue() const;
  std::string PreviousValue() const;

  // Where `current` is `previous` with one character inserted (-1: it is not).
  static int GetInsertionPosition(std::u32string_view previous, std::u32string_view current);
  // Where `current` is `previous` with one character removed (-1: it is not).
  static int GetRemovalPosition(std::u32string_view previous, std::u32string_view current) {
    return GetInsertionPosition(current, previous);
  }
  std::u32string MakeTitleCase(const std::u32string& text) const;
  static std::u32string UppercaseFirstLetters(const std::u32string& text);
  // Clears the flags of every occurrence of `phrase` that stands as whole words.
  static void SkipCapitalization(const std::u32string& text, std::u32string_view phrase, std::vector<bool>& flags);
  static bool IsBoundedByWhitespace(const std::u32string& text, std::size_t start, std::size_t length);

 private:
  engine::Ref<engine::ui::InputField> _inputField;
  std::u32string _rawValue;
  std::u32string _previousValue;
  engine::Connection _valueConnection = 0, _endConnection = 0;
};

}  // namespace Skitmaster
