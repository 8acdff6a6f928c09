/*
 * Parses hit lines by recursive descent. ReadHits takes a file line by line, and ParseHitLine runs
 * a fresh Parser over each one to fill a HitRecord. The parser methods share one cursor that moves
 * forward through the line, and they return false at the first mismatch without backing up. A
 * failed parse therefore leaves a half-filled record, which ParseHitLine discards.
 */
#pragma once
// Test helper: reads the tracker's hit file back into records. It accepts
// only the JSON that the tracker writes (one flat object a line, one nested
// object of texts for "cd"), and fails the test on anything else.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::analytics::testing {

// The optional fields tell an absent field from an empty one. `time` and `hit` cannot: they are
// empty in both cases.
struct HitRecord {
  std::string time;
  std::string hit;  // "session_start", "event", "exception"
  std::optional<std::string> category, action, label, description;
  std::optional<std::int64_t> value;
  std::optional<bool> fatal;
  std::map<std::string, std::string> cd;
};

namespace detail {

class Parser {
 public:
  // Keeps a reference, so the string must outlive the parser.
  explicit Parser(const std::string& s) : s_(s) {}

  // The whole line must be used up, so text after the closing brace is an error. So is a trailing
  // comma, since another key must follow it, and a space after a colon that precedes a text.
  bool Object(HitRecord& r) {
    if (!Eat('{')) return false;
    if (Eat('}')) return AtEnd();
    do {
      std::string key;
      if (!String(key) || !Eat(':')) return false;
      if (!Field(key, r)) return false;
    } while (Eat(','));
    return Eat('}') && AtEnd();
  }

 private:
  // An unknown key is refused, so a new field in the tracker's lines must be added here as well. A
  // repeated key overwrites the earlier value.
  bool Field(const std::string& key, HitRecord& r) {
    if (key == "cd") return Dimensions(r.cd);
    if (key == "value") {
      std::int64_t v = 0;
      if (!Integer(v)) return false;
      r.value = v;
      return true;
    }
    if (key == "fatal") {
      // The comma expression steps over the literal, stores the value and returns true.
      if (s_.compare(i_, 4, "true") == 0) return (i_ += 4, r.fatal = true, true);
      if (s_.compare(i_, 5, "false") == 0) return (i_ += 5, r.fatal = false, true);
      return false;
    }
    std::string text;
    if (!String(text)) return false;
    if (key == "time") r.time = text;
    else if (key == "hit") r.hit = text;
    else if (key == "category") r.category = text;
    else if (key == "action") r.action = text;
    else if (key == "label") r.label = text;
    else if (key == "description") r.description = text;
    else return false;
    return true;
  }
  bool Dimensions(std::map<std::string, std::string>& out) {
    if (!Eat('{')) return false;
    if (Eat('}')) return true;
    do {
      std::string k, v;
      if (!String(k) || !Eat(':') || !String(v)) return false;
      out[k] = v;
    } while (Eat(','));
    return Eat('}');
  }
  bool Integer(std::int64_t& v) {
    std::size_t used = 0;
    try {
      // `used` tells how far the number reached: for `5,"cd"` it is 1, which leaves the cursor on
      // the comma. stoll throws when there is no number or it does not fit, and the catch turns
      // that into a failed parse.
      v = std::stoll(s_.substr(i_), &used);
    } catch (...) {
      return false;
    }
    i_ += used;
    return true;
  }
  // Writes a code point as one to four UTF-8 bytes. For U+00E9, 0xE9 >> 6 is 3, giving C3, and the
  // low six bits 0x29 give A9.
  static void PutUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Appends to `out` without clearing it, so callers pass an empty string. Text that ends before
  // the closing quote is refused.
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      // The cast matters where char is signed: bytes of UTF-8 text would be negative there and
      // count as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;  // raw control characters are not JSON
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          PutUtf8(out, static_cast<std::uint32_t>(std::stoul(s_.substr(i_, 4), nullptr, 16)));
          i_ += 4;
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool AtEnd() const { return i_ == s_.size(); }

  const std::string& s_;
  std::size_t i_ = 0;
};

}  // namespace detail

inline std::optional<HitRecord> ParseHitLine(const std::string& line) {
  HitRecord r;
  detail::Parser p(line);
  if (!p.Object(r)) return std::nullopt;
  return r;
}

// Every line of `path` (none when the file is missing); a line that does not
// parse fails the calling test.
inline std::vector<HitRecord> ReadHits(const std::filesystem::path& path) {
  std::vector<HitRecord> hits;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    auto r = ParseHitLine(line);
    // EXPECT lets the remaining lines be read after a bad one, and ASSERT would not compile in a
    // function that returns a value. The bad line is missing from the result, so size checks fail
    // too.
    EXPECT_TRUE(r.has_value()) << "not a hit line: " << line;
    if (r) hits.push_back(std::move(*r));
  }
  return hits;
}

}  // namespace platform::analytics::testing
