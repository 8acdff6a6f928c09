// A character from its rows: the template's copy carries the row's id, its
// colours, its pictures and its borrowed pieces; what cannot be shown is
// logged, and a load that fails leaves nothing behind.
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/png.h"
#include "engine/render/shader.h"
#include "engine/testing/engine_fixture.h"
#include "stage/characters/character.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::testing::LogCapture;

// An empty component: a load is a frame task and needs a component in the scene to run on.
class Runner : public engine::Component {};

// Makes a piece with its own small ellipsoid mesh. Without a renderer it has a shape but no
// material, as for Plain below.
engine::SceneObject* Part(SceneObject* parent, const char* name, bool renderer = true) {
  auto* o = SceneObject::Create(name, parent);
  engine::render::MeshBuilder b;
  b.Ellipsoid({0.3f, 0.3f, 0.1f}, 4, 6);
  o->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(b.ToMesh(name));
  if (renderer) {
    o->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(
        engine::render::Material::Create(engine::render::shaders::kCharacterVertexColor));
  }
  return o;
}

// Hands out the test character's template, and a template without a
// Character for "props/rock".
class Templates : public Cartoons::IAssetProvider {
 public:
  Templates() {
    tester = SceneObject::CreateDetached("Tester");
    auto* ch = tester->AddComponent<Character>();
    ch->CharacterName = "Tester";
    auto* body = Part(tester.get(), "Body");
    auto* face = Part(body, "Face");
    auto* eyes = Part(face, "Eyes");
    auto* mouth = Part(face, "Mouth");
    Part(body, "Hat");
    Part(body, "Plain", false);
    ch->SetFacePlate(face);
    ch->SetFacePlateHidables({eyes, mouth});
    auto* mapper = tester->AddComponent<MaterialToVertexMapper>();
    // Body's vertices 0 to 9 belong to Shirt and 10 to 19 to Skin, so its mesh must have at least
    // 20. These two are the regions a colour row can name.
    for (int i = 0; i < 10; ++i) mapper->Add("Shirt", body, i);
    for (int i = 10; i < 20; ++i) mapper->Add("Skin", body, i);
    rock = SceneObject::CreateDetached("Rock");
  }
  // The parameters are taken by value because a coroutine keeps its own copies; a reference could
  // dangle once the caller has gone on. The callback runs exactly once, with null for an unknown
  // bundle or for an object the type test turns down.
  engine::FrameTask GetObject(std::string bundle, Cartoons::TypeTest isType, Cartoons::ObjectCallback callback) override {
    std::shared_ptr<engine::Object> found = bundle == "characters/tester" ? tester : bundle == "props/rock" ? rock : nullptr;
    callback(found && isType(*found) ? found : nullptr);
    co_return;
  }
  // Both are detached, so they stay out of the scene and are not counted by Characters().
  std::shared_ptr<SceneObject> tester, rock;
};

class CharacterLoadingTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    templates_ = std::make_shared<Templates>();
    content_.CharacterAssetProvider = templates_;
  }
  SQLite::SQLiteConnection& conn() { return Cartoons::DB::Connection(); }
  // Stores the row before handing it back, as the edit rows of a test refer to its Id. Two calls
  // with one bundle make two separate characters.
  Cartoons::Character Row(const char* bundle) {
    Cartoons::Character ch{.BundleName = bundle};
    Cartoons::testing::Add(ch, conn());
    return ch;
  }
  // The object of one load, and how often the callback ran.
  std::pair<SceneObject*, int> Load(const Cartoons::Character& ch, IDrawnCharacterBuilder* drawn = nullptr) {
    SceneObject* got = nullptr;
    int calls = 0;
    auto* runner = SceneObject::Create("runner")->AddComponent<Runner>();
    runner->StartTask(CharacterMethods::LoadSceneObject(ch, content_, drawn, [&](SceneObject* o) {
      got = o;
      ++calls;
    }));
    // Ends as soon as the callback has run. If it never does, the limit ends the wait and calls
    // stays 0, which a test can check.
    engine::testing::RunUntil([&] { return calls > 0; }, 20);
    // Runs on a little so that a second callback would be counted too.
    engine::testing::RunFrames(2);
    engine::Object::Destroy(runner->sceneObject());
    return {got, calls};
  }
  // Counts characters at the root of the active scene; one nested under another object is not
  // found. The destroyed test comes first, so a dead object is not asked for its component.
  int Characters() const {
    int n = 0;
    for (auto* root : engine::SceneManager::GetActiveScene()->GetRootGameObjects()) n += !root->IsDestroyed() && root->GetComponent<Character>() != nullptr;
    return n;
  }
  // Four pixels of one colour as PNG bytes. The string is built from iterators, so zero bytes
  // inside do not cut it short.
  std::string Png(engine::Color32 c) {
    engine::render::Image img{2, 2, 4, {}};
    for (int i = 0; i < 4; ++i) img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
    const auto bytes = engine::render::png::Encode(img);
    return {bytes.begin(), bytes.end()};
  }
  Cartoons::testing::TempDataFolder folder_;
  std::shared_ptr<Templates> templates_;
  Cartoons::ApplicationData content_;
};

