// The program itself with a gallery folder (--gallery DIR), driven by an
// input script from a cold start: the gallery corner button opens the
// gallery over the main menu, both shared items of the folder are added,
// the gallery is closed. The character (in "IDEA LAB") and the setting are
// then in the database with their pictures, the cache holds no zip or part
// file, the analytics file holds the gallery's start, end and one of its
// own events, and no log line holds the gallery key. A second run that adds
// the same items adds no row, and both items are offered by setting select
// and character select.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/testing/boot_fixture.h"
#include "app/testing/program_run.h"
#include "app/testing/selection_driver.h"
#include "bridge/gallery/tot_nest.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/share/character_serializer.h"
#include "data/share/serialize_tool.h"
#include "data/testing/stored_rows.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "framework/build_settings/build_settings.h"
#include "framework/objects/scene_object_extensions.h"
#include "platform/gallery/gallery_index.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::testing::ReadBytes;

constexpr const char* kCharacterItem = "gallery-gus";
constexpr const char* kSettingItem = "gallery-sunny-hill";

std::string ReadText(const fs::path& path) {
  const auto bytes = ReadBytes(path.string());
  return {bytes.begin(), bytes.end()};
}

// A picture of `w` x `h`: a sky over a hill with a sun, or a round face.
engine::render::Image Picture(int w, int h, bool face) {
  engine::render::Image img{w, h, 4, {}};
  img.pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows are stored bottom first: v runs from the top down.
      const float u = (x + 0.5f) / static_cast<float>(w), v = 1.0f - (y + 0.5f) / static_cast<float>(h);
      std::uint8_t r = 0, g = 0, b = 0, a = 255;
      if (face) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const bool inFace = dx * dx + dy * dy < 0.16f;
        const bool eye = ((u - 0.38f) * (u - 0.38f) + (v - 0.42f) * (v - 0.42f) < 0.003f) ||
                         ((u - 0.62f) * (u - 0.62f) + (v - 0.42f) * (v - 0.42f) < 0.003f);
        const float mouth = std::sqrt(dx * dx + (v - 0.47f) * (v - 0.47f));
        const bool smile = v > 0.57f && mouth > 0.14f && mouth < 0.18f;
        if (!inFace) a = 0;
        else if (eye || smile) r = 40, g = 30, b = 60;
        else r = 255, g = 120, b = 200;
      } else {
        const float hill = 0.65f - 0.12f * std::sin(u * 3.1f);
        const float sx = u - 0.78f, sy = v - 0.22f;
        if (v > hill) r = 90, g = 200, b = 80;
        else if (sx * sx + sy * sy < 0.008f) r = 255, g = 220, b = 40;
        else r = static_cast<std::uint8_t>(120 + 80 * v), g = static_cast<std::uint8_t>(190 + 40 * v), b = 255;
      }
      img.pixels.insert(img.pixels.end(), {r, g, b, a});
    }
  }
  return img;
}

class GalleryRun : public BootTest {
 protected:
  GalleryRun() : gallery_(root() / "gallery") {
    fs::create_directories(gallery_);
    drawn = true;
  }

  // The folder's two items, made by the app's own export from a library
  // that is then thrown away: a recoloured copy of a stock character and a
  // drawn setting, with the index that names them.
  void MakeGalleryFolder() {
    ASSERT_NE(BootToEnteredMainMenu(), nullptr);
    engine::testing::RunFrames(40);  // the corner buttons slide in
    const engine::SceneObject* button =
        Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "VorloButton");
    ASSERT_NE(button, nullptr);
    galleryButton_ = CentreOf(button);
    auto& conn = Cartoons::DB::Connection();
    const auto stock = Cartoons::testing::FirstVisibleStockCharacter(conn);
    ASSERT_TRUE(stock);
    using Cartoons::SerializeTool;
    const std::string folder = SerializeTool::CUSTOM_CHARACTERS_FOLDER, bgFolder = SerializeTool::CUSTOM_BACKGROUNDS_FOLDER;
    fs::create_directories(data() / folder);
    fs::create_directories(data() / bgFolder);
    engine::render::png::WriteFile((data() / folder / "gus-thumb.png").string(), Picture(330, 440, true));
    engine::render::png::WriteFile((data() / folder / "gus-medal.png").string(), Picture(256, 256, true));
    Cartoons::Character gus = *stock;
    gus.Id = 0;
    gus.ThumbnailName = folder + "/gus-thumb.png";
    gus.MedallionName = folder + "/gus-medal.png";
    gus.HumanReadableName_en = "Gallery Gus";
    gus.IsCustom = true;
    Cartoons::testing::Add(gus, conn);
    Cartoons::CharacterSerializer::VorloExport(conn, gus.Id, (gallery_ / "gus.zip").string());

