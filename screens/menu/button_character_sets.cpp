/*
 * Turns the YAML text of the menu's character sets into typed collections and picks the set to
 * show now. Read checks keys and shapes strictly but leaves absent or null lists unset;
 * CalcCurrentSets then chooses between promotions and everyday sets, and it is there that a
 * missing list becomes an error. GetRandomButtonCharacterSet chains the two and draws one entry.
 * Nothing is cached, so a call parses the text afresh.
 */
#include "screens/menu/button_character_sets.h"

#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <initializer_list>
#include <stdexcept>

#include "engine/core/random.h"

namespace Skitmaster {

namespace {

// A misspelt key throws instead of passing for an absent value. The key lists given here have to
// match what the callers look up, so a new field needs its name added in both places.
void CheckKeys(const YAML::Node& n, std::initializer_list<const char*> keys, const std::string& where) {
  if (!n.IsMap()) throw std::runtime_error(where + ": a mapping is expected");
  for (const auto& kv : n) {
    const std::string key = kv.first.as<std::string>();
    bool known = false;
    for (const char* k : keys) known |= key == k;
    if (!known) throw std::runtime_error(where + ": unknown key '" + key + "'");
  }
}

// An absent key and an explicit null both give nullopt; a list or a mapping throws. Whether a
// character of that name exists is not checked here.
std::optional<std::string> Name(const YAML::Node& n, const char* key) {
  if (!n[key] || n[key].IsNull()) return std::nullopt;
  if (!n[key].IsScalar()) throw std::runtime_error(std::string("button character set: '") + key + "' is a name");
  return n[key].Scalar();
}

// "YYYY-MM-DD" (midnight at its start) or "YYYY-MM-DD HH:MM:SS" (also with a
// "T" between), local time.
std::tm ParseDate(const std::string& text) {
  std::tm t{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep = 0, tail = 0;
  // The count of filled fields tells the forms apart: "2026-12-31" gives 3 and "2026-12-31
  // 23:59:59" gives 7. Trailing text fills tail and makes 8, which is refused, as is a time cut
  // off after its hour (5).
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &y, &mo, &d, &sep, &h, &mi, &s, &tail);
  const bool dateOnly = n == 3;
  const bool dateTime = n == 7 && (sep == ' ' || sep == 'T');
  if (!dateOnly && !dateTime) throw std::runtime_error("promotion: '" + text + "' is not a date");
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) {
    throw std::runtime_error("promotion: '" + text + "' is not a date");
  }
  // std::tm counts years from 1900 and months from 0, so 2026-12-31 is stored as year 126, month
  // 11, day 31.
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  return t;
}

std::vector<ButtonCharacterSets::ButtonCharacterSet> Sets(const YAML::Node& list, const std::string& where) {
  if (!list.IsSequence()) throw std::runtime_error(where + ": a list of sets is expected");
  std::vector<ButtonCharacterSets::ButtonCharacterSet> out;
  for (const auto& n : list) {
    CheckKeys(n, {"Middle", "Left", "Right"}, where);
    out.push_back({Name(n, "Middle"), Name(n, "Left"), Name(n, "Right")});
  }
  return out;
}

// Field by field, so that the order of two local times does not depend on
// the zone's rules.
bool NotAfter(const std::tm& a, const std::tm& b) {
  // Most significant field first, so the first difference decides. Equal times fall through to
  // true, which keeps a promotion valid through its last second.
  const int fa[] = {a.tm_year, a.tm_mon, a.tm_mday, a.tm_hour, a.tm_min, a.tm_sec};
  const int fb[] = {b.tm_year, b.tm_mon, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec};
  for (int i = 0; i < 6; ++i) {
    if (fa[i] != fb[i]) return fa[i] < fb[i];
  }
  return true;
}

}  // namespace

ButtonCharacterSets::ButtonCharacterSetCollection ButtonCharacterSets::Read(std::string_view yamlText) {
  YAML::Node root;
  try {
    root = YAML::Load(std::string(yamlText));
  } catch (const YAML::Exception& e) {
    throw std::runtime_error(std::string("button character sets: ") + e.what());
  }
  ButtonCharacterSetCollection c;
  // Empty text gives an empty collection, not an error; CalcCurrentSets then throws for the
  // missing Promotions.
  if (!root || root.IsNull()) return c;
  CheckKeys(root, {"Promotions", "ButtonCharacterSets"}, "button character sets");
  if (root["ButtonCharacterSets"] && !root["ButtonCharacterSets"].IsNull()) {
    c.ButtonCharacterSets = Sets(root["ButtonCharacterSets"], "button character sets");
  }
  if (const YAML::Node p = root["Promotions"]; p && !p.IsNull()) {
    if (!p.IsSequence()) throw std::runtime_error("button character sets: Promotions is a list");
    // Set before the loop so that an empty list still counts as present: CalcCurrentSets accepts
    // it and moves on to the everyday sets.
    c.Promotions.emplace();
    for (const auto& n : p) {
      CheckKeys(n, {"Date", "ButtonCharacterSets"}, "promotion");
      ButtonCharacterSetPromotion promotion;
      if (n["Date"] && !n["Date"].IsNull()) promotion.Date = ParseDate(n["Date"].Scalar());
      if (n["ButtonCharacterSets"] && !n["ButtonCharacterSets"].IsNull()) {
        promotion.ButtonCharacterSets = Sets(n["ButtonCharacterSets"], "promotion");
      }
      c.Promotions->push_back(std::move(promotion));
    }
  }
  return c;
}

std::vector<ButtonCharacterSets::ButtonCharacterSet> ButtonCharacterSets::CalcCurrentSets(
    const ButtonCharacterSetCollection& collection, std::tm now) {
  if (!collection.Promotions) throw std::runtime_error("button character sets: the Promotions list is missing");
  // List order decides, not the nearest date: with promotions ending on 31 December and 31
  // October, listed in that order, the first one applies on 1 October.
  for (const auto& promotion : *collection.Promotions) {
    // A promotion without a date has passed long ago.
    if (promotion.Date && NotAfter(now, *promotion.Date)) {
      if (!promotion.ButtonCharacterSets) throw std::runtime_error("promotion: no sets");
      return *promotion.ButtonCharacterSets;
    }
  }
  if (!collection.ButtonCharacterSets) throw std::runtime_error("button character sets: no everyday sets");
  return *collection.ButtonCharacterSets;
}

std::vector<ButtonCharacterSets::ButtonCharacterSet> ButtonCharacterSets::CalcCurrentSets(
    const ButtonCharacterSetCollection& collection) {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  return CalcCurrentSets(collection, now);
}

ButtonCharacterSets::ButtonCharacterSet ButtonCharacterSets::GetRandomButtonCharacterSet(std::string_view yamlText) {
  const std::vector<ButtonCharacterSet> sets = CalcCurrentSets(Read(yamlText));
  // Without this check the upper bound below would be -1 and the index meaningless.
  if (sets.empty()) throw std::runtime_error("button character sets: the current list is empty");
  // The run's random source: fresh faces at every launch in a window, the
  // same ones in a headless run.
  return sets[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sets.size()) - 1))];
}

}  // namespace Skitmaster
