/*
 * Drives a StandInGallery as an app would: serialized requests go in, and each answer comes back
 * as a key through the message dispatch to a scene object. The fixture reads the payload under
 * that key on arrival and appends both to `answers`, which the tests then count and parse. Answers
 * arrive only while frames run, so a test steps frames or waits before it looks. A gallery has to
 * be initialised before it is shown. Scripted touches and lookups of overlay objects by name cover
 * the screen, while the result store and the index reader are also tested on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/message_dispatch.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
#include "engine/testing/test_files.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "platform/gallery/gallery_overlay.h"
#include "platform/gallery/result_store.h"
#include "platform/gallery/stand_in_gallery.h"

namespace platform::gallery {
namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::SceneObject;
using engine::Vector2;
using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using namespace kids::mosaiq::adapter;

constexpr const char* kCharacterType = "application/x-quorva-skitmaster-character-v1";
constexpr const char* kSettingType = "application/x-quorva-skitmaster-setting-v1";

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight after. Binary mode keeps the bytes as given.
void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  // The i >> 8 term keeps neighbouring 256-byte blocks different: byte 0 is 0 and byte 256 is 1,
  // where i * 131 alone would give 0 for both.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 8));
  return b;
}

// A gallery folder with a character (with a picture) and a setting.
struct GalleryFolder {
  // Has to stay declared before `dir`, whose initializer asks it for a path.
  engine::testing::TempDir temp;
  fs::path dir = fs::path(temp.File("gallery"));
  // The default of 300 KiB makes a download take several chunks; the download test counts five
  // progress answers for it.
  explicit GalleryFolder(std::size_t characterSize = 300 * 1024) {
    fs::create_directories(dir);
    engine::testing::WriteBytes((dir / "robo.zip").string(), Pattern(characterSize));
    engine::testing::WriteBytes((dir / "beach.zip").string(), Pattern(1000));
    // Four by two pixels of four bytes, so the vector needs 32 entries.
    engine::render::Image picture{4, 2, 4, std::vector<std::uint8_t>(4 * 2 * 4, 200)};
    engine::render::png::WriteFile((dir / "robo.png").string(), picture);
    // An item is one line of five fields parted by tabs: resource name, content type, file,
    // thumbnail and title. A "-" stands for no thumbnail. The "#" line and the blank line are here
    // to be skipped: the index must still read as two items.
    WriteIndex(std::string(kIndexHeader) + "\n# shared by friends\n" + "robo-1\t" + kCharacterType +
               "\trobo.zip\trobo.png\tRobo the Robot\n\n" + "beach-2\t" + kSettingType + "\tbeach.zip\t-\tSunny Beach\n");
  }
  // Replaces the whole index. A gallery that should see the new text has to be created after this
  // call.
  void WriteIndex(const std::string& text) const { WriteText(dir / kIndexFileName, text); }
};

// The app's side of the answers: a receiver on "RealTotNest" that reads
// each answer's payload, as the bridge does.
class GalleryTest : public engine::testing::EngineTest {
 protected:
  // The fixed screen size matters to the tests that tap at literal positions, such as (640, 400)
  // for the middle.
  GalleryTest() {
    engine::Input::SetSource(script);
    engine::Screen::SetSize(1280, 800);
    receiver = SceneObject::Create("RealTotNest");
    // The payload is read inside the callback because one key can be sent many times with
    // different payloads, as progress is; reading at each arrival pairs every sending with its
    // own. With no gallery the answer is still recorded, without a payload.
    engine::MessageDispatch::Register(receiver, "ActionCallback", [this](const std::string& key) {
      answers.push_back({key, gallery ? gallery->getResult(key) : std::nullopt});
    });
  }
  // Members are destroyed in reverse order, so `answers` would go before `gallery`. Resetting here
  // ends the gallery while everything the receiver's callback touches still exists.
  ~GalleryTest() override { gallery.reset(); }

  // Every answer goes to the same object and method, so the result key alone tells one kind of
  // answer from another.
  static AppAdapterCallback Address(const std::string& key) {
    AppAdapterCallback cb;
    cb.set_object_name("RealTotNest");
    cb.set_method_name("ActionCallback");
    cb.set_result_key(key);
    return cb;
  }
  // Also initialises the gallery, since showGallery throws InvalidOperationException until that
  // has been done.
  void Start(const fs::path& dir) {
    gallery = std::make_unique<StandInGallery>(dir);
    InitializeSDKRequest init;
    init.set_app_name("Skitmaster");
    init.set_api_client_key("");
    gallery->initialize(Serialize(init));
  }
  // The tag is appended to each key, so that two showings can be told apart: Show("1") is closed
  // with "exit1" and Show("2") with "exit2".
  void Show(const std::string& tag = "") {
    ShowGalleryRequest r;
    *r.mutable_add_asset_callback() = Address("add" + tag);
    *r.mutable_exit_callback() = Address("exit" + tag);
    *r.mutable_analytics_callback() = Address("analytics" + tag);
    gallery->showGallery(Serialize(r));
  }
  // Only makes the request. The caller waits for the end with WaitForCompletion and the same tag,
  // and several downloads with different tags may be under way together.
  DownloadContentRequest Download(const std::string& resource, const fs::path& to, const std::string& tag = "") {
    DownloadContentRequest r;
    r.set_resource_name(resource);
    r.set_file_path(to.string());
    *r.mutable_progress_callback() = Address("progress" + tag);
    *r.mutable_completion_callback() = Address("done" + tag);
    gallery->downloadContent(Serialize(r));
    return r;
  }
  // Frames until the completion of `tag` has come.
  bool WaitForCompletion(const std::string& tag = "") {
    return engine::testing::RunUntilWorkersDone([&] { return Count("done" + tag) > 0; });
  }
  // Compares the whole key, so Count("exit") does not include "exit1".
  int Count(const std::string& key) const {
    int n = 0;
    for (const auto& a : answers) n += a.key == key ? 1 : 0;
    return n;
  }
  // Reads the untagged key only; a showing made with a tag adds nothing to this list.
  std::vector<std::string> AnalyticsKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : answers) {
      if (a.key == "analytics") keys.push_back(Parse<AnalyticsMessageResponse>(a.payload).key());
    }
    return keys;
  }

  // An active object of the overlay, by name.
  static SceneObject* Find(const std::string& name) {
    // Stays null when there is no overlay, so a test can use Find for absence as well as presence.
    SceneObject* found = nullptr;
    if (SceneObject* root = StandInGallery::OverlayRoot()) {
      root->ForEachInHierarchy([&](SceneObject& o) {
        // The walk is not cut short at a match, so `!found` is what keeps the first one. Hidden
        // and destroyed objects are passed over, which lets a hidden "Added" band count as absent.
        if (!found && o.name() == name && o.activeInHierarchy() && !o.IsDestroyed()) found = &o;
      });
    }
    return found;
  }
  static Vector2 CenterOf(SceneObject* o) {
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre. It is used
    // directly as a touch position.
    const auto c = o->GetComponent<engine::ui::RectTransform>()->GetWorldCorners();
    return Vector2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
  }
  // Press and release go into separate frames. Two frames follow the release because an answer
  // sent by the click is delivered through the dispatch a frame later; with only one, a count
  // taken right after a tap could miss it.
  void Tap(Vector2 at) {
    script->Push(InputEvent::TouchDown(1, at));
    RunFrames(1);
    script->Push(InputEvent::TouchUp(1, at));
    RunFrames(2);
  }
  void TapObject(const std::string& name) {
    SceneObject* o = Find(name);
    // A failed ASSERT leaves this helper only. The test itself goes on without the tap, so later
    // failures may merely follow from this one.
    ASSERT_NE(o, nullptr) << name;
    Tap(CenterOf(o));
  }

  // One delivered answer. No payload means there was nothing to read under the key, which is
  // different from a payload of zero bytes.
  struct Answer {
    std::string key;
    std::optional<Bytes> payload;
  };
  // Shared with engine::Input, so whatever a test pushes here is what the engine reads in the next
  // frames.
  std::shared_ptr<engine::ScriptedInputSource> script = std::make_shared<engine::ScriptedInputSource>();
  SceneObject* receiver = nullptr;
  std::unique_ptr<StandInGallery> gallery;
  // In order of arrival; several tests rely on that order.
  std::vector<Answer> answers;
};

TEST(ResultStoreTest, EachSendingIsReadWithItsOwnPayloadAndTheLastStays) {
  ResultStore store;
  EXPECT_EQ(store.Take("k"), std::nullopt);
  store.Keep("k", Bytes{1});
  store.Keep("k", Bytes{2});
  store.Keep("k", std::nullopt);
  // Four sendings now wait under one key. "Nothing to read" and "empty bytes" each take a place of
  // their own in the queue.
  store.Keep("k", Bytes{});
  EXPECT_EQ(store.Take("k"), Bytes{1});
  EXPECT_EQ(store.Take("k"), Bytes{2});
  EXPECT_EQ(store.Take("k"), std::nullopt);
  EXPECT_EQ(store.Take("k"), Bytes{});
  EXPECT_EQ(store.Take("k"), Bytes{});  // read again
  // The payload that stayed for reading again gives way to a new one: the next Take gives 3 and
  // not the empty bytes once more.
  store.Keep("k", Bytes{3});
  EXPECT_EQ(store.Take("k"), Bytes{3});
  store.Forget("k");
  EXPECT_EQ(store.Take("k"), std::nullopt);
  // Zero also shows that the Take just above, for a key no longer known, did not create an entry.
  EXPECT_EQ(store.KeyCount(), 0u);
}

TEST(GalleryIndexTest, ReadsTheItemsOfTheFolder) {
  GalleryFolder folder;
  const GalleryIndex index = GalleryIndex::Read(folder.dir);
  ASSERT_EQ(index.items.size(), 2u);
  EXPECT_EQ(index.items[0].resourceName, "robo-1");
  EXPECT_EQ(index.items[0].contentType, kCharacterType);
  EXPECT_EQ(index.items[0].title, "Robo the Robot");
  // The size is not in the index text; it comes from the file itself.
  EXPECT_EQ(index.items[0].size, 300u * 1024u);
  EXPECT_EQ(index.items[0].thumbnail.filename(), "robo.png");
  EXPECT_TRUE(index.items[1].thumbnail.empty());
  EXPECT_EQ(index.Find("beach-2")->file.filename(), "beach.zip");
  EXPECT_EQ(index.Find("nope"), nullptr);
}

// Each case writes an index with one thing wrong and expects an IOException whose message names
// it. The files around it are real, so that the intended check is the one that refuses.
TEST(GalleryIndexTest, AWrongIndexIsRefusedWithItsLine) {
  GalleryFolder folder;
  // The name "link.zip" is a plain one, so this entry gets past the name check and is refused for
  // being a link.
  fs::create_symlink("/etc/hostname", folder.dir / "link.zip");
  fs::create_directories(folder.dir / "sub");
  // This file exists, so "sub/x.zip" can only be refused for the folder in its name.
  engine::testing::WriteBytes((folder.dir / "sub" / "x.zip").string(), Pattern(10));
  const std::string head = std::string(kIndexHeader) + "\n";
  const std::string type = std::string("\t") + kCharacterType + "\t";
  struct Case {
    std::string text;
    const char* fragment;
  };
  // In the last case \xC3 opens a two-byte UTF-8 character but a line end follows, so the title is
  // not valid text. The case before it has a title of 61 characters, and the one before that an
  // empty title.
  const Case cases[] = {
      {"", "empty"},
      {"skitmaster-gallery 2\n", ":1: the first line"},
      {head + "robo-1" + type + "robo.zip\t-\n", ":2: expected 5 fields"},
      {head + "robo-1" + type + "robo.zip\t-\tRobo\textra\n", "expected 5 fields"},
      {head + "robo-1" + type + "../robo.zip\t-\tRobo\n", "not a plain file name"},
      {head + "robo-1" + type + "/etc/passwd\t-\tRobo\n", "not a plain file name"},
      {head + "robo-1" + type + "sub/x.zip\t-\tRobo\n", "not a plain file name"},
      {head + "robo-1" + type + "link.zip\t-\tRobo\n", "not a file in the folder"},
      {head + "robo-1" + type + "missing.zip\t-\tRobo\n", "not a file in the folder"},
      {head + "robo-1" + type + "sub\t-\tRobo\n", "not a file in the folder"},
      {head + "robo-1" + type + "robo.zip\t../robo.png\tRobo\n", "thumbnail"},
      {head + "../robo" + type + "robo.zip\t-\tRobo\n", "resource name"},
      {head + "robo-1" + type + "robo.zip\t-\tRobo\n" + "robo-1" + type + "beach.zip\t-\tBeach\n", ":3: the resource name \"robo-1\" is listed twice"},
      {head + "robo-1\ta b\trobo.zip\t-\tRobo\n", "content type"},
      {head + "robo-1" + type + "robo.zip\t-\t\n", "title"},
      {head + "robo-1" + type + "robo.zip\t-\t" + std::string(61, 'x') + "\n", "title"},
      {head + "robo-1" + type + "robo.zip\t-\tRo\xC3\n", "not UTF-8"},
  };
  for (const auto& c : cases) {
    folder.WriteIndex(c.text);
    try {
      GalleryIndex::Read(folder.dir);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const engine::IOException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  // The index itself may not be a link (out of the folder).
  WriteText(folder.temp.File("elsewhere.tsv"), std::string(kIndexHeader) + "\n");
  // The old index has to go first, because create_symlink fails on a name that exists.
  fs::remove(folder.dir / kIndexFileName);
  fs::create_symlink(folder.temp.File("elsewhere.tsv"), folder.dir / kIndexFileName);
  try {
    GalleryIndex::Read(folder.dir);
    ADD_FAILURE() << "a linked index was read";
  } catch (const engine::IOException& e) {
    EXPECT_NE(std::string(e.what()).find("not a file in the folder"), std::string::npos) << e.what();
  }
  fs::remove(folder.dir / kIndexFileName);
  // A folder without an index is reported as a file not found; the line after covers a folder that
  // does not exist at all.
  EXPECT_THROW(GalleryIndex::Read(folder.dir), engine::FileNotFoundException);
  EXPECT_THROW(GalleryIndex::Read(folder.dir / "none"), engine::IOException);
}

// Builds the gallery by hand instead of with Start, because the first check needs one that is not
// initialised yet.
TEST_F(GalleryTest, RequestsAreCheckedBeforeAnythingHappens) {
  GalleryFolder folder;
  gallery = std::make_unique<StandInGallery>(folder.dir);
  ShowGalleryRequest show;
  *show.mutable_add_asset_callback() = Address("add");
  *show.mutable_exit_callback() = Address("exit");
  *show.mutable_analytics_callback() = Address("analytics");
  // The request itself is complete, so the missing initialisation is the only reason to refuse it.
  EXPECT_THROW(gallery->showGallery(Serialize(show)), engine::InvalidOperationException);  // not initialised
  EXPECT_THROW(gallery->initialize(Bytes{0xDE, 0xAD}), InvalidMessageException);
  // Zero bytes are a valid message with every field at its default, so this succeeds, and the
  // refused attempt before it does no harm.
  gallery->initialize(Bytes{});
  EXPECT_THROW(gallery->showGallery(Bytes{0x0A, 0x05}), InvalidMessageException);
  // Well-formed bytes are not enough: a request that lacks its exit callback is refused as an
  // invalid message too.
  show.clear_exit_callback();
  EXPECT_THROW(gallery->showGallery(Serialize(show)), InvalidMessageException);
  EXPECT_FALSE(StandInGallery::OverlayIsUp());
  EXPECT_EQ(gallery->getResult("never-sent"), std::nullopt);
}

TEST_F(GalleryTest, TheOverlayListsTheItemsTakesTouchesAndAnswersWhatIsAdded) {
  GalleryFolder folder;
  Start(folder.dir);
  // A button of the app behind the overlay.
  auto* app = SceneObject::Create("AppCanvas");
  app->AddComponent<engine::ui::RectTransform>();
  app->AddComponent<engine::ui::Canvas>();
  app->AddComponent<engine::ui::EventSystem>();
  auto* behind = SceneObject::Create("Behind", app);
  // The button fills the app's canvas, so a tap that got through the overlay anywhere would raise
  // `behindClicks`.
  behind->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* image = behind->AddComponent<engine::ui::Image>();
  auto* button = behind->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(image);
  int behindClicks = 0;
  button->onClick().Add([&] { ++behindClicks; });

  Show();
  EXPECT_TRUE(StandInGallery::OverlayIsUp());
  ASSERT_NE(Find("Item robo-1"), nullptr);
  ASSERT_NE(Find("Item beach-2"), nullptr);
  std::vector<std::string> titles;
  // Collects every text of the overlay, buttons and labels included, so the titles are searched
  // for and not compared as a list.
  for (auto* t : StandInGallery::OverlayRoot()->GetComponentsInChildren<engine::ui::Text>()) titles.push_back(t->text());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Robo the Robot"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Sunny Beach"), titles.end());

  TapObject("Item beach-2");
  TapObject("Item robo-1");
  TapObject("Item robo-1");  // already added: nothing more
  Tap(Vector2(20.0f, 20.0f));  // the dim edge: nothing
  // Covers all four taps above: those on cards and the one outside them stay with the overlay.
  EXPECT_EQ(behindClicks, 0);
  ASSERT_EQ(Count("add"), 2);
  std::vector<quorva::mosaiq::v1::Asset> added;
  for (const auto& a : answers) {
    if (a.key == "add") added.push_back(Parse<AddAssetResponse>(a.payload).asset());
  }
  // Answers keep the order of the taps, so the setting comes first although the index lists it
  // second.
  EXPECT_EQ(added[0].resource_name(), "beach-2");
  EXPECT_EQ(added[0].content_type(), kSettingType);
  EXPECT_EQ(added[0].title(), "Sunny Beach");
  EXPECT_EQ(added[1].resource_name(), "robo-1");
  EXPECT_EQ(added[1].content_type(), kCharacterType);
  // Tapped cards wait for the app's word: one joined the library, one could
  // not be added and can be tapped again.
  EXPECT_NE(Find("Adding"), nullptr);
  // A tap alone never shows "Added"; that band waits for reportItem.
  EXPECT_EQ(Find("Added"), nullptr);
  EXPECT_TRUE(gallery->reportItem("beach-2", true));
  EXPECT_TRUE(gallery->reportItem("robo-1", false));
  // Gives the cards frames in which to show the reports.
  RunFrames(2);
  EXPECT_EQ(Find("Adding"), nullptr);
  EXPECT_NE(Find("Added"), nullptr);
  EXPECT_NE(Find("NotAdded"), nullptr);
  TapObject("Item robo-1");
  // The item reported as not added answers again, whereas the repeated tap made while it was still
  // waiting did not: beach-2, robo-1, then robo-1 once more makes three.
  EXPECT_EQ(Count("add"), 3);
  EXPECT_NE(Find("Adding"), nullptr);
  // False tells the caller that the gallery has no such item.
  EXPECT_FALSE(gallery->reportItem("nobody", false));

  TapObject("Done");
  EXPECT_FALSE(StandInGallery::OverlayIsUp());
  EXPECT_EQ(StandInGallery::OverlayRoot(), nullptr);
  EXPECT_EQ(Count("exit"), 1);
  // One entry for each of the three answered taps, and none for the tap that was ignored.
  EXPECT_EQ(AnalyticsKeys(), (std::vector<std::string>{"GalleryOpened", "GalleryItemAdded", "GalleryItemAdded",
                                                       "GalleryItemAdded", "GalleryClosed"}));
  // Touches reach the app again.
  Tap(Vector2(640.0f, 400.0f));
  // Exactly one: the app's button works again, and no earlier tap was held back and delivered
  // late.
  EXPECT_EQ(behindClicks, 1);
}

// The "+" on a card is as big as a child's fingertip (9 mm, 57 pixels at
// 160 dpi), and a tap on it adds the card's item.
TEST_F(GalleryTest, EachCardsPlusIsAFingertipAcrossAndATapOnItAddsTheItem) {
  GalleryFolder folder;
  Start(folder.dir);
  Show();
  SceneObject* card = Find("Item robo-1");
  ASSERT_NE(card, nullptr);
  SceneObject* plus = nullptr;
  // Searches below this card and not with Find, which would return the first "Plus" of the whole
  // overlay.
  card->ForEachInHierarchy([&](SceneObject& o) {
    if (!plus && o.name() == "Plus") plus = &o;
  });
  ASSERT_NE(plus, nullptr);
  const auto c = plus->GetComponent<engine::ui::RectTransform>()->GetWorldCorners();
  // The bound is 9 mm / 25.4 * 160 = 56.7 pixels, rounded up.
  EXPECT_GE(c[2].x - c[0].x, 57.0f);
  EXPECT_GE(c[2].y - c[0].y, 57.0f);
  // Near its edge, still the card's.
  Tap(Vector2(c[0].x + 4.0f, (c[0].y + c[2].y) * 0.5f));
  EXPECT_EQ(Count("add"), 1);
}

TEST_F(GalleryTest, TheBackKeyClosesTheOverlayAndASecondShowingClosesTheFirst) {
  GalleryFolder folder;
  Start(folder.dir);
  Show("1");
  Show("2");  // the first showing is answered as closed
  // One frame is enough for the exit of the first showing to be delivered.
  RunFrames(1);
  EXPECT_EQ(Count("exit1"), 1);
  EXPECT_TRUE(StandInGallery::OverlayIsUp());
  script->Push(InputEvent::KeyDown(engine::KeyCode::Escape));
  RunFrames(1);
  // Has to be asked before another frame runs, as it speaks of the current frame only.
  EXPECT_TRUE(StandInGallery::BackKeyTakenThisFrame());
  EXPECT_FALSE(StandInGallery::OverlayIsUp());
  // The overlay is gone in the frame of the key press, but its exit answer needs this further
  // frame to arrive.
  RunFrames(1);
  EXPECT_EQ(Count("exit2"), 1);
  // The exit has nothing to read.
  for (const auto& a : answers) {
    if (a.key.starts_with("exit")) {
      EXPECT_FALSE(a.payload.has_value());
    }
  }
}

TEST_F(GalleryTest, ManyItemsTurnPages) {
  GalleryFolder folder;
  std::string index = std::string(kIndexHeader) + "\n";
  for (int i = 0; i < 10; ++i) {
    // All ten items may share one file; it is the resource name that must not repeat.
    index += "item-" + std::to_string(i) + "\t" + kSettingType + "\tbeach.zip\t-\tPlace " + std::to_string(i) + "\n";
  }
  folder.WriteIndex(index);
  Start(folder.dir);
  Show();
  // A page holds eight cards, so items 0 to 7 are on the first page and 8 and 9 on the second. The
  // button that would lead past either end is not shown.
  EXPECT_NE(Find("Item item-7"), nullptr);
  EXPECT_EQ(Find("Item item-8"), nullptr);
  EXPECT_EQ(Find("Previous"), nullptr);
  TapObject("Next");
  EXPECT_EQ(Find("Item item-0"), nullptr);
  EXPECT_EQ(Find("Next"), nullptr);
  TapObject("Item item-9");
  ASSERT_EQ(Count("add"), 1);
  for (const auto& a : answers) {
    if (a.key == "add") {
      EXPECT_EQ(Parse<AddAssetResponse>(a.payload).asset().resource_name(), "item-9");
    }
  }
  TapObject("Previous");
  EXPECT_NE(Find("Item item-0"), nullptr);
}

// A gallery of thousands of items (its index well inside its size limit)
// opens on its first page and pages on, but holds the cards and pictures of
// the page in view only; a card keeps what it says when its page comes back.
TEST_F(GalleryTest, AGalleryOfThousandsOfItemsHoldsOnlyThePageInView) {
  GalleryFolder folder;
  const auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    engine::render::Image picture{4, 2, 4, {}};
    // Eight pixels of four bytes fill the 4 by 2 picture.
    for (int i = 0; i < 8; ++i) picture.pixels.insert(picture.pixels.end(), {r, g, b, 255});
    return picture;
  };
  engine::render::png::WriteFile((folder.dir / "red.png").string(), solid(230, 30, 30));
  engine::render::png::WriteFile((folder.dir / "blue.png").string(), solid(30, 30, 230));
  constexpr int kItems = 5000, kPerPage = GalleryOverlay::kColumns * GalleryOverlay::kRows;
  std::string index = std::string(kIndexHeader) + "\n";
  for (int i = 0; i < kItems; ++i) {
    // The picture's colour follows the page: items 0 to 7 are red, and item 9 gives 9 / 8 = 1, an
    // odd page, so blue. A card still showing the previous page's picture would give itself away.
    index += "item-" + std::to_string(i) + "\t" + kCharacterType + "\trobo.zip\t" + ((i / kPerPage) % 2 ? "blue" : "red") +
             ".png\tPal " + std::to_string(i) + "\n";
  }
  folder.WriteIndex(index);
  Start(folder.dir);
  Show();
  RunFrames(1);

  // What is on screen: the titles that show, the colour of a card's
  // picture, and how many cards and pictures the overlay holds.
  const auto shownTitles = [] {
    std::vector<std::string> titles;
    for (auto* t : StandInGallery::OverlayRoot()->GetComponentsInChildren<engine::ui::Text>()) {
      // The prefix leaves out the overlay's own texts, such as those of its buttons.
      if (t->text().starts_with("Pal ")) titles.push_back(t->text());
    }
    return titles;
  };
  const auto pictureColour = [](const std::string& card) {
    engine::ui::RawImage* picture = nullptr;
    if (SceneObject* c = Find(card)) {
      c->ForEachInHierarchy([&](SceneObject& o) {
        if (!picture && o.name() == "Picture") picture = o.GetComponent<engine::ui::RawImage>();
      });
    }
    auto* texture = picture ? dynamic_cast<engine::render::Texture2D*>(picture->texture().get()) : nullptr;
    // Transparent black stands for a missing card, picture or texture. It equals neither test
    // colour, so the comparison fails instead of crashing.
    return texture ? texture->GetPixel32(1, 1) : engine::Color32(0, 0, 0, 0);
  };
  // Has no test for being active, unlike Find, because the point is what the overlay keeps and not
  // only what it shows.
  const auto held = [] {
    int cards = 0, pictures = 0;
    StandInGallery::OverlayRoot()->ForEachInHierarchy([&](SceneObject& o) {
      cards += o.name().starts_with("Item ") ? 1 : 0;
      pictures += o.GetComponent<engine::ui::RawImage>() ? 1 : 0;
    });
    return std::pair(cards, pictures);
  };
  std::vector<std::string> firstPage, secondPage;
  for (int i = 0; i < kPerPage; ++i) {
    firstPage.push_back("Pal " + std::to_string(i));
    secondPage.push_back("Pal " + std::to_string(kPerPage + i));
  }

  EXPECT_EQ(shownTitles(), firstPage);
  EXPECT_EQ(pictureColour("Item item-0"), engine::Color32(230, 30, 30, 255));
  // Eight of each, out of 5000 items.
  EXPECT_EQ(held(), std::pair(kPerPage, kPerPage));
  TapObject("Item item-3");
  EXPECT_TRUE(gallery->reportItem("item-3", true));

  TapObject("Next");
  EXPECT_EQ(shownTitles(), secondPage);
  EXPECT_EQ(pictureColour("Item item-8"), engine::Color32(30, 30, 230, 255));
  EXPECT_EQ(held(), std::pair(kPerPage, kPerPage));
  // Item 3 was marked on the first page; its band must not turn up on the card now in the same
  // place.
  EXPECT_EQ(Find("Added"), nullptr);
  // An item of a page not in view can still be reported.
  EXPECT_TRUE(gallery->reportItem("item-4", false));
  TapObject("Item item-9");
  ASSERT_EQ(Count("add"), 2);
  std::string lastAdded;
  for (const auto& a : answers) {
    // Overwritten at each match, so the latest addition remains.
    if (a.key == "add") lastAdded = Parse<AddAssetResponse>(a.payload).asset().resource_name();
  }
  EXPECT_EQ(lastAdded, "item-9");

  TapObject("Previous");
  EXPECT_EQ(shownTitles(), firstPage);
  EXPECT_EQ(pictureColour("Item item-0"), engine::Color32(230, 30, 30, 255));
  EXPECT_EQ(held(), std::pair(kPerPage, kPerPage));
  // Looks inside a single card, since bands of the same name can be on several. The card has to be
  // on the page in view.
  const auto band = [](const std::string& card, const std::string& name) {
    SceneObject* found = nullptr;
    Find(card)->ForEachInHierarchy([&](SceneObject& o) {
      if (!found && o.name() == name && o.activeInHierarchy()) found = &o;
    });
    return found != nullptr;
  };
  // Item 3 was reported while in view and item 4 while its page was away; both reports survive the
  // paging. Item 5 was never touched and serves as the control.
  EXPECT_TRUE(band("Item item-3", "Added"));
  EXPECT_TRUE(band("Item item-4", "NotAdded"));
  EXPECT_FALSE(band("Item item-5", "Added"));
}

TEST_F(GalleryTest, ADownloadCopiesInChunksWithProgressRenamesAndCompletes) {
  GalleryFolder folder;
  Start(folder.dir);
  engine::testing::TempDir cache;
  const fs::path target = cache.File("0b8e1c2e-item.zip");
  Download("robo-1", target);
  ASSERT_TRUE(WaitForCompletion());
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  std::size_t completionAt = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (answers[i].key == "progress") {
      const auto p = Parse<DownloadContentProgressResponse>(answers[i].payload);
      progress.emplace_back(p.bytes_downloaded(), p.media_content_length());
    }
    if (answers[i].key == "done") completionAt = i;
  }
  // The total is 307200 bytes. Five answers mean that four chunks fall short of it and a fifth
  // reaches it. Each answer gives the sum so far, with the last one held to the total, since the
  // final chunk is not a full one.
  const std::int64_t total = 300 * 1024, chunk = StandInGallery::kChunkSize;
  ASSERT_EQ(progress.size(), 5u);
  for (std::size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].first, std::min(total, chunk * static_cast<std::int64_t>(i + 1)));
    EXPECT_EQ(progress[i].second, total);
  }
  // The completion is the very last answer, so no progress comes after the app has been told the
  // download is over.
  EXPECT_EQ(completionAt, answers.size() - 1);
  EXPECT_EQ(engine::testing::ReadBytes(target.string()), Pattern(300 * 1024));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST_F(GalleryTest, AFailedCopyLeavesNoFileAndStillCompletesAndTheNextOneWorks) {
  LogCapture log;
  GalleryFolder folder;
  Start(folder.dir);
  engine::testing::TempDir cache;
  {
    const fs::path full = cache.File("full");
    // Lives in its own block, so the disk is gone before the other downloads start.
    engine::testing::SmallDisk disk(full, 64, 2);
    const fs::path target = full / "item.zip";
    Download("robo-1", target, "-full");
    // A failed download completes just like a good one. The completion says only that the work has
    // ended; whether it succeeded shows in the file being there.
    ASSERT_TRUE(WaitForCompletion("-full"));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "the download of robo-1"));
  }
  // A folder that is not there, an item the gallery does not have.
  Download("robo-1", cache.File("no-folder/item.zip"), "-nofolder");
  Download("ghost", cache.File("ghost.zip"), "-ghost");
  // For the relative path the test checks only that its completion comes.
  Download("robo-1", "relative.zip", "-relative");
  ASSERT_TRUE(WaitForCompletion("-nofolder"));
  ASSERT_TRUE(WaitForCompletion("-ghost"));
  ASSERT_TRUE(WaitForCompletion("-relative"));
  EXPECT_FALSE(fs::exists(cache.File("ghost.zip")));
  // An unknown item fails before anything is copied, so there is no progress to tell.
  EXPECT_EQ(Count("progress-ghost"), 0);

  // A link put in the item's place after the gallery started, and an item
  // larger than any the app takes (known from the index: nothing is copied).
  fs::rename(folder.dir / "robo.zip", folder.dir / "robo.keep");
  // The link leads to a real, readable file in the same folder, so a copy through it would succeed
  // if the swap went unnoticed.
  fs::create_symlink(folder.dir / "beach.zip", folder.dir / "robo.zip");
  Download("robo-1", cache.File("swapped.zip"), "-swapped");
  ASSERT_TRUE(WaitForCompletion("-swapped"));
  EXPECT_FALSE(fs::exists(cache.File("swapped.zip")));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no longer the file the gallery listed"));
  fs::remove(folder.dir / "robo.zip");
  // Puts the real file back for the last download of this test.
  fs::rename(folder.dir / "robo.keep", folder.dir / "robo.zip");
  {
    GalleryFolder huge;
    // Has to happen before `big` is created, so that the gallery lists the item at its enlarged
    // size.
    fs::resize_file(huge.dir / "robo.zip", StandInGallery::kMaxItemBytes + 1);  // sparse
    StandInGallery big(huge.dir);
    InitializeSDKRequest init;
    big.initialize(Serialize(init));
    DownloadContentRequest r;
    r.set_resource_name("robo-1");
    r.set_file_path(cache.File("huge.zip"));
    *r.mutable_progress_callback() = Address("progress-huge");
    *r.mutable_completion_callback() = Address("done-huge");
    big.downloadContent(Serialize(r));
    // Waits on `big` itself: the fixture's receiver looks payloads up in `gallery`, which is
    // another object.
    EXPECT_TRUE(big.WaitForDownloads(10.0));
    // 67108864 is 64 * 1024 * 1024, and the file is one byte larger.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "more than the 67108864"));
    EXPECT_FALSE(fs::exists(cache.File("huge.zip")));
    EXPECT_FALSE(fs::exists(cache.File("huge.zip.part")));
  }

  // Uses the gallery that went through the failures above, to show that none of them blocks later
  // downloads.
  const fs::path good = cache.File("good.zip");
  Download("robo-1", good, "-good");
  ASSERT_TRUE(WaitForCompletion("-good"));
  EXPECT_EQ(fs::file_size(good), 300u * 1024u);
  // The key never reaches the log.
  for (const auto& e : log.entries()) EXPECT_EQ(e.message.find("done-good"), std::string::npos) << e.message;
}

}  // namespace
}  // namespace platform::gallery
