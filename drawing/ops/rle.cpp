/*
 * Packs bytes into runs, expands them again once the run counts have been checked against the
 * stated length, and sizes the bit set.
 */
#include "drawing/ops/rle.h"

#include <cstring>
#include <string>

#include "engine/core/exception.h"
#include "engine/core/log.h"

namespace DrawSystem {

RLE::Encoded RLE::Encode(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) throw engine::ArgumentException("RLE.Encode: nothing to encode");
  std::vector<Node> nodes;
  // The count starts at 0 because the loop visits the first byte again: the bytes 5, 5, 7 give the
  // runs (2, 5) and (1, 7).
  Node current{0, bytes[0]};
  for (std::uint8_t b : bytes) {
    // A full run is closed early because the count has 16 bits: 70,000 equal bytes become runs of
    // 65,535 and 4,465.
    if (b == current.data && current.count < 65535) {
      ++current.count;
    } else {
      nodes.push_back(current);
      current = Node{1, b};
    }
  }
  nodes.push_back(current);
  engine::Log::Info("rle - raw size:" + std::to_string(bytes.size()) +
                    " encoded size:" + std::to_string(3 * nodes.size() + 4));
  return Encoded(static_cast<int>(bytes.size()), std::move(nodes));
}

std::vector<std::uint8_t> RLE::Decode(const Encoded& encoded) {
  if (encoded.Length() < 0) throw engine::ArgumentException("RLE.Decode: negative length");
  std::size_t total = 0;
  for (const Node& n : encoded.Nodes()) {
    if (n.count == 0) throw engine::ArgumentException("RLE.Decode: an empty run");
    total += n.count;
  }
  if (total != static_cast<std::size_t>(encoded.Length())) {
    throw engine::ArgumentException("RLE.Decode: the runs hold " + std::to_string(total) + " bytes, not " +
                                    std::to_string(encoded.Length()));
  }
  // The buffer is sized from the same counts the loop below adds up, so the runs fill it exactly.
  std::vector<std::uint8_t> out(total);
  std::size_t at = 0;
  for (const Node& n : encoded.Nodes()) {
    std::memset(out.data() + at, n.data, n.count);
    at += n.count;
  }
  return out;
}

BitField::BitField(int length) {
  if (length < 0) throw engine::ArgumentException("BitField: negative length");
  // The extra byte covers a partial last group: length 8 takes two bytes, and length 0 still takes
  // one.
  _data.assign(static_cast<std::size_t>(length) / 8 + 1, 0);
}

}  // namespace DrawSystem
