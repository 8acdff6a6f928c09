#pragma once
// Run-length encoding of fill masks, and the bit set the flood fill marks
// its visited pixels in.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace DrawSystem {

class RLE {
 public:
  // `count` copies of `data`; counts run from 1 to 65,535.
  struct Node {
    std::uint16_t count = 0;
    std::uint8_t data = 0;
    bool operator==(const Node&) const = default;
  };

  // An encoded byte string: its decoded length and its runs, in order.
  class Encoded {
   public:
    Encoded() = default;
    Encoded(int length, std::vector<Node> nodes) : _length(length), _nodes(std::move(nodes)) {}
    int Length() const { return _length; }
    const std::vector<Node>& Nodes() const { return _nodes; }
    // The size it stands for: four bytes of length and three per run.
    std::size_t LogicalSize() const { return 4 + 3 * _nodes.size(); }

   private:
    int _length = 0;
    std::vector<Node> _nodes;
  };

  // Throws engine::ArgumentException for no bytes.
  static Encoded Encode(const std::vector<std::uint8_t>& bytes);
  // Throws engine::ArgumentException when the runs do not add up to the
  // length (or a run is empty, or the length is negative): damaged data is
  // refused before anything is written.
  static std::vector<std::uint8_t> Decode(const Encoded& encoded);
};

// A fixed set of `length` bits, all clear at first.
class BitField {
 public:
  explicit BitField(int length);
  bool Get(int i) const { return (_data[static_cast<std::size_t>(i) >> 3] >> (i & 7)) & 1; }
  void SetTrue(int i) { _data[static_cast<std::size_t>(i) >> 3] |= static_cast<std::uint8_t>(1u << (i & 7)); }
  void Set(int i, bool value) {
    auto& b = _data[static_cast<std::size_t>(i) >> 3];
    if (value) {
      b |= static_cast<std::uint8_t>(1u << (i & 7));
    } else {
      b &= static_cast<std::uint8_t>(~(1u << (i & 7)));
    }
  }
  const std::vector<std::uint8_t>& Bytes() const { return _data; }

 private:
  std::vector<std::uint8_t> _data;
};

}  // namespace DrawSystem
