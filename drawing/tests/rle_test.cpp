/*
 * Checks the run-length encoding of byte masks in both directions, and the packed bit field.
 * Encoding splits a long run into several nodes, and decoding accepts only runs that add up to the
 * stored length exactly.
 */
#include <gtest/gtest.h>

#include "drawing/ops/rle.h"
#include "engine/core/exception.h"

namespace DrawSystem {
namespace {

using Nodes = std::vector<RLE::Node>;

struct EncodeCase {
  const char* name;
  std::vector<std::uint8_t> input;
  Nodes nodes;
};

TEST(Rle, EncodesRunsAndDecodesThemBack) {
  // A node counts at most 65535 bytes, so 70,000 zeros become 65535 + 4465, and one byte over the
  // limit needs a second node.
  const std::vector<EncodeCase> cases = {
      {"70,000 zeros", std::vector<std::uint8_t>(70000, 0), {{65535, 0}, {4465, 0}}},
      {"a run of exactly 65,536", std::vector<std::uint8_t>(65536, 9), {{65535, 9}, {1, 9}}},
      {"a run of exactly 65,535", std::vector<std::uint8_t>(65535, 9), {{65535, 9}}},
      {"1, 1, 2", {1, 1, 2}, {{2, 1}, {1, 2}}},
      {"one byte", {255}, {{1, 255}}},
      {"alternating", {0, 255, 0, 127}, {{1, 0}, {1, 255}, {1, 0}, {1, 127}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RLE::Encoded e = RLE::Encode(c.input);
    EXPECT_EQ(e.Length(), static_cast<int>(c.input.size()));
    EXPECT_EQ(e.Nodes(), c.nodes);
    // The size counts 4 bytes for the length and 3 per node, so the 70,000 zeros take 4 + 3 * 2 =
    // 10.
    EXPECT_EQ(e.LogicalSize(), 4 + 3 * c.nodes.size());
    EXPECT_EQ(RLE::Decode(e), c.input);
  }
  // Encode refuses empty input, although Decode turns an encoding of length 0 without runs into an
  // empty result.
  EXPECT_THROW(RLE::Encode({}), engine::ArgumentException);
}

TEST(Rle, RefusesDamagedEncodingsWithoutWritingPastTheLength) {
  struct Damaged {
    const char* name;
    RLE::Encoded encoded;
  };
  // The empty run is refused even though its other run already fills the length of 2.
  const std::vector<Damaged> cases = {
      {"runs longer than the length", RLE::Encoded(3, {{2, 1}, {2, 2}})},
      {"runs shorter than the length", RLE::Encoded(70000, {{65535, 0}})},
      {"an empty run", RLE::Encoded(2, {{2, 1}, {0, 5}})},
      {"a negative length", RLE::Encoded(-1, {})},
      {"a length and no runs", RLE::Encoded(4, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(RLE::Decode(c.encoded), engine::ArgumentException);
  }
  EXPECT_TRUE(RLE::Decode(RLE::Encoded(0, {})).empty());
}

TEST(BitField, HoldsOneBitPerIndexLowestBitFirst) {
  BitField eight(8);
  // The field takes n / 8 + 1 bytes, so eight bits use two bytes and the second holds none of
  // them.
  EXPECT_EQ(eight.Bytes().size(), 2u);
  eight.SetTrue(7);
  // Index 7 is the top bit of byte 0, giving 0x80; index 0 adds 1 to make 0x81.
  EXPECT_EQ(eight.Bytes()[0], 0x80);
  eight.SetTrue(0);
  EXPECT_EQ(eight.Bytes()[0], 0x81);
  EXPECT_TRUE(eight.Get(7));
  EXPECT_FALSE(eight.Get(6));
  eight.Set(7, false);
  EXPECT_FALSE(eight.Get(7));
  EXPECT_TRUE(eight.Get(0));

  BitField big(3640 * 2048);
  EXPECT_EQ(big.Bytes().size(), 3640u * 2048u / 8u + 1u);
  big.SetTrue(3640 * 2048 - 1);
  EXPECT_TRUE(big.Get(3640 * 2048 - 1));
  EXPECT_FALSE(big.Get(3640 * 2048 - 2));
}

}  // namespace
}  // namespace DrawSystem