using engine::Object;

TEST_F(CharacterLoadingTest, ColoursPicturesAndBorrowedPiecesComeWithTheRows) {
  const auto ch = Row("characters/tester");
  // Two rows for one region: blue is stored first and red after it, and the later one wins. The
  // skin row goes outside 0 to 255: 400 ends as 1.0, 128 as 128/255 and -3 as 0.
  Cartoons::CharacterCustomColor first{0, ch.Id, "Shirt", 0, 0, 255};
  Cartoons::CharacterCustomColor last{0, ch.Id, "Shirt", 255, 0, 0};
  Cartoons::CharacterCustomColor skin{0, ch.Id, "Skin", 400, 128, -3};
  for (auto* r : {&first, &last, &skin}) Cartoons::testing::Add(*r, conn());
  folder_.Write("custom-characters/face.png", Png({0, 255, 0, 255}));
  // The bytes start with the PNG signature and then turn to junk, so the file exists and looks
  // like a PNG but cannot be decoded.
  folder_.Write("custom-characters/hat.png", "\x89PNG\r\n\x1a\n damaged");
  Cartoons::CharacterTextureReplace face{0, ch.Id, "Face", "custom-characters/face.png"};
  Cartoons::CharacterTextureReplace hat{0, ch.Id, "Hat", "custom-characters/hat.png"};
  // The template has no piece called Cape, while the picture itself is good. A picture row that
  // cannot be applied is logged and skipped; the character still loads, unlike with an unknown
  // colour region further down.
  Cartoons::CharacterTextureReplace cape{0, ch.Id, "Cape", "custom-characters/face.png"};
  for (auto* r : {&face, &hat, &cape}) Cartoons::testing::Add(*r, conn());
  Cartoons::CharacterMixAndMatch mix{0, ch.Id, "Body", "characters/fox"};
  Cartoons::testing::Add(mix, conn());

  LogCapture log;
  auto [object, calls] = Load(ch);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(object, nullptr);
  auto* character = object->GetComponent<Character>();
  EXPECT_EQ(character->CharacterId(), ch.Id);
  EXPECT_EQ(character->Mapper()->GetVertexColor("Shirt"), Color(1, 0, 0));  // the row read last
  EXPECT_EQ(character->Mapper()->GetVertexColor("Skin"), Color(1.0f, 128.0f / 255.0f, 0.0f));  // clamped
  // The template's mesh keeps its white.
  auto* templateBody = templates_->tester->transform()->Find("Body")->sceneObject();
  // Vertex 0 is a Shirt vertex, so a load that painted the shared mesh would turn it red here.
  EXPECT_EQ(Color(templateBody->GetComponent<engine::render::MeshFilter>()->sharedMesh()->colors32()[0]), Color(1, 1, 1));

  // The photo face: the picture on the face plate, its hidables hidden.
  auto* faceRenderer = object->transform()->Find("Body/Face")->sceneObject()->GetComponent<engine::render::Renderer>();
  ASSERT_EQ(faceRenderer->sharedMaterial()->shader()->name(), CharacterTextureReplaceMethods::MATERIAL_NAME);
  auto picture = std::dynamic_pointer_cast<engine::render::Texture2D>(faceRenderer->sharedMaterial()->GetTexture("_TextureMap"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetPixel32(0, 0), engine::Color32(0, 255, 0, 255));
  EXPECT_FALSE(object->transform()->Find("Body/Face/Eyes")->sceneObject()->activeSelf());
  EXPECT_FALSE(object->transform()->Find("Body/Face/Mouth")->sceneObject()->activeSelf());
  // The damaged picture: the hat keeps its look, and that is logged.
  auto* hatRenderer = object->transform()->Find("Body/Hat")->sceneObject()->GetComponent<engine::render::Renderer>();
  EXPECT_EQ(hatRenderer->sharedMaterial()->shader()->name(), engine::render::shaders::kCharacterVertexColor);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "The picture for 'Hat' on Tester cannot be shown"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Couldn't find piece 'Cape' on Tester"));
  // The borrowed piece is carried and changes nothing.
  EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::CharacterMixAndMatch>(conn()), 1);
}