    engine::render::png::WriteFile((data() / bgFolder / "hill.png").string(), Picture(1280, 720, false));
    engine::render::png::WriteFile((data() / bgFolder / "hill-thumb.png").string(), Picture(320, 180, false));
    Cartoons::Background hill;
    hill.BundleName = Cartoons::Background::TEMPLATE_BUNDLENAME;
    hill.ThumbnailName = bgFolder + "/hill-thumb.png";
    hill.HumanReadableName_en = "Sunny Hill";
    hill.PlaysetName = "CUSTOM";
    Cartoons::testing::Add(hill, conn);
    Cartoons::BackgroundEdit edit{0, hill.Id, bgFolder + "/hill.png"};
    Cartoons::testing::Add(edit, conn);
    Cartoons::BackgroundSerializer::VorloExport(conn, hill.Id, (gallery_ / "hill.zip").string());
    Shutdown();

    fs::copy_file(data() / folder / "gus-thumb.png", gallery_ / "gus.png");
    fs::copy_file(data() / bgFolder / "hill-thumb.png", gallery_ / "hill.png");
    std::ofstream index(gallery_ / platform::gallery::kIndexFileName);
    index << platform::gallery::kIndexHeader << "\n";
    index << kCharacterItem << "\t" << Sharing::RealTotNest::CharacterAssetType << "\tgus.zip\tgus.png\tGallery Gus\n";
    index << kSettingItem << "\t" << Sharing::RealTotNest::SettingAssetType << "\thill.zip\thill.png\tSunny Hill\n";
    index.close();
    // The runs start from fresh folders.
    fs::remove_all(data());
    fs::remove_all(cache());
    fs::create_directories(data());
    fs::create_directories(cache());
  }

  // Runs the program headless on the fixture's folders with the gallery and
  // an input script; its exit code. Its output goes to `<name>.log`.
  int Run(const std::string& name, const std::string& script, int frames, const std::string& screenshot = {}) {
    const fs::path scriptFile = root() / (name + ".input");
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {"--gallery", gallery_.string(), "--input", scriptFile.string(), "--frames",
                                     std::to_string(frames)};
    if (!screenshot.empty()) args.insert(args.end(), {"--screenshot", screenshot});
    return RunProgram(root(), args, name + ".log");
  }
  std::string Log(const std::string& logName) const { return ReadText(root() / (logName + ".log")); }

  // The rows that came from the gallery.
  struct Library {
    int characters = 0, settings = 0, backgrounds = 0, characterRows = 0;
    std::optional<Cartoons::Character> gus;
    std::optional<Cartoons::Background> hill;
    bool gusInIdeaLab = false;
    std::vector<std::string> pictures;  // data-folder paths the imported rows name
  };
  Library ReadLibrary() const {
    Library lib;
    Cartoons::testing::Connection c(data() / "database.db");
    for (const auto& ch : Cartoons::testing::Every<Cartoons::Character>(c)) {
      ++lib.characterRows;
      if (ch.RemoteIdent == kCharacterItem) {
        ++lib.characters;
        lib.gus = ch;
      }
    }
    for (const auto& bg : Cartoons::testing::Every<Cartoons::Background>(c)) {
      ++lib.backgrounds;
      if (bg.RemoteIdent == kSettingItem) {
        ++lib.settings;
        lib.hill = bg;
      }
    }
    if (lib.gus) {
      lib.pictures.push_back(lib.gus->ThumbnailName.value_or(""));
      lib.pictures.push_back(lib.gus->MedallionName.value_or(""));
      const auto ideaLab = Cartoons::testing::FirstIn(Cartoons::testing::PlaysetsNamed(std::string("IDEA LAB"), c));
      if (ideaLab) {
        for (const auto& m : Cartoons::testing::MembershipsOf(lib.gus->Id, c)) {
          lib.gusInIdeaLab = lib.gusInIdeaLab || m.PlaySetId == ideaLab->Id;
        }
      }
    }
    if (lib.hill) {
      lib.pictures.push_back(lib.hill->ThumbnailName.value_or(""));
      for (const auto& e : Cartoons::testing::EditsOf(lib.hill->Id, c)) {
        lib.pictures.push_back(e.ReplacementImagePath.value_or(""));
      }
    }
    return lib;
  }
  // Zips and part files anywhere in the cache folder.
  std::vector<std::string> DownloadLeftovers() const {
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(cache())) {
      const std::string ext = e.path().extension().string();
      if (ext == ".zip" || ext == ".part") left.push_back(e.path().string());
    }
    return left;
  }

  // An input script: taps at times given in any order.
  class Script {
   public:
    Script& Taps(engine::Vector2 at, std::initializer_list<double> times) {
      for (double t : times) {
        ++finger_;
        std::ostringstream down, up;
        down << t << " down " << finger_ << " " << at.x << " " << at.y << "\n";
        up << t + 0.05 << " up " << finger_ << " " << at.x << " " << at.y << "\n";
        lines_.emplace_back(t, down.str());
        lines_.emplace_back(t + 0.05, up.str());
      }
      return *this;
    }
    std::string Text() const {
      auto sorted = lines_;
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::string text;
      for (const auto& line : sorted) text += line.second;
      return text;
    }

   private:
    int finger_ = 0;
    std::vector<std::pair<double, std::string>> lines_;
  };
  // From a cold start: the intro video tapped away, the gallery button
  // tapped until the gallery is up (later taps land on the gallery, where
  // nothing is).
  Script OpenTheGallery() const {
    Script script;
    script.Taps({1150, 700}, {1.0, 2.0}).Taps(galleryButton_, {6.0, 8.0, 10.0});
    return script;
  }
  // Then both cards tapped (an added card ignores more taps), then "Done".
  Script AddBothAndClose() const {
    Script script = OpenTheGallery();
    script.Taps({225, 342}, {12.0, 14.0}).Taps({502, 342}, {13.0, 15.0}).Taps({1083, 688}, {18.0});
    return script;
  }
  static constexpr int kOpenFrames = 12 * 60, kAddFrames = 21 * 60;

  fs::path gallery_;
  engine::Vector2 galleryButton_;
};

