// What setting select and character select make of the rows: where setting
// select starts, the order of its cards, the badge table, character select's
// carousel lists with the cartoon's recent cast, the cast after a visit to
// the drawing or customise screen, and the medallion's shrink towards the
// screen edge.
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/testing/engine_fixture.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/character_select/character_select_controller.h"
#include "screens/character_select/selected_character.h"

namespace Skitmaster {
namespace {

using Cartoons::Background;
using Cartoons::BackgroundEdit;
using Cartoons::Cartoon;
using Cartoons::CartoonScene;
using Cartoons::Character;
using Cartoons::CharacterPlaysetMembership;
using Cartoons::CharacterScript;
using Cartoons::DB;
using Cartoons::Playset;
using engine::testing::LogCapture;

class SelectionRows : public engine::testing::EngineTest {
 protected:
  SQLite::SQLiteConnection& db() { return DB::Connection(); }
  template <typename T>
  T Insert(T row) {
    Cartoons::testing::Add(row, db());
    return row;
  }
  // A cartoon of `count` scenes (index 0..count-1), the given settings.
  std::vector<CartoonScene> Scenes(const std::vector<int>& settings) {
    cartoon = Insert(Cartoon{.GenreId = 1});
    std::vector<CartoonScene> out;
    for (int i = 0; i < static_cast<int>(settings.size()); ++i) {
      out.push_back(Insert(CartoonScene{.CartoonId = cartoon.Id, .Index = i, .BackgroundId = settings[static_cast<std::size_t>(i)]}));
    }
    return out;
  }
  Cartoons::testing::TempDataFolder folder_;
  Cartoon cartoon;
};

TEST_F(SelectionRows, TheNearestEarlierSceneWithASettingWinsThenTheFirstLaterOne) {
  const std::vector<CartoonScene> scenes = Scenes({0, 0, 11, 0, 22});
  // For each scene: the setting it starts on (its own is not consulted).
  const std::pair<int, int> cases[] = {{0, 11}, {1, 11}, {2, 22}, {3, 11}, {4, 11}};
  for (auto [index, want] : cases) {
    EXPECT_EQ(BackgroundSelectController::LastUsedBackgroundId(cartoon, scenes[static_cast<std::size_t>(index)]), want)
        << "scene " << index;
  }
  EXPECT_EQ(BackgroundSelectController::LastUsedBackgroundId(cartoon, Scenes({0, 0})[1]), 0);
  // A cartoon whose indices are not dense: the gap is skipped.
  Cartoon gappy = Insert(Cartoon{.GenreId = 1});
  Insert(CartoonScene{.CartoonId = gappy.Id, .Index = 0, .BackgroundId = 7});
  CartoonScene third = Insert(CartoonScene{.CartoonId = gappy.Id, .Index = 3});
  EXPECT_EQ(BackgroundSelectController::LastUsedBackgroundId(gappy, third), 7);
}

TEST_F(SelectionRows, DrawnSettingsComeFirstThenBySortKeyAndIdAndHiddenOnesNotAtAll) {
  const Background b = Insert(Background{.BundleName = "b", .UISortKey = 2});
  const Background a = Insert(Background{.BundleName = "a", .UISortKey = 1});
  const Background a2 = Insert(Background{.BundleName = "a2", .UISortKey = 1});
  Insert(Background{.BundleName = "hidden", .IsHidden = true, .UISortKey = 0});
  const Background drawn = Insert(Background{.BundleName = Background::TEMPLATE_BUNDLENAME, .UISortKey = 9});
  Insert(BackgroundEdit{.BackgroundId = drawn.Id, .ReplacementImagePath = "custom-backgrounds/x.png"});
  std::vector<int> ids;
  for (const auto& bg : BackgroundSelectController::CreateScrollerData()) ids.push_back(bg.Id);
  EXPECT_EQ(ids, (std::vector<int>{drawn.Id, a.Id, a2.Id, b.Id}));
}

TEST_F(SelectionRows, TheBadgeTableIsReadStrictly) {
  const auto infos = BackgroundSelectController::BadgeInfos::Parse(
      "BackgroundBadges:\n  - {Slug: backgrounds/park, Resource: BackgroundBadges/Favourite}\n  - {Slug: backgrounds, Resource: X}\n");
  ASSERT_EQ(infos.BackgroundBadges.size(), 2u);
  EXPECT_EQ(infos.BackgroundBadges[0].Slug, "backgrounds/park");
  EXPECT_EQ(infos.BackgroundBadges[0].Resource, "BackgroundBadges/Favourite");
  EXPECT_TRUE(BackgroundSelectController::BadgeInfos::Parse("BackgroundBadges: []\n").BackgroundBadges.empty());
  for (const char* bad : {"backgroundBadges: []\n", "BackgroundBadges:\n  - {slug: a, Resource: b}\n",
                          "BackgroundBadges:\n  - {Slug: a, Resource: b, Extra: c}\n", "BackgroundBadges: x\n",
                          "- a\n", "BackgroundBadges:\n  - {Slug: [a], Resource: b}\n"}) {
    EXPECT_ANY_THROW(BackgroundSelectController::BadgeInfos::Parse(bad)) << bad;
  }
}

class CastRows : public SelectionRows {
 protected:
  CastRows() {
    crew = Insert(Playset{.HumanReadableName_en = "Crew", .UISortKey = 1});
    friends = Insert(Playset{.HumanReadableName_en = "Friends", .UISortKey = 2});
    Insert(Playset{.HumanReadableName_en = "Empty", .UISortKey = 0});
    setting = Insert(Background{.BundleName = "s", .PlaysetName = "Friends"});
    bolt = Add("Bolt", crew.Id, 2);
    astro = Add("Astro", crew.Id, 1);
    pip = Add("Pip", friends.Id, 1);
    both = Add("Both", friends.Id, 3);
    Insert(CharacterPlaysetMembership{.CharacterId = both.Id, .PlaySetId = crew.Id});
    loner = Add("Loner", 0, 0);
    hidden = Insert(Character{.HumanReadableName_en = "Hidden", .IsHidden = true});
  }
  Character Add(const std::string& name, int playset, float key) {
    Character c = Insert(Character{.HumanReadableName_en = name, .UISortKey = key});
    if (playset) Insert(CharacterPlaysetMembership{.CharacterId = c.Id, .PlaySetId = playset});
    return c;
  }
  static std::vector<std::string> Names(const CharacterSelectController::ScrollerData& d) {
    std::vector<std::string> out;
    for (const auto& c : d.Characters) out.push_back((c.IsContinuityCharacter ? "*" : "") + c.Character.HumanReadableName_en.value_or(""));
    return out;
  }
  static std::vector<std::string> Playsets(const CharacterSelectController::ScrollerData& d) {
    std::vector<std::string> out;
    for (const auto& p : d.Playsets) out.push_back(p.Name);
    return out;
  }
  Playset crew, friends;
  Background setting;
  Character bolt, astro, pip, both, loner, hidden;
};

TEST_F(CastRows, WithoutOtherTakesThePlaysetsRunInSortOrderAndHoldTheirCharacters) {
  const std::vector<CartoonScene> scenes = Scenes({setting.Id});
  LogCapture log;
  const auto data = CharacterSelectController::LoadScrollerData(cartoon, scenes[0]);
  EXPECT_EQ(data.BackgroundPlaysetId, friends.Id);
  EXPECT_EQ(Playsets(data), (std::vector<std::string>{"Crew", "Friends"})) << "no RECENT, no empty playset";
  // Loner has no playset: it finds none and sorts ahead; Both is in its first playset only.
  EXPECT_EQ(Names(data), (std::vector<std::string>{"Loner", "Astro", "Bolt", "Pip", "Both"}));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Unable to find playset ID for character: Character Id:" + std::to_string(loner.Id)));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2) << "one look-up warning for Loner, not one per comparison";
}

TEST_F(CastRows, OtherScenesCastLeadsUnderRecentBeforeTheSettingsPlayset) {
  const std::vector<CartoonScene> scenes = Scenes({setting.Id, setting.Id, 0});
  for (int id : {bolt.Id, hidden.Id, bolt.Id, pip.Id, 999}) Insert(CharacterScript{.SceneId = scenes[1].Id, .CharacterId = id});
  Insert(CharacterScript{.SceneId = scenes[0].Id, .CharacterId = astro.Id});  // this scene's own take
  const auto data = CharacterSelectController::LoadScrollerData(cartoon, scenes[0]);
  EXPECT_EQ(Playsets(data), (std::vector<std::string>{"Crew", "RECENT", "Friends"}));
  // RECENT takes the setting's playset's sort key and stands before it; a
  // character without a playset finds the grouping too; within a grouping,
  // by sort key.
  EXPECT_EQ(Names(data), (std::vector<std::string>{"Astro", "Bolt", "Loner", "*Pip", "*Bolt", "Pip", "Both"}));
  // Jumps: the RECENT grouping's first character is its first continuity item.
  const auto& recent = data.Playsets[1];
  EXPECT_EQ(CharacterSelectController::GetCharacterScrollerIndex(data.Characters, recent), 3);
  EXPECT_EQ(CharacterSelectController::GetPlaysetScrollerIndex(data.Playsets, data.Characters[4]), 1);
  // A scene without a setting has no playset to open on.
  LogCapture log;
  EXPECT_EQ(CharacterSelectController::LoadScrollerData(cartoon, scenes[2]).BackgroundPlaysetId,
            CharacterSelectController::INVALID_PLAYSET_ID);
}

TEST(CastAfterAVisit, ANewDrawingIsAppendedAnEditReplacesTheFirstOfItsCharacterAFailureChangesNothing) {
  using C = CharacterSelectController;
  struct Case {
    std::vector<int> selection;
    int newId, editedId;
    std::vector<int> want;
  } cases[] = {
      {{1, 2}, 9, C::INVALID_CHAR_ID, {1, 2, 9}},
      {{1, 2, 1}, 9, 1, {9, 2, 1}},
      {{1, 2}, 9, 5, {1, 2}},
      {{1, 2}, 0, C::INVALID_CHAR_ID, {1, 2}},
      {{}, 4, C::INVALID_CHAR_ID, {4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(C::CalcSelectionWithCustomCharacter(c.selection, c.newId, c.editedId), c.want) << c.newId << " " << c.editedId;
  }
}

TEST(MedallionDrag, ShrinksFromPickupSizeToEdgeSizeAlongItsWayToTheScreenEdge) {
  const engine::Vector2 screen(1280.0f, 800.0f), start(640.0f, 600.0f);
  const struct {
    engine::Vector2 to;
    float want;
  } cases[] = {
      {{640.05f, 600.0f}, 1.2f},  // not moved yet
      {{640.0f, 700.0f}, 0.8f},   // half way to the top edge
      {{640.0f, 800.0f}, 0.4f},   // at it
      {{640.0f, 900.0f}, 0.4f},   // past it
      {{320.0f, 600.0f}, 0.8f},   // half way to the left edge
      {{640.0f, 300.0f}, 0.8f},   // half way down
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(SelectedCharacter::DragScale(start, c.to, screen), c.want, 1e-4f) << c.to.x << "," << c.to.y;
  }
}

}  // namespace
}  // namespace Skitmaster
