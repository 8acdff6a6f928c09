#pragma once
// Text as code points: UTF-8 decoding and encoding, and the per-character
// Unicode properties that text fields need (simple upper-case mapping,
// white space). Malformed UTF-8 decodes to U+FFFD, one per bad byte.
#include <string>
#include <string_view>

namespace engine::unicode {

std::u32string Decode(std::string_view utf8);
std::string Encode(std::u32string_view codePoints);
void Append(std::string& utf8, char32_t codePoint);

// Whether the bytes are well-formed UTF-8: no stray, overlong or cut-short
// sequences, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Code points of UTF-8 text (a malformed byte counts as one).
int CodePointCount(std::string_view utf8);
// The first `limit` code points; the whole text for a limit of 0 or less.
std::string TruncateCodePoints(std::string_view utf8, int limit);
// The byte where code point `index` starts (0 before the first, the size
// past the last).
std::size_t ByteOffset(std::string_view utf8, int index);

// The one-character upper-case form (the simple case mapping): the
// character itself when it has none, so the length never changes.
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
// Unicode white space in the wide sense (blanks of every width, line and
// paragraph separators, tabs and line breaks).
bool IsWhiteSpace(char32_t c);
// Outside the basic multilingual plane (emoji and other supplementary
// characters), or a lone surrogate.
inline bool IsSupplementaryOrSurrogate(char32_t c) { return c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF); }

// Whether valid UTF-8 `utf8` is in Unicode normal form C.
bool IsNfc(std::string_view utf8);
// Valid UTF-8 `utf8` case-folded in its compatibility form (NFKC_Casefold):
// names that differ only in case, in full-width or other compatibility
// forms, or in normalisation give the same text.
std::string FoldForComparison(std::string_view utf8);

// The bytes with every control byte (below 0x20, and 0x7F) written as
// \xNN, so that a message quoting outside text is whole and readable
// wherever it is printed (a NUL cannot end it, an escape cannot steer the
// terminal).
std::string EscapeControlBytes(std::string_view bytes);

}  // namespace engine::unicode
