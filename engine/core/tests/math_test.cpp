// The vector and colour conversions whose edges the geometry relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math.h"

namespace engine {
namespace {

TEST(Math, NormalizeOrZeroGivesNoDirectionBetweenCoincidingPoints) {
  EXPECT_EQ(NormalizeOrZero(Vector3(0.0f)), Vector3(0.0f));
  EXPECT_EQ(NormalizeOrZero(Vector3(1e-6f, 0.0f, 0.0f)), Vector3(0.0f));
  EXPECT_EQ(NormalizeOrZero(Vector3(1e-5f, 0.0f, 0.0f)), Vector3(0.0f));  // no longer than 1e-5
  EXPECT_EQ(NormalizeOrZero(Vector3(0.0f, -3.0f, 4.0f)), Vector3(0.0f, -0.6f, 0.8f));
  EXPECT_EQ(NormalizeOrZero(Vector3(2e-5f, 0.0f, 0.0f)), Vector3(1.0f, 0.0f, 0.0f));
}

TEST(Math, TruncateToColor32ClampsAndCutsEachChannel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(TruncateToColor32(Color(0.5f, 0.999f, 1.5f, -1.0f)), Color32(127, 254, 255, 0));
  EXPECT_EQ(TruncateToColor32(Color(nan, 1.0f, 0.0f, 1.0f)), Color32(0, 255, 0, 255));
  EXPECT_EQ(Color32(Color(0.5f, 0.999f, 0, 1)), Color32(128, 255, 0, 255));  // the constructor rounds
}

}  // namespace
}  // namespace engine
