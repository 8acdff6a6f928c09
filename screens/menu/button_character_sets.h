#pragma once
// The three stock characters that stand around the main menu's add cell,
// read from a small YAML text resource: everyday sets, and dated
// promotions whose sets apply until their date has passed. Each entry of
// the main menu picks one set of the current list at random.
//
//   ButtonCharacterSets:
//     - {Left: Bolt, Middle: Astro, Right: Zib}
//   Promotions:
//     - Date: 2026-12-31 23:59:59
//       ButtonCharacterSets: [{Left: ..., Middle: ..., Right: ...}]
//
// The keys are exactly these names; any other key, or a missing Promotions
// list, makes the read fail.
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Skitmaster {

class ButtonCharacterSets {
 public:
  // The resource the main menu reads.
  static constexpr const char* RESOURCE = "UI/ButtonCharacterSets";

  class ButtonCharacterSet {
   public:
    std::optional<std::string> Middle;
    std::optional<std::string> Left;
    std::optional<std::string> Right;
  };
  class ButtonCharacterSetPromotion {
   public:
    // The last moment the promotion applies, in local time.
    std::optional<std::tm> Date;
    std::optional<std::vector<ButtonCharacterSet>> ButtonCharacterSets;
  };
  class ButtonCharacterSetCollection {
   public:
    std::optional<std::vector<ButtonCharacterSetPromotion>> Promotions;
    std::optional<std::vector<ButtonCharacterSet>> ButtonCharacterSets;
  };

  // Reads the text; throws std::runtime_error for malformed YAML, an
  // unknown key or a date it cannot read.
  static ButtonCharacterSetCollection Read(std::string_view yamlText);
  // A set of the current list at a uniformly random index, drawn from the
  // run's random source (engine::Random). Throws
  // std::runtime_error when Promotions is missing or the chosen list is
  // missing or empty.
  static ButtonCharacterSet GetRandomButtonCharacterSet(std::string_view yamlText);
  // The sets of the first promotion whose date is `now` or later, else the
  // everyday sets. `now` is local time.
  static std::vector<ButtonCharacterSet> CalcCurrentSets(const ButtonCharacterSetCollection& collection, std::tm now);
  static std::vector<ButtonCharacterSet> CalcCurrentSets(const ButtonCharacterSetCollection& collection);
};

}  // namespace Skitmaster
