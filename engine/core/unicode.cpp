/*
 * Converts between UTF-8 and code points with its own bit work, and leaves case, white space and
 * normalisation to ICU. The functions that walk UTF-8 share DecodeAt and step by the length it
 * reports, which is at least 1, so they end on malformed input and agree on where each code point
 * starts. ICU's normaliser takes UTF-16, so IsNfc and FoldForComparison go through ToUtf16 first.
 */
#include "engine/core/unicode.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <vector>

namespace engine::unicode {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at `i`, and its length in bytes (1 for a bad byte).
char32_t DecodeAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Stays 1 on the early returns below, so after a bad sequence decoding resumes at the very next
  // byte.
  length = 1;
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  // The smallest value that needs this many bytes. C0 AF would give 0x2F, which is below 0x80, so
  // it is refused.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) return kReplacement;  // cut short
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF) return kReplacement;  // overlong or out of range
  length = static_cast<std::size_t>(extra) + 1;
  return c;
}

}  // namespace

std::u32string Decode(std::string_view s) {
  std::u32string out;
  // A code point takes at least one byte, so this is always room enough.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 1;
    out.push_back(DecodeAt(s, i, n));
    i += n;
  }
  return out;
}

void Append(std::string& out, char32_t c) {
  // The replacement then takes the three-byte branch. Surrogates are not replaced; they are
  // written there as they stand.
  if (c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // The lead byte takes the bits above the low six: U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) Append(out, c);
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 1;
    const char32_t c = DecodeAt(s, i, n);
    // A high byte of length 1 can only be a bad one. Comparing with U+FFFD instead would also
    // refuse that character where it is properly encoded, in three bytes.
    if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    // DecodeAt lets surrogates through: ED A0 80 gives 0xD800 with length 3.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    i += n;
  }
  return true;
}

int CodePointCount(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    std::size_t len = 1;
    DecodeAt(s, i, len);
    i += len;
  }
  return n;
}

std::size_t ByteOffset(std::string_view s, int index) {
  std::size_t i = 0;
  // In "éa" index 1 gives byte 2, as the first letter takes two bytes. A negative index gives 0.
  for (int n = 0; i < s.size() && n < index; ++n) {
    std::size_t len = 1;
    DecodeAt(s, i, len);
    i += len;
  }
  return i;
}

std::string TruncateCodePoints(std::string_view s, int limit) {
  if (limit <= 0) return std::string(s);
  // The cut falls between code points, though it can still part a combining mark from its base
  // letter.
  return std::string(s.substr(0, ByteOffset(s, limit)));
}

char32_t ToUpper(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }
char32_t ToLower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

bool IsWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

namespace {

// `utf8` as UTF-16 for ICU; empty with `ok` false when it is not UTF-8.
std::vector<UChar> ToUtf16(std::string_view utf8, bool& ok) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // With no buffer the call only measures, and reports an overflow as it does so. The status must
  // be reset before the next call, because ICU functions do nothing when handed a failure.
  u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  // The extra unit leaves room for the terminator and keeps the buffer non-empty for empty text.
  std::vector<UChar> out(static_cast<std::size_t>(length) + 1);
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(), static_cast<int32_t>(utf8.size()),
                &status);
  ok = U_SUCCESS(status);
  out.resize(ok ? static_cast<std::size_t>(length) : 0);
  return out;
}

}  // namespace

bool IsNfc(std::string_view utf8) {
  bool ok = false;
  const std::vector<UChar> text = ToUtf16(utf8, ok);
  if (!ok) return false;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return false;
  const UBool normal = unorm2_isNormalized(nfc, text.data(), static_cast<int32_t>(text.size()), &status);
  return U_SUCCESS(status) && normal;
}

std::string FoldForComparison(std::string_view utf8) {
  bool ok = false;
  const std::vector<UChar> text = ToUtf16(utf8, ok);
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
  // Here and at the later failures the text comes back unfolded, so the caller gets no sign of the
  // error.
  if (!ok || U_FAILURE(status)) return std::string(utf8);
  // A first guess at the room needed. If it is too small, the call returns the full length and the
  // second one runs with exactly that.
  std::vector<UChar> out(text.size() * 4 + 16);
  int32_t length = unorm2_normalize(fold, text.data(), static_cast<int32_t>(text.size()), out.data(),
                                    static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = unorm2_normalize(fold, text.data(), static_cast<int32_t>(text.size()), out.data(),
                              static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return std::string(utf8);
  std::string result;
  int32_t bytes = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &bytes, out.data(), length, &status);
  result.resize(static_cast<std::size_t>(bytes));
  status = U_ZERO_ERROR;
  // The buffer has no room for a terminator; ICU reports that as a warning, which U_SUCCESS
  // accepts.
  u_strToUTF8(result.data(), bytes, &bytes, out.data(), length, &status);
  return U_SUCCESS(status) ? result : std::string(utf8);
}

std::string EscapeControlBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  // Unsigned matters: as negative chars, the bytes of non-ASCII UTF-8 would fall below 0x20 and be
  // escaped too.
  for (unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // High digit first: 0x1b is written as \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace engine::unicode
