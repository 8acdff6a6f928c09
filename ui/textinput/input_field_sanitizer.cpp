/*
 * Rewrites the field's text in title case as it is edited. An edit reaches OnValueChanged, which
 * compares the new text with the text last shown, repeats a one-character change in the raw text
 * and writes the titled result back to the field. Casing goes character by character, so a
 * position in the shown text is also valid in the raw text. The callbacks hold a bare `this`, so
 * the destructor has to disconnect them.
 */
#include "ui/textinput/input_field_sanitizer.h"

#include "engine/core/unicode.h"
#include "engine/ui/widgets.h"
#include "framework/localisation/localized.h"

namespace Skitmaster {

namespace unicode = engine::unicode;

namespace {

bool SameIgnoringCase(char32_t a, char32_t b) { return a == b || unicode::ToUpper(a) == unicode::ToUpper(b); }

// Each word's first letter in upper case and the rest in lower case; words
// all in capitals stay as they are.
std::u32string CultureTitleCase(const std::u32string& text) {
  std::u32string out = text;
  std::size_t i = 0;
  while (i < out.size()) {
    while (i < out.size() && unicode::IsWhiteSpace(out[i])) ++i;
    std::size_t end = i;
    bool allUpper = true;
    while (end < out.size() && !unicode::IsWhiteSpace(out[end])) {
      // Characters with no separate upper case, such as digits, count as capitals: "R2D2" stays,
      // while "hELLO" becomes "Hello".
      allUpper = allUpper && unicode::ToUpper(out[end]) == out[end];
      ++end;
    }
    if (!allUpper) {
      for (std::size_t k = i; k < end; ++k) {
        out[k] = k == i ? unicode::ToUpper(out[k]) : unicode::ToLower(out[k]);
      }
    }
    i = end;
  }
  return out;
}

}  // namespace

InputFieldSanitizer::InputFieldSanitizer(engine::ui::InputField* inputField) : _inputField(inputField) {
  if (!inputField) return;
  inputField->SetCharacterLimit(CHARACTER_LIMIT);
  _valueConnection = inputField->onValueChanged().Add([this](const std::string& v) { OnValueChanged(v); });
  _endConnection = inputField->onEndEdit().Add([this](const std::string& v) { OnEndEdit(v); });
}

InputFieldSanitizer::~InputFieldSanitizer() {
  if (auto* field = _inputField.Get()) {
    field->onValueChanged().Remove(_valueConnection);
    field->onEndEdit().Remove(_endConnection);
  }
}

std::string InputFieldSanitizer::RawValue() const { return unicode::Encode(_rawValue); }
std::string InputFieldSanitizer::PreviousValue() const { return unicode::Encode(_previousValue); }

void InputFieldSanitizer::OnValueChanged(const std::string& val) {
  engine::ui::InputField* field = _inputField.Get();
  if (!field) return;
  // The sanitizer's own write coming back.
  if (val == unicode::Encode(_previousValue)) return;

  const std::u32string typed = unicode::Decode(val);
  std::u32string current;
  current.reserve(typed.size());
  int droppedBeforeCaret = 0;
  const int caret = field->caretPosition();
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (unicode::IsSupplementaryOrSurrogate(typed[i])) {
      if (static_cast<int>(i) < caret) ++droppedBeforeCaret;
      continue;
    }
    current.push_back(typed[i]);
  }

  // The raw text follows the edit.
  const int inserted = GetInsertionPosition(_previousValue, current);
  const int removed = inserted < 0 ? GetRemovalPosition(_previousValue, current) : -1;
  if (inserted >= 0 && static_cast<std::size_t>(inserted) <= _rawValue.size()) {
    _rawValue.insert(_rawValue.begin() + inserted, current[static_cast<std::size_t>(inserted)]);
  } else if (removed >= 0 && static_cast<std::size_t>(removed) < _rawValue.size()) {
    _rawValue.erase(_rawValue.begin() + removed);
  } else {
    // A paste of several characters, or one letter typed over another, gives no single position,
    // so the raw text starts again from the field's text.
    _rawValue = current;
  }

  const std::u32string titled = MakeTitleCase(current);
  // Set before SetText, so that the change this write reports equals `_previousValue` and returns
  // early instead of being handled again.
  _previousValue = titled;
  field->SetText(unicode::Encode(titled));
  if (droppedBeforeCaret > 0) field->SetCaretPosition(caret - droppedBeforeCaret);
}

void InputFieldSanitizer::OnEndEdit(const std::string& val) {
  engine::ui::InputField* field = _inputField.Get();
  if (!field) return;
  const std::u32string text = unicode::Decode(val);
  std::size_t begin = 0, end = text.size();
  while (begin < end && unicode::IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && unicode::IsWhiteSpace(text[end - 1])) --end;
  field->SetText(unicode::Encode(text.substr(begin, end - begin)));
}

int InputFieldSanitizer::GetInsertionPosition(std::u32string_view previous, std::u32string_view current) {
  if (current.size() != previous.size() + 1) return -1;
  // `p` is the length of the common start; the rest must match one place further on. "An" to "Ann"
  // gives 2, the end of the run of equal letters.
  std::size_t p = 0;
  while (p < previous.size() && previous[p] == current[p]) ++p;
  for (std::size_t i = p; i < previous.size(); ++i) {
    if (previous[i] != current[i + 1]) return -1;
  }
  return static_cast<int>(p);
}

std::u32string InputFieldSanitizer::MakeTitleCase(const std::u32string& text) const {
  // The en-US titling works from the raw text and ignores `text`, so the raw text must be up to
  // date before the call.
  if (Localized::CurrentContext() == "en-US") return UppercaseFirstLetters(_rawValue);
  return CultureTitleCase(text);
}

std::u32string InputFieldSanitizer::UppercaseFirstLetters(const std::u32string& text) {
  std::vector<bool> flags(text.size(), false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the blank separates words here.
    flags[i] = i == 0 || (text[i - 1] == U' ' && text[i] != U' ');
  }
  // "out of the blue" starts with flags at 0, 4, 7 and 11; the phrase "out of" clears 0 and 4, and
  // the next line sets 0 again, giving "Out of The Blue".
  for (std::u32string_view phrase : SKIP_CAPITALIZATION_PHRASES) SkipCapitalization(text, phrase, flags);
  if (!flags.empty()) flags[0] = true;  // the first word always starts in upper case
  std::u32string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (flags[i]) out[i] = unicode::ToUpper(out[i]);
  }
  return out;
}

void InputFieldSanitizer::SkipCapitalization(const std::u32string& text, std::u32string_view phrase,
                                             std::vector<bool>& flags) {
  const std::size_t n = phrase.size();
  // An empty phrase would match with a step of zero and never end the loop.
  if (n == 0 || text.size() < n) return;
  std::size_t q = 0;
  while (q + n <= text.size()) {
    std::size_t k = 0;
    while (k < n && SameIgnoringCase(text[q + k], phrase[k])) ++k;
    if (k < n) {
      ++q;
      continue;
    }
    // "in" also matches the start of "into"; there the boundary test fails and the flags stay as
    // they are.
    if (IsBoundedByWhitespace(text, q, n)) {
      for (std::size_t i = q; i < q + n; ++i) flags[i] = false;
    }
    q += n;
  }
}

bool InputFieldSanitizer::IsBoundedByWhitespace(const std::u32string& text, std::size_t start, std::size_t length) {
  const bool before = start == 0 || unicode::IsWhiteSpace(text[start - 1]);
  const bool after = start + length >= text.size() || unicode::IsWhiteSpace(text[start + length]);
  return before && after;
}

}  // namespace Skitmaster
