// The add cell's character sets: which list applies when, and what makes
// the read fail.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/core/random.h"

#include "screens/menu/button_character_sets.h"

namespace Skitmaster {
namespace {

using Sets = ButtonCharacterSets;

std::tm At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  return t;
}

const char* kYaml = R"(
ButtonCharacterSets:
  - {Left: A, Middle: B, Right: C}
Promotions:
  - Date: 2026-12-24
    ButtonCharacterSets: [{Left: Early, Middle: Bird, Right: One}]
  - Date: 2026-12-31 23:59:59
    ButtonCharacterSets: [{Left: Last, Middle: Day, Right: Two}]
  - Date: 2026-12-01
    ButtonCharacterSets: [{Left: Later, Middle: Listed, Right: Sooner}]
)";

std::string MiddleAt(const std::tm& now) { return *Sets::CalcCurrentSets(Sets::Read(kYaml), now).at(0).Middle; }

TEST(ButtonCharacterSets, TheFirstPromotionStillAheadWinsUntilItsMomentHasPassed) {
  const struct {
    std::tm now;
    const char* middle;
  } cases[] = {
      // Both ahead: the one listed first, though a later one ends sooner.
      {At(2026, 11, 20), "Bird"},
      // A bare date is midnight at its start: the same day later on has passed it.
      {At(2026, 12, 24, 0, 0, 0), "Bird"},
      {At(2026, 12, 24, 0, 0, 1), "Day"},
      // 23:59:59 covers the whole day.
      {At(2026, 12, 31, 23, 59, 59), "Day"},
      // All passed: the everyday sets.
      {At(2027, 1, 1), "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(MiddleAt(c.now), c.middle) << c.middle;
}

TEST(ButtonCharacterSets, KeysAreStrictAndPromotionsAreRequired) {
  // An empty list of promotions is valid; the keys' order does not matter.
  const auto sets = Sets::CalcCurrentSets(Sets::Read("Promotions: []\nButtonCharacterSets: [{Right: R, Left: L, Middle: M}]"),
                                          At(2026, 1, 1));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(*sets[0].Left, "L");
  EXPECT_EQ(*sets[0].Right, "R");
  // A single set is always the pick.
  EXPECT_EQ(*Sets::GetRandomButtonCharacterSet("Promotions: []\nButtonCharacterSets: [{Left: L, Middle: M, Right: R}]").Middle,
            "M");
  for (const char* bad : {
           "ButtonCharacterSets: [{Left: L, Middle: M, Right: R}]",                        // no Promotions
           "Promotions: []\nButtonCharacterSets: []",                                      // nothing to pick
           "Promotions: []\nButtonCharacterSets: [{Left: L, Centre: M, Right: R}]",        // unknown key
           "Promotions: []\nExtra: 1\nButtonCharacterSets: [{Left: L}]",                   // unknown root key
           "Promotions: [{Date: someday, ButtonCharacterSets: []}]\nButtonCharacterSets: []",  // not a date
           "Promotions: [\n",                                                              // malformed
       }) {
    EXPECT_THROW(Sets::GetRandomButtonCharacterSet(bad), std::runtime_error) << bad;
  }
}

// The pick on the shipped sets follows the run's random source: the same
// seed (a headless run) gives the same characters, other seeds (launches in
// a window) give others, and every everyday set turns up.
TEST(ButtonCharacterSets, ThePickOnTheShippedSetsFollowsTheRunsRandomSource) {
  std::ifstream in(SKIT_BUTTON_CHARACTER_SETS);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty());
  const auto middleFor = [&](std::uint64_t seed) {
    engine::Random::SetSeed(seed);
    return Sets::GetRandomButtonCharacterSet(text.str()).Middle.value_or("");
  };
  const std::string headless = middleFor(engine::Random::kHeadlessSeed);
  EXPECT_EQ(middleFor(engine::Random::kHeadlessSeed), headless);
  std::set<std::string> seen;
  for (std::uint64_t launch = 1; launch <= 40; ++launch) seen.insert(middleFor(launch * 7919u));
  const auto current = Sets::CalcCurrentSets(Sets::Read(text.str()));
  EXPECT_EQ(seen.size(), current.size());
  engine::Random::SetSeed(engine::Random::kHeadlessSeed);
}

}  // namespace
}  // namespace Skitmaster