// Pixels inside the square of `half` around `centre` (y up, as the picture's
// rows) that `match`.
template <class Match>
int PixelsNear(const engine::render::Image& img, engine::Vector2 centre, int half, Match match) {
  int n = 0;
  for (int y = static_cast<int>(centre.y) - half; y < static_cast<int>(centre.y) + half; ++y) {
    for (int x = static_cast<int>(centre.x) - half; x < static_cast<int>(centre.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                             static_cast<std::size_t>(x)) * static_cast<std::size_t>(img.channels);
      if (match(img.pixels[i], img.pixels[i + 1], img.pixels[i + 2])) ++n;
    }
  }
  return n;
}

TEST_F(GalleryRun, TwoSharedItemsAddedInTheGalleryJoinTheLibraryOnceAndAreOfferedByTheSelectionScreens) {
  ASSERT_NO_FATAL_FAILURE(MakeGalleryFolder());

  // The gallery over the main menu shows both items.
  const std::string shot = (root() / "gallery.png").string();
  ASSERT_EQ(Run("open", OpenTheGallery().Text(), kOpenFrames, shot), 0) << Log("open");
  const engine::render::Image picture = engine::render::png::ReadFile(shot);
  if (const char* keep = std::getenv("SKIT_KEEP_SCREENSHOTS")) {
    fs::copy_file(shot, fs::path(keep) / "gallery_overlay.png", fs::copy_options::overwrite_existing);
  }
  const auto pink = [](int r, int g, int b) { return r > 220 && g > 90 && g < 150 && b > 170; };
  const auto grass = [](int r, int g, int b) { return r < 120 && g > 170 && b < 110; };
  EXPECT_GT(PixelsNear(picture, {225, 342}, 110, pink), 1500) << "the character's card";
  EXPECT_GT(PixelsNear(picture, {502, 342}, 110, grass), 800) << "the setting's card";
  const Library untouched = ReadLibrary();
  EXPECT_EQ(untouched.characters + untouched.settings, 0);

  // Both added and the gallery closed.
  ASSERT_EQ(Run("add", AddBothAndClose().Text(), kAddFrames), 0) << Log("add");
  const Library lib = ReadLibrary();
  EXPECT_EQ(lib.characters, 1) << Log("add");
  EXPECT_EQ(lib.settings, 1) << Log("add");
  ASSERT_TRUE(lib.gus && lib.hill);
  EXPECT_EQ(lib.gus->HumanReadableName_en, "Gallery Gus");
  EXPECT_TRUE(lib.gus->IsCustom);
  EXPECT_FALSE(lib.gus->IsHidden);
  EXPECT_TRUE(lib.gusInIdeaLab);
  EXPECT_EQ(lib.hill->HumanReadableName_en, "Sunny Hill");
  ASSERT_EQ(lib.pictures.size(), 4u);
  for (const auto& p : lib.pictures) {
    ASSERT_FALSE(p.empty());
    const engine::render::Image img = engine::render::png::ReadFile((data() / p).string());
    EXPECT_GT(img.width, 0) << p;
  }
  EXPECT_TRUE(DownloadLeftovers().empty()) << DownloadLeftovers().front();
  const std::string hits = ReadText(cache() / "analytics" / "hits.jsonl");
  EXPECT_NE(hits.find("GalleryStarted"), std::string::npos) << hits;
  EXPECT_NE(hits.find("GalleryEnded"), std::string::npos) << hits;
  EXPECT_NE(hits.find("GalleryItemAdded"), std::string::npos) << hits;
  const std::string key = GallerySettings::ApiClientKey();
  if (!key.empty()) {
    EXPECT_EQ(Log("add").find(key), std::string::npos) << "the log shows the gallery key";
  }

  // The same items added again: no new row.
  ASSERT_EQ(Run("again", AddBothAndClose().Text(), kAddFrames), 0) << Log("again");
  const Library again = ReadLibrary();
  EXPECT_EQ(again.characters, 1);
  EXPECT_EQ(again.settings, 1);
  EXPECT_EQ(again.characterRows, lib.characterRows);
  EXPECT_EQ(again.backgrounds, lib.backgrounds);
  EXPECT_EQ(again.gus->Id, lib.gus->Id);
  EXPECT_TRUE(DownloadLeftovers().empty());
  EXPECT_NE(Log("again").find("download complete:FINISHED"), std::string::npos) << Log("again");

  // Setting select offers the setting, and character select the character
  // in its playset.
  Boot("BackgroundSelect");
  SelectionDriver drive(*this);
  ASSERT_TRUE(drive.WaitForLiveCard(3000));
  const auto& settings = SelectionDriver::SettingSelect()->Backgrounds();
  EXPECT_TRUE(std::any_of(settings.begin(), settings.end(), [&](const auto& bg) { return bg.Id == lib.hill->Id; }));
  ASSERT_TRUE(drive.PickCentredSetting(3000));
  ASSERT_TRUE(drive.WaitForCharacterSelect(3000));
  const auto* cast = SelectionDriver::CharacterSelect();
  const auto& characters = cast->CharacterScrollerData();
  EXPECT_TRUE(std::any_of(characters.begin(), characters.end(),
                          [&](const auto& cell) { return cell.Character.Id == lib.gus->Id; }));
  const auto& playsets = cast->PlaysetScrollerData();
  EXPECT_TRUE(std::any_of(playsets.begin(), playsets.end(), [](const auto& p) { return p.Name == "IDEA LAB"; }));
}

