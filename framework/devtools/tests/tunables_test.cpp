/*
 * Checks tunables in both kinds of build and the setting of values by text. In a development build
 * holders of the same name share one library entry, while in a release build each holder keeps its
 * own value. The library outlives a single test, so the fixture empties it before and after each
 * one.
 */
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "framework/build_settings/dev_options.h"
#include "framework/devtools/tunables.h"

namespace Skitmaster {
namespace {

class Tunables : public ::testing::Test {
 protected:
  Tunables() { DValLibraryTesting::Reset(); }
  ~Tunables() override { DValLibraryTesting::Reset(); }
  DValLibrary& library = DValLibrary::Instance();
};

TEST_F(Tunables, InADevelopmentBuildTheLibraryHoldsOneValuePerNameAndTheFirstDefaultWins) {
  DebugBuild::ScopedOverride development(true);
  auto echo = DVal<bool>::Make("DebugConsole.Echo", false);
  EXPECT_FALSE(*echo);
  auto second = DVal<bool>::Make("DebugConsole.Echo", true);
  EXPECT_FALSE(*second) << "the first default wins";
  // The explicit std::string matters: a bare literal would convert to bool and pick the boolean
  // overload, skipping the text reading.
  library.Set("DebugConsole.Echo", std::string("TRUE"));
  EXPECT_TRUE(*echo);
  EXPECT_TRUE(*second) << "one value per name";
  second->Set(false);
  EXPECT_FALSE(*echo);
  // An integer tunable reads and writes the library the same way.
  auto rate = DVal<int>::Make("Capture.VideoBitRate", 7);
  // Index 0 is the bit rate, as "Capture" sorts before "DebugConsole".
  library.Set(0, std::string("500"));
  EXPECT_EQ(static_cast<int>(*rate), 500);
}

TEST_F(Tunables, InAReleaseBuildATunableHoldsItsDefaultWhateverTheLibraryDoes) {
  DebugBuild::ScopedOverride release(false);
  auto echo = DVal<bool>::Make("DebugConsole.Echo", false);
  library.Set("DebugConsole.Echo", std::string("true"));
  // Both ways of setting are tried, by text and by typed value; neither may reach the holder.
  library.Set("DebugConsole.Echo", true);
  EXPECT_FALSE(*echo);
  bool stored = false;
  library.Get("DebugConsole.Echo", stored);
  EXPECT_TRUE(stored) << "the library keeps what it was given, and nothing reads it";
  // Only the holder itself changes its value.
  echo->Set(true);
  EXPECT_TRUE(*echo);
  // A new holder starts from its own default, although the library still stores true.
  EXPECT_FALSE(*DVal<bool>::Make("DebugConsole.Echo", false));
}

TEST_F(Tunables, NamesAreListedInOrdinalOrderAndSettingByTextChecksNameAndValue) {
  EXPECT_EQ(library.Variables(), (std::vector<std::string>{"Capture.VideoBitRate", "DebugConsole.Echo"}));
  EXPECT_EQ(library.VariableInfo(), (std::vector<std::string>{"Capture.VideoBitRate : int", "DebugConsole.Echo : bool"}));
  // No tunable reads the bit rate, yet the library stores it by name.
  library.Set("Capture.VideoBitRate", std::string("-42"));
  int rate = 0;
  library.Get("Capture.VideoBitRate", rate);
  EXPECT_EQ(rate, -42);
  // Index 1 is the echo switch; the value stored here is the one the last check of this test
  // expects to survive.
  library.Set(1, std::string("True"));
  bool echo = false;
  library.Get("DebugConsole.Echo", echo);
  EXPECT_TRUE(echo);

  struct Refused {
    const char* name;
    const char* value;
    const char* message;
  };
  // Each row pairs a refused input with a part of the expected message. The last shows that a name
  // must match in full, not by its ending.
  const Refused refused[] = {
      {"DebugConsole.Echo", "1", "'1' is not true or false"},
      {"DebugConsole.Echo", "", "is not true or false"},
      {"Capture.VideoBitRate", "12x", "'12x' is not a whole number"},
      {"Capture.VideoBitRate", "", "is not a whole number"},
      {"Capture.VideoBitRate", "99999999999", "too large"},
      {"Echo", "true", "unrecognized variable:Echo"},
  };
  for (const auto& r : refused) {
    try {
      library.Set(r.name, std::string(r.value));
      // Reached only when Set accepted the text, which is a failure for that row.
      ADD_FAILURE() << r.name << " " << r.value;
    } catch (const engine::ArgumentException& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }
  // Two names are listed, so 2 is the first index past the end.
  EXPECT_THROW(library.Set(2, std::string("true")), engine::ArgumentException);
  EXPECT_THROW(library.Set(-1, std::string("true")), engine::ArgumentException);
  bool never = false;
  EXPECT_THROW(library.Get("Never.Stored", never), engine::MissingException);
  library.Get("DebugConsole.Echo", echo);
  EXPECT_TRUE(echo) << "a refused value changes nothing";
}

}  // namespace
}  // namespace Skitmaster
