// The program itself, run headless on the customise screen with an input
// script that paints the robot and saves it as "Zed": killed at moments from
// the confirmed name to the end of the save, the next start leaves either no
// new character or the whole one (its name, its own pictures, its colours,
// the own-creations playset), and no picture that no row names; a save
// after that start works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/program_run.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/render/png.h"
#include "engine/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ReadBytes;
using Skitmaster::testing::LogHolds;
using Skitmaster::testing::RunAndKillWhen;
using Skitmaster::testing::RunProgram;

constexpr const char* kName = "Zed";

std::string Log(const fs::path& root, const char* name = "run.log") {
  const auto bytes = ReadBytes((root / name).string());
  const std::string all(bytes.begin(), bytes.end());
  return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

std::size_t FilesIn(const fs::path& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

// The customised characters of the library under `data`; what is wrong with
// each (anything short of a whole character) goes into `faults`, and so does
// any file in "custom-characters" that no row names.
std::vector<Cartoons::Character> Customised(const fs::path& data, std::vector<std::string>& faults) {
  Cartoons::testing::Connection c(data / "database.db");
  std::set<std::string> named;
  const auto rows = Cartoons::testing::CustomCharacters(c);
  const auto custom = Cartoons::testing::Every<Cartoons::Playset>(c);
  for (const auto& row : rows) {
    const std::string id = "character " + std::to_string(row.Id) + ": ";
    if (row.HumanReadableName_en.value_or("") != kName) {
      faults.push_back(id + "named '" + row.HumanReadableName_en.value_or("") + "'");
    }
    struct Picture {
      const char* what;
      Cartoons::Text name;
      int width, height;
    };
    for (const Picture& p : {Picture{"thumbnail", row.ThumbnailName, 330, 440}, Picture{"medallion", row.MedallionName, 512, 512}}) {
      const std::string name = p.name.value_or("");
      named.insert(name);
      if (!name.starts_with("custom-characters/")) {
        faults.push_back(id + "its " + p.what + " is " + name + ", not a picture of its own");
        continue;
      }
      try {
        const auto image = engine::render::png::ReadFile((data / name).string());
        if (image.width != p.width || image.height != p.height) faults.push_back(id + "its " + p.what + " has the wrong size");
      } catch (const std::exception& e) {
        faults.push_back(id + "its " + p.what + " cannot be read: " + e.what());
      }
    }
    if (static_cast<int>(Cartoons::testing::ColorsOf(row.Id, c).size()) == 0) {
      faults.push_back(id + "it has none of its colours");
    }
    const auto memberships =
        Cartoons::testing::MembershipsOf(row.Id, c);
    bool own = false;
    for (const auto& m : memberships) {
      for (const auto& playset : custom) own = own || (playset.Id == m.PlaySetId && playset.HumanReadableName_en.value_or("") == "CUSTOM");
    }
    if (memberships.size() != 1 || !own) faults.push_back(id + "it is not (only) in the own-creations playset");
  }
  for (const auto& r : Cartoons::testing::Every<Cartoons::CharacterTextureReplace>(c)) named.insert(r.ReplacementImagePath.value_or(""));
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "custom-characters", ec)) {
    const std::string relative = "custom-characters/" + e.path().filename().string();
    if (!named.contains(relative)) faults.push_back(relative + " is named by no row");
  }
  return rows;
}

class CustomiseRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the robot, once recolouring is on: a tap on its body paints it, the
    // check mark, the name, the dialog's arrow.
    script = dir.File("save.input");
    std::ofstream s(script);
    s << "8.0 down 1 640 420\n8.05 up 1 640 420\n";
    s << "9.5 down 2 1200 725\n9.55 up 2 1200 725\n";
    s << "10.5 text " << kName << "\n";
    s << "11.5 down 3 1200 725\n11.55 up 3 1200 725\n";
  }
  // A run that saves. A run to be killed lasts on long past the save (idle
  // headless frames take microseconds), so that a kill meant for just after
  // the save never finds the program already ended.
  std::vector<std::string> SaveRun(int frames = 840) const {
    return {"--scene", "CustomizeCharacter", "--frames", std::to_string(frames), "--input", script};
  }
  engine::testing::TempDir dir;
  std::string script;
};

TEST_F(CustomiseRuns, AKillAtAnyMomentOfASaveLeavesNoHalfCharacterAndTheNextSaveWorks) {
  struct Moment {
    const char* name;
    std::function<bool(const fs::path& root)> seen;  // the kill comes once it holds
    int delayMs;
  };
  auto line = [](const char* text) { return [text](const fs::path& root) { return LogHolds(root, text); }; };
  auto pictures = [](std::size_t n) {
    return [n](const fs::path& root) { return FilesIn(root / "data" / "custom-characters") >= n; };
  };
  const Moment moments[] = {
      {"while_the_pose_settles", line("CustomizeCharacterSave: saving"), 300},
      {"as_the_first_picture_appears", pictures(1), 0},
      {"as_the_second_picture_appears", pictures(2), 0},
      {"before_the_rows", line("CustomizeCharacterSave: pictures written"), 0},
      {"as_the_rows_commit", line("CustomizeCharacterSave: saved as character"), 0},
      {"after_the_save", line("finished customizing"), 100},
  };
  struct Trial {
    fs::path root;
    bool killed = false;
    int restarted = -1, saved = -1;
    std::size_t kept = 0, afterSave = 0;  // customised characters after the restart, after the next save
    std::vector<std::string> faults;
  };
  constexpr std::size_t kMoments = std::size(moments);
  std::vector<Trial> trials(kMoments);
  auto trial = [&](std::size_t i) {
    Trial& t = trials[i];
    t.root = fs::path(dir.File(moments[i].name));
    fs::create_directories(t.root / "data");
    fs::create_directories(t.root / "cache");
    t.killed = RunAndKillWhen(t.root, SaveRun(200000), [&] { return moments[i].seen(t.root); }, moments[i].delayMs);
    // The next start, then the library as the child finds it.
    t.restarted = RunProgram(t.root, {"--scene", "CharacterSelect", "--frames", "60"}, "restart.log");
    t.kept = Customised(t.root / "data", t.faults).size();
    // And a save that works.
    t.saved = RunProgram(t.root, SaveRun());
    std::vector<std::string> later;
    t.afterSave = Customised(t.root / "data", later).size();
    for (const auto& f : later) t.faults.push_back("after the next save: " + f);
  };
  for (std::size_t first = 0; first < kMoments; first += 3) {
    std::vector<std::thread> running;
    for (std::size_t i = first; i < std::min(first + 3, kMoments); ++i) running.emplace_back(trial, i);
    for (auto& t : running) t.join();
  }
  int none = 0, whole = 0;
  for (std::size_t i = 0; i < kMoments; ++i) {
    SCOPED_TRACE(moments[i].name);
    const Trial& t = trials[i];
    if (!t.killed) {
      ADD_FAILURE() << "the run ended before the kill:\n" << Log(t.root, "killed.log");
      continue;
    }
    ASSERT_EQ(t.restarted, 0) << Log(t.root, "restart.log");
    ASSERT_EQ(t.saved, 0) << Log(t.root);
    for (const auto& f : t.faults) ADD_FAILURE() << f;
    EXPECT_LE(t.kept, 1u);
    EXPECT_EQ(t.afterSave, t.kept + 1) << Log(t.root);
    (t.kept > 0 ? whole : none) += 1;
  }
  // The moments reach both ends: saves cut off, and saves kept.
  EXPECT_GT(none, 0);
  EXPECT_GT(whole, 0);
}

}  // namespace