// The program killed while a large item is being downloaded leaves its part
// file or zip in the cache; the next start removes it (and only what a
// download of the app's own names), and adding both items then works.
TEST_F(GalleryRun, AKillDuringADownloadLeavesNothingAfterTheNextStartAndTheNextAddWorks) {
  ASSERT_NO_FATAL_FAILURE(MakeGalleryFolder());
  const fs::path good = root() / "gus-good.zip";
  fs::copy_file(gallery_ / "gus.zip", good);
  {
    // A big item, so that the kill finds it half copied.
    std::ofstream big(gallery_ / "gus.zip", std::ios::binary | std::ios::trunc);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 60; ++i) big << block;
  }
  const fs::path downloads = cache() / "gallery-downloads";
  const fs::path stranger = downloads / "keep-me.zip";
  Script script = OpenTheGallery();
  script.Taps({225, 342}, {12.0});
  const fs::path scriptFile = root() / "kill.input";
  std::ofstream(scriptFile) << script.Text();
  const std::vector<std::string> args = {"--gallery", gallery_.string(), "--input", scriptFile.string(), "--frames",
                                         std::to_string(17 * 60)};
  int leftBehind = 0;
  for (const int delayMs : {0, 10, 30}) {
    SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms after the download started");
    ASSERT_TRUE(RunAndKillWhen(root(), args, [&] { return LogHolds(root(), "start download:" + std::string(kCharacterItem)); },
                               delayMs))
        << ReadText(root() / "killed.log");
    if (!DownloadLeftovers().empty()) ++leftBehind;
    // A file of another name in the same folder is not the app's to remove.
    fs::create_directories(downloads);
    std::ofstream(stranger) << "not ours";
    ASSERT_EQ(Run("next", Script().Taps({1150, 700}, {1.0}).Text(), 120), 0) << Log("next");
    std::vector<std::string> left = DownloadLeftovers();
    std::erase(left, stranger.string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(fs::exists(stranger));
    fs::remove(stranger);
  }
  EXPECT_GT(leftBehind, 0) << "no kill found the download under way";

  fs::copy_file(good, gallery_ / "gus.zip", fs::copy_options::overwrite_existing);
  ASSERT_EQ(Run("add", AddBothAndClose().Text(), kAddFrames), 0) << Log("add");
  const Library lib = ReadLibrary();
  EXPECT_EQ(lib.characters, 1) << Log("add");
  EXPECT_EQ(lib.settings, 1) << Log("add");
  EXPECT_TRUE(DownloadLeftovers().empty());
}

