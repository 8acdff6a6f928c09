#include <gtest/gtest.h>

#include "engine/core/unicode.h"

namespace engine::unicode {
namespace {

TEST(Unicode, DecodesEncodesAndCountsCodePoints) {
  const std::string text = "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!";  // h é € 😀 !
  const std::u32string cps = Decode(text);
  EXPECT_EQ(cps, (std::u32string{U'h', U'\u00E9', U'\u20AC', U'\U0001F600', U'!'}));
  EXPECT_EQ(Encode(cps), text);
  EXPECT_EQ(CodePointCount(text), 5);
  EXPECT_EQ(TruncateCodePoints(text, 3), "h\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(TruncateCodePoints(text, 0), text);
  EXPECT_EQ(ByteOffset(text, 4), text.size() - 1);
  EXPECT_EQ(ByteOffset(text, 99), text.size());
}

TEST(Unicode, MalformedBytesBecomeOneReplacementEach) {
  // A lone continuation byte, a sequence cut short by ASCII, an overlong
  // slash and a sequence cut off at the end.
  const std::u32string cps = Decode("\x80" "a\xE2\x82" "b\xC0\xAF\xF0\x9F");
  EXPECT_EQ(cps, (std::u32string{0xFFFD, U'a', 0xFFFD, 0xFFFD, U'b', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}));
  EXPECT_EQ(CodePointCount("\x80" "a"), 2);
}

TEST(Unicode, ValidUtf8IsWellFormedThroughout) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));  // U+FFFD itself
  for (const char* bad : {"\x80", "a\xE2\x82", "\xC0\xAF", "\xF0\x9F", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

TEST(Unicode, UpperCaseIsOneCharacterForOne) {
  EXPECT_EQ(ToUpper(U'a'), U'A');
  EXPECT_EQ(ToUpper(U'\u00E9'), U'\u00C9');  // é
  EXPECT_EQ(ToUpper(U'\u00DF'), U'\u00DF');  // ß has no one-letter capital
  EXPECT_EQ(ToUpper(U'\u0149'), U'\u0149');  // ŉ neither
  EXPECT_EQ(ToUpper(U'\u03C3'), U'\u03A3');  // σ
  EXPECT_EQ(ToUpper(U'7'), U'7');
  EXPECT_EQ(ToLower(U'\u00C9'), U'\u00E9');
}

TEST(Unicode, WhiteSpaceIsTheWideClass) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\u00A0', U'\u2003', U'\u2028', U'\u3000', U'\u0085'}) {
    EXPECT_TRUE(IsWhiteSpace(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'a', U'_', U'\u200B', U'\u00AD'}) EXPECT_FALSE(IsWhiteSpace(c)) << static_cast<unsigned>(c);
}

TEST(Unicode, ControlBytesAreEscapedAndTheRestKept) {
  EXPECT_EQ(EscapeControlBytes(std::string("a\0b\x1b[2J\x7f\n", 9)), "a\\x00b\\x1b[2J\\x7f\\x0a");
  EXPECT_EQ(EscapeControlBytes("h\xC3\xA9 ~"), "h\xC3\xA9 ~");  // UTF-8 and printable ASCII as they are
  EXPECT_EQ(EscapeControlBytes(""), "");
}

}  // namespace
}  // namespace engine::unicode
