#include "engine/assets/binary_yaml.h"

#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'I', 'T', 'Y', 'B', 'I', 'N'};
enum Kind : std::uint8_t { kNull = 0, kText = 1, kList = 2, kMap = 3 };

class Writer {
 public:
  std::vector<std::uint8_t> out;

  void Uint(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Count(std::size_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max()) throw ArgumentException("a YAML value too large for its binary form");
    Uint(n, 4);
  }
  void Text(const std::string& s) {
    Count(s.size());
    out.insert(out.end(), s.begin(), s.end());
  }
  void Node(const YAML::Node& n, int depth) {
    if (depth > BinaryYaml::kMaxDepth) throw ArgumentException("a YAML document nested too deeply for its binary form");
    switch (n.Type()) {
      case YAML::NodeType::Null:
        out.push_back(kNull);
        return;
      case YAML::NodeType::Scalar:
        out.push_back(kText);
        Text(n.Scalar());
        return;
      case YAML::NodeType::Sequence:
        out.push_back(kList);
        Count(n.size());
        for (const auto& item : n) Node(item, depth + 1);
        return;
      case YAML::NodeType::Map:
        out.push_back(kMap);
        Count(n.size());
        for (const auto& kv : n) {
          if (!kv.first.IsScalar()) throw ArgumentException("a YAML key that is not text has no binary form");
          Text(kv.first.Scalar());
          Node(kv.second, depth + 1);
        }
        return;
      case YAML::NodeType::Undefined:
        break;
    }
    throw ArgumentException("an undefined YAML value has no binary form");
  }
};

class Reader {
 public:
  Reader(std::string_view bytes, const std::string& source) : b_(bytes), source_(source) {}

  YAML::Node Document() {
    pos_ = sizeof kMagic;
    const auto version = Uint(2);
    if (version != BinaryYaml::kVersion) Fail("unsupported version " + std::to_string(version));
    // Every map value and the root are made in one scratch list, so that all
    // nodes share one memory: linking a value into its map then costs the
    // same however large the value is, and no map is searched for its keys.
    YAML::Node scratch(YAML::NodeType::Sequence);
    scratch_ = &scratch;
    YAML::Node root = NewNode();
    Fill(root, 0);
    if (pos_ != b_.size()) Fail(std::to_string(b_.size() - pos_) + " bytes after the document");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw BinaryYamlFormatException(source_ + ": binary YAML damaged at byte " + std::to_string(pos_) + ": " + why);
  }
  std::uint64_t Uint(int bytes) {
    if (b_.size() - pos_ < static_cast<std::size_t>(bytes)) Fail("cut short");
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += bytes;
    return v;
  }
  // A count of items that each take at least `least` bytes: never more than
  // the bytes left can hold.
  std::size_t Count(std::size_t least) {
    const std::size_t n = Uint(4);
    if (n > (b_.size() - pos_) / least) Fail("a count of " + std::to_string(n) + " runs past the end");
    return n;
  }
  std::string Text() {
    const std::size_t n = Count(1);
    std::string s(b_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  YAML::Node NewNode() {
    YAML::Node node = (*scratch_)[made_++];
    node = "";  // defined, so that the list takes the next one
    return node;
  }
  // Fills `into`, a node of the document's memory, with the next node.
  void Fill(YAML::Node into, int depth) {
    if (depth > BinaryYaml::kMaxDepth) Fail("nested too deeply");
    switch (Uint(1)) {
      case kNull:
        into = YAML::Node(YAML::NodeType::Null);
        return;
      case kText:
        into = Text();
        return;
      case kList:
        into = YAML::Node(YAML::NodeType::Sequence);
        for (std::size_t i = 0, n = Count(1); i < n; ++i) Fill(into[i], depth + 1);
        return;
      case kMap:
        into = YAML::Node(YAML::NodeType::Map);
        for (std::size_t i = 0, n = Count(5); i < n; ++i) {
          // As the YAML parser does, a repeated key is kept: lookups find
          // its first value.
          const std::string key = Text();
          YAML::Node value = NewNode();
          Fill(value, depth + 1);
          into.force_insert(key, value);
        }
        return;
      default:
        --pos_;
        Fail("unknown kind " + std::to_string(static_cast<unsigned char>(b_[pos_])));
    }
  }

  std::string_view b_;
  const std::string& source_;
  std::size_t pos_ = 0;
  YAML::Node* scratch_ = nullptr;
  std::size_t made_ = 0;
};

}  // namespace

bool BinaryYaml::Is(std::string_view bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::vector<std::uint8_t> BinaryYaml::Encode(const YAML::Node& root) {
  Writer w;
  w.out.assign(kMagic, kMagic + sizeof kMagic);
  w.Uint(kVersion, 2);
  w.Node(root, 0);
  return std::move(w.out);
}

YAML::Node BinaryYaml::Decode(std::string_view bytes, const std::string& sourceName) {
  if (!Is(bytes)) throw BinaryYamlFormatException(sourceName + ": not binary YAML (no SKITYBIN mark)");
  return Reader(bytes, sourceName).Document();
}

}  // namespace engine