// A shared item that the import refuses (its zip is damaged) says so on
// its card, while the gallery is still up, and the good item beside it
// says "Added!" and joins the library.
TEST_F(GalleryRun, ARefusedItemSaysOnItsCardThatItCouldNotBeAddedAndTheGoodOneIsAdded) {
  ASSERT_NO_FATAL_FAILURE(MakeGalleryFolder());
  std::ofstream(gallery_ / "gus.zip", std::ios::binary | std::ios::trunc) << std::string(5000, 'x');
  Script script = OpenTheGallery();
  script.Taps({225, 342}, {12.0}).Taps({502, 342}, {13.0});
  const std::string shot = (root() / "refused.png").string();
  ASSERT_EQ(Run("refused", script.Text(), 17 * 60, shot), 0) << Log("refused");
  if (const char* keep = std::getenv("SKIT_KEEP_SCREENSHOTS")) {
    fs::copy_file(shot, fs::path(keep) / "gallery_refused.png", fs::copy_options::overwrite_existing);
  }
  const engine::render::Image picture = engine::render::png::ReadFile(shot);
  const auto red = [](int r, int g, int b) { return r > 200 && g < 100 && b < 110; };
  const auto green = [](int r, int g, int b) { return r < 80 && g > 170 && b > 100 && b < 150; };
  // The bands under the cards' pictures.
  EXPECT_GT(PixelsNear(picture, {225, 211}, 30, red), 1500) << "the refused card";
  EXPECT_EQ(PixelsNear(picture, {225, 211}, 30, green), 0) << "the refused card says it was added";
  EXPECT_GT(PixelsNear(picture, {502, 211}, 30, green), 1500) << "the added card";
  const Library lib = ReadLibrary();
  EXPECT_EQ(lib.characters, 0);
  EXPECT_EQ(lib.settings, 1) << Log("refused");
  EXPECT_TRUE(DownloadLeftovers().empty());
}

}  // namespace
}  // namespace Skitmaster::testing
