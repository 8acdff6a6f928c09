/*
 * Runs one RequiredDataManager through a single sequence of pushes and pops, first with its
 * anonymous slot and then with named records beside it. Both kinds follow the same rule: a pop
 * takes the record out, and a pop asking for another type than the stored one yields null. The
 * steps build on each other, so moving or removing one changes what the later ones find.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/flow/required_data.h"

namespace Skitmaster {
namespace {

// Verify holds only for a non-empty note, so a default-built record would not pass it.
struct NoteRecord : IRequiredData {
  explicit NoteRecord(std::string note = {}) : note(std::move(note)) {}
  bool Verify() const override { return !note.empty(); }
  std::string note;
};
struct OtherRecord : IRequiredData {
  bool Verify() const override { return true; }
};

TEST(RequiredDataManagerTest, SlotAndNamedRecords) {
  engine::Engine engine;
  auto* store = engine::SceneObject::Create("Global")->AddComponent<RequiredDataManager>();
  ASSERT_EQ(RequiredDataManager::Instance(), store);

  // The slot keeps only the last record, and any pop empties it.
  store->Push(std::make_shared<NoteRecord>("first"));
  store->Push(std::make_shared<NoteRecord>("second"));
  EXPECT_EQ(store->Pop<NoteRecord>()->note, "second");
  EXPECT_EQ(store->Pop<NoteRecord>(), nullptr);
  store->Push(std::make_shared<NoteRecord>("typed"));
  EXPECT_EQ(store->Pop<OtherRecord>(), nullptr);
  EXPECT_FALSE(store->HasRequiredData());

  // Named records stay until taken by their name.
  store->Push("ExportTitleController", std::make_shared<NoteRecord>("title"));
  store->Push("ExportCreditsController", std::make_shared<NoteRecord>("credits"));
  store->Push(std::make_shared<NoteRecord>("anonymous"));
  EXPECT_EQ(store->Pop<NoteRecord>("Nobody"), nullptr);
  EXPECT_TRUE(store->HasRequiredData("ExportTitleController"));
  EXPECT_EQ(store->Pop<OtherRecord>("ExportTitleController"), nullptr);
  EXPECT_FALSE(store->HasRequiredData("ExportTitleController")) << "a mismatched pop still removes the record";
  EXPECT_EQ(store->Pop<NoteRecord>("ExportCreditsController")->note, "credits");
  EXPECT_EQ(store->Pop<NoteRecord>()->note, "anonymous") << "named records leave the slot alone";
}

}  // namespace
}  // namespace Skitmaster