TEST_F(CharacterLoadingTest, TwoCopiesOfOneTemplateRecolouredApart) {
  const auto a = Row("characters/tester");
  const auto b = Row("characters/tester");
  Cartoons::CharacterCustomColor red{0, a.Id, "Shirt", 255, 0, 0};
  Cartoons::CharacterCustomColor blue{0, b.Id, "Shirt", 0, 0, 255};
  Cartoons::testing::Add(red, conn());
  Cartoons::testing::Add(blue, conn());
  auto [first, c1] = Load(a);
  auto [second, c2] = Load(b);
  ASSERT_TRUE(first && second);
  // Checked after both loads, so the second recolouring would show if it reached the first copy.
  EXPECT_EQ(first->GetComponent<Character>()->Mapper()->GetVertexColor("Shirt"), Color(1, 0, 0));
  EXPECT_EQ(second->GetComponent<Character>()->Mapper()->GetVertexColor("Shirt"), Color(0, 0, 1));
}

TEST_F(CharacterLoadingTest, AFailedLoadCallsBackOnceWithNullAndLeavesNothing) {
  // One case for each point of failure: the provider returns nothing, the object has no Character,
  // a colour row names a region the mapper lacks (Hat is a piece, not a region), and a drawn
  // character arrives with no builder.
  struct Case {
    const char* bundle;
    const char* region;  // a colour row, or none
    const char* logged;
  } cases[] = {
      {"characters/missing", nullptr, "no character template in the bundle 'characters/missing'"},
      {"props/rock", nullptr, "is no character"},
      {"characters/tester", "Hat", "no colour region named 'Hat'"},
      {"character/template", nullptr, "no drawn-character builder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    const auto ch = Row(c.bundle);
    if (c.region) {
      Cartoons::CharacterCustomColor color{0, ch.Id, c.region, 1, 2, 3};
      Cartoons::testing::Add(color, conn());
    }
    LogCapture log;
    auto [object, calls] = Load(ch);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.logged));
    // The template of the third case does have a Character, so a half-finished copy left at the
    // scene root would make this 1.
    EXPECT_EQ(Characters(), 0);
  }
}

TEST_F(CharacterLoadingTest, ADrawnCharacterGoesToItsBuilderAndReadsNoEditRows) {
  struct Builder : IDrawnCharacterBuilder {
    int asked = -1;
    engine::FrameTask LoadCustomCharacter(Cartoons::CharacterQueries, Cartoons::Character character,
                                          SceneObjectCallback callback) override {
      const int id = character.Id;
      asked = id;
      auto* o = SceneObject::Create("Draw3d");
      o->AddComponent<Character>()->SetCharacterId(id);
      callback(o);
      co_return;
    }
  };
  auto builder = std::make_shared<Builder>();
  const auto ch = Row("character/template");
  Cartoons::CharacterCustomColor color{0, ch.Id, "Nowhere", 1, 2, 3};  // would fail a stock load
  Cartoons::testing::Add(color, conn());
  // The provider has no character/template either, so the object can come only from the builder,
  // and its name confirms that.
  auto [object, calls] = Load(ch, builder.get());
  EXPECT_EQ(builder->asked, ch.Id);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->name(), "Draw3d");
}

}  // namespace
}  // namespace Skitmaster
