/*
 * Builds bundles, prefabs, resource files and downloads from small literals, loads them through
 * the engine, and checks either the resulting objects or the text of the failure. Most input is
 * packed with AssetBundle::Write and read back with AssetBundle::FromMemory, so a test covers both
 * directions; the rest goes straight to Prefab::Load, BinaryYaml, Resources or WebRequest.
 * Failures show up in two ways: Prefab::Load throws PrefabFormatException, while a load from a
 * bundle or from Resources gives null and logs an error, which LogCapture picks up. The AssetsTest
 * fixture gives each test its own folder and points Application at it, so files must be written
 * below root_ before they are asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/animation/animator.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/binary_yaml.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/web_request.h"
#include "engine/core/application.h"
#include "engine/render/mesh_binary.h"
#include "engine/render/mesh_shapes.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/media/wav_file.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/testing/png_declaring.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A component that exists only for these tests. It holds one text field and one reference to
// another object, the two things needed to see that a prefab's fields and its object ids reach a
// component.
class Tagged : public Component {
 public:
  std::string label;
  // Set from the prefab's {ref: id}. It stays unset when the prefab has no target, and Describe
  // follows it without a check, so prefabs given to Describe must name one.
  Ref<SceneObject> target;
};

// The constructor does the registration, so that a namespace-scope object can run it before main.
// Without it a prefab with "type: Tagged" would fail as an unknown component type.
struct Registered {
  Registered() {
    ComponentRegistry::Register<Tagged>("Tagged", [](Tagged& t, const YAML::Node& n, PrefabContext& c) {
      t.label = c.String(n, "label");
      // The target arrives through a callback rather than a return value. The reference may name
      // an object that comes later in the document: in kPrefab the root's Tagged points at
      // "flame", which is declared further down among the children.
      c.ObjectRef(n, "target", [&t](SceneObject* o) { t.target = o; });
    });
  }
};
const Registered registered;

// Requests finish on worker threads: give them real time between frames.
bool RunUntilDone(const std::function<bool()>& done) {
  // Up to 5000 rounds of one frame and a sleep of 1 ms, so a request that never finishes fails the
  // test after some seconds instead of hanging it.
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    engine::testing::RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One more look, because the last frame may have been the one that completed the request.
  return done();
}

// Copies the characters without a terminating zero. A literal passed here is measured up to its
// first zero byte, so binary content has to be built as a vector instead.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A picture whose bytes are all 200, alpha included. The async test reads pixel (0, 0) back as
// (200, 200, 200, 200), which shows that the content survived and not just the size.
std::vector<std::uint8_t> Png(int w, int h) {
  render::Image img{w, h, 4, std::vector<std::uint8_t>(w * h * 4, 200)};
  return render::png::Encode(img);
}

// "flame" is an object id, local to the prefab, while "flame.png" is the name of an asset. A
// bundle that carries this prefab must therefore also hold a texture under exactly that name.
constexpr const char* kPrefab = R"(prefab: 1
root:
  name: Rocket
  components:
    - type: Tagged
      label: zoom
      target: {ref: flame}
  children:
    - name: Flame
      id: flame
      position: [0, -1, 0]
      components:
        - type: SpriteRenderer
          sprite: flame.png
)";

// Fixture with a scratch folder per test. "res" and "cache" are created up front; "data" and "sa"
// are only named in the configuration and do not exist on disk unless something creates them.
class AssetsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes that run at the same time out
    // of each other's folders.
    root_ = fs::temp_directory_path() / ("skit_assets_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left, since an old file in
    // "res" or "cache" could change a result.
    fs::remove_all(root_);
    fs::create_directories(root_ / "res");
    fs::create_directories(root_ / "cache");
    Application::Config cfg;
    cfg.dataPath = (root_ / "data").string();
    cfg.cachePath = (root_ / "cache").string();
    cfg.resourcesPath = (root_ / "res").string();
    cfg.streamingAssetsPath = (root_ / "sa").string();
    Application::Configure(cfg);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

// Follows one prefab through both kinds of reference: the id "flame" must become the live child
// object, and "flame.png" must be looked up in the same bundle, recognised here by its width of 4.
TEST_F(AssetsTest, BundleKeepsAssetOrderAndLoadsPrefabWithReferences) {
  auto bytes = AssetBundle::Write({{"rocket", AssetKind::Prefab, Bytes(kPrefab)},
                                   {"flame.png", AssetKind::Texture, Png(4, 2)},
                                   {"notes", AssetKind::Text, Bytes("hello")}});
  auto bundle = AssetBundle::FromMemory(bytes, "toys/rocket");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"rocket", "flame.png", "notes"}));
  auto obj = std::dynamic_pointer_cast<SceneObject>(bundle->LoadAsset("rocket"));
  ASSERT_TRUE(obj);
  auto* tagged = obj->GetComponent<Tagged>();
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->label, "zoom");
  ASSERT_TRUE(tagged->target);
  EXPECT_EQ(tagged->target->name(), "Flame");
  auto* sprite = tagged->target->GetComponent<render::SpriteRenderer>();
  ASSERT_TRUE(sprite && sprite->sprite());
  EXPECT_EQ(sprite->sprite()->texture()->width(), 4);
  EXPECT_EQ(tagged->target->transform()->localPosition().y, -1.0f);
  // The same live object on a second load; unloading with assets destroys it.
  EXPECT_EQ(bundle->LoadAsset("rocket"), obj);
  bundle->Unload(true);
  EXPECT_TRUE(obj->IsDestroyed());
  // "notes" was never loaded before the unload, so the null shows that the bundle itself stops
  // serving assets, not merely that loaded ones are gone.
  EXPECT_FALSE(bundle->LoadAsset("notes"));
}

// The prefab names "ball.mesh" twice, and both components must end up with one shared mesh object
// rather than two equal copies.
TEST_F(AssetsTest, PrefabMeshesMayBeBinaryAssetsOfTheBundle) {
  render::MeshBuilder b;
  b.Ellipsoid({1, 1, 1}, 4, 6);
  const auto mesh = b.ToMesh("ball");
  const std::string prefab =
      "prefab: 1\nroot:\n  name: Ball\n  components:\n    - {type: MeshCollider, mesh: ball.mesh, enabled: false}\n"
      "    - {type: MeshFilter, mesh: ball.mesh}\n";
  // The asset "bad" is the same prefab with its last 11 characters, "ball.mesh}" and the newline,
  // replaced by "notes}" and a newline. Only the MeshFilter's reference changes, and it now names
  // a text asset. Changing the end of the prefab text means adjusting the 11.
  auto bundle = AssetBundle::FromMemory(AssetBundle::Write({{"ball", AssetKind::Prefab, Bytes(prefab)},
                                                            {"ball.mesh", AssetKind::Binary, render::mesh_binary::Encode(*mesh)},
                                                            {"bad", AssetKind::Prefab, Bytes(prefab.substr(0, prefab.size() - 11) + "notes}\n")},
                                                            {"notes", AssetKind::Text, Bytes("hello")}}),
                                        "toys/ball");
  auto obj = std::dynamic_pointer_cast<SceneObject>(bundle->LoadAsset("ball"));
  ASSERT_TRUE(obj);
  auto* filter = obj->GetComponent<render::MeshFilter>();
  ASSERT_TRUE(filter && filter->sharedMesh());
  EXPECT_EQ(filter->sharedMesh()->vertices(), mesh->vertices());
  EXPECT_EQ(filter->sharedMesh()->normals(), mesh->normals());
  // A mesh collider shares the filter's mesh and is hit triangle by triangle.
  auto* collider = obj->GetComponent<MeshCollider>();
  ASSERT_TRUE(collider);
  EXPECT_EQ(collider->sharedMesh(), filter->sharedMesh());
  EXPECT_FALSE(collider->convex());
  EXPECT_FALSE(collider->enabled());
  // The prefab loads the collider with "enabled: false", which is checked first; it is switched on
  // before the ray is cast.
  collider->SetEnabled(true);
  RaycastHit hit;
  // The ray starts at z = -5 and runs along +z, with a reach of 10 that takes it past the origin.
  ASSERT_TRUE(collider->Raycast(Ray(Vector3(0, 0, -5), Vector3(0, 0, 1)), hit, 10.0f));
  EXPECT_GE(hit.triangleIndex, 0);
  engine::testing::LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("bad"));  // a text that is no mesh: logged, null
  EXPECT_TRUE(log.Contains(LogType::Error, "is not a mesh"));
}

// Content larger than the app uses is refused from its header or counts,
// with a line naming the asset: a small bundle cannot make the app decode
// gigabytes.
TEST_F(AssetsTest, PicturesAndMeshesLargerThanTheAppUsesAreRefusedWithALogLine) {
  std::string manyVertices = "prefab: 1\nroot:\n  name: Heap\n  components:\n    - type: MeshFilter\n      mesh:\n"
                             "        name: heap\n        vertices: [";
  // The loop runs to kMaxVertices inclusive, so it writes one vertex too many: 65537 triples where
  // 65536 are allowed. This puts the limit to the test in the YAML form of a mesh.
  for (std::uint32_t i = 0; i <= render::mesh_binary::kMaxVertices; ++i) manyVertices += i ? ",0,0,0" : "0,0,0";
  manyVertices += "]\n";
  // A mesh header of 17 bytes with no vertex data behind it. The vertex count is the four bytes at
  // offset 8, lowest first: 0, 0, 0x40, 0 gives 0x400000 = 4194304. The count has to be checked
  // against the limit before it is used to size anything, and before the missing data is noticed,
  // for the expected message to appear.
  std::vector<std::uint8_t> hugeMesh = {'S', 'K', 'M', 'E', 'S', 'H', 1, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0};
  const std::string prefab = "prefab: 1\nroot:\n  name: Ball\n  components:\n    - {type: MeshFilter, mesh: huge.mesh}\n";
  auto bundle = AssetBundle::FromMemory(
      AssetBundle::Write({{"medallion.png", AssetKind::Texture, render::testing::PngDeclaring(16384, 16384)},
                          {"ball", AssetKind::Prefab, Bytes(prefab)},
                          {"huge.mesh", AssetKind::Binary, hugeMesh},
                          {"heap", AssetKind::Prefab, Bytes(manyVertices)}}),
      "characters/huge");
  engine::testing::LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("medallion.png"));
  EXPECT_TRUE(log.Contains(LogType::Error, "Asset 'medallion.png' of bundle 'characters/huge' cannot be loaded"));
  EXPECT_TRUE(log.Contains(LogType::Error, "the picture is 16384x16384, larger than the 4096x4096 allowed here"));
  EXPECT_FALSE(bundle->LoadAsset("ball"));
  EXPECT_TRUE(log.Contains(LogType::Error, "mesh 'huge.mesh' has 4194304 vertices, more than the 65536"));
  EXPECT_FALSE(bundle->LoadAsset("heap"));
  EXPECT_TRUE(log.Contains(LogType::Error, "mesh 'heap' has 65537 vertices, more than the 65536"));
}

// The load is asked for and then driven by frames until its workers are finished. The request must
// not be done in the frame that made it, even for content this small, so callers can attach to it
// first.
TEST_F(AssetsTest, AnAsyncPrefabLoadDecodesItsPicturesAheadAndWaitsForThem) {
  auto bytes = AssetBundle::Write({{"rocket", AssetKind::Prefab, Bytes(kPrefab)},
                                   {"flame.png", AssetKind::Texture, Png(4, 2)},
                                   {"broken.png", AssetKind::Texture, Bytes("not a picture")}});
  auto bundle = AssetBundle::FromMemory(bytes, "toys/rocket");
  ASSERT_TRUE(bundle);
  engine::testing::LogCapture log;
  AssetBundleRequest request = bundle->LoadAssetAsync("rocket");
  EXPECT_FALSE(request.operation.isDone()) << "never within the asking frame";
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return request.operation.isDone(); }));
  auto obj = std::dynamic_pointer_cast<SceneObject>(request.asset());
  ASSERT_TRUE(obj);
  auto* sprite = obj->children()[0]->GetComponent<render::SpriteRenderer>();
  ASSERT_TRUE(sprite && sprite->sprite());
  EXPECT_EQ(sprite->sprite()->texture()->width(), 4);
  EXPECT_EQ(sprite->sprite()->texture()->GetPixel32(0, 0), Color32(200, 200, 200, 200));
  EXPECT_FALSE(bundle->LoadAsset("broken.png")) << "a picture that cannot be read still fails, on the main thread";
  EXPECT_TRUE(log.Contains(LogType::Error, "broken.png"));
}

// Writes a real WAV file, reads its bytes back and puts them in a bundle, so the file writer and
// the bundle's sound reader are checked against each other.
TEST_F(AssetsTest, SoundsInBundlesAreWavFiles) {
  std::vector<std::int16_t> samples = {0, 16384, -16384, 32767};
  const std::string wav = (root_ / "beep.wav").string();
  media::WriteWavFile(wav, samples, 2, 22050);
  std::ifstream in(wav, std::ios::binary);
  // The extra parentheses around the first iterator matter: without them C++ reads this line as
  // the declaration of a function.
  std::vector<std::uint8_t> wavBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bundle = AssetBundle::FromMemory(
      AssetBundle::Write({{"beep.wav", AssetKind::Audio, wavBytes}, {"bad.wav", AssetKind::Audio, Bytes("RIFX")}}), "sounds");
  auto clip = std::dynamic_pointer_cast<AudioClip>(bundle->LoadAsset("beep.wav"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  // Samples are counted per channel: four values in two channels make 2.
  EXPECT_EQ(clip->samples(), 2);
  engine::testing::LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("bad.wav"));
  EXPECT_TRUE(log.Contains(LogType::Error, "bad.wav"));
}

TEST_F(AssetsTest, PrefabsCarryCamerasLightsSoundsAndLayersByName) {
  constexpr const char* kScene = R"(prefab: 1
root:
  name: Set
  layer: EnvironmentForeground
  components:
    - {type: Camera, enabled: false, fieldOfView: 20, near: 0.5, far: 80, cullingMask: 3}
    - {type: Light, color: "#FF8000", intensity: 0.5}
    - {type: AudioSource, loop: true, volume: 0.25}
    - {type: BoxCollider, center: [0, 1, 0], size: [2, 2, 2]}
)";
  // No source of assets is given, which is enough because this prefab refers to none. A sprite
  // named here would fail with "no texture named", as a case further down shows.
  auto set = Prefab::Load(kScene, {});
  EXPECT_EQ(set->layer(), render::LayerMask::NameToLayer("EnvironmentForeground"));
  auto* camera = set->GetComponent<render::Camera>();
  ASSERT_TRUE(camera);
  EXPECT_FALSE(camera->enabled());
  EXPECT_EQ(camera->fieldOfView(), 20.0f);
  EXPECT_EQ(camera->farClipPlane(), 80.0f);
  // The mask has one bit per layer, so 3 = 1 + 2 lets the camera see layers 0 and 1.
  EXPECT_EQ(camera->cullingMask(), 3);
  EXPECT_EQ(set->GetComponent<render::Light>()->intensity(), 0.5f);
  EXPECT_TRUE(set->GetComponent<AudioSource>()->loop());
  EXPECT_EQ(set->GetComponent<BoxCollider>()->size(), Vector3(2.0f));
  // An unknown layer name is an error rather than a fall back to the default layer, so a misspelt
  // name is noticed at load time.
  EXPECT_THROW(Prefab::Load("prefab: 1\nroot: {name: X, layer: Nowhere}\n", {}), PrefabFormatException);
}

// A cloth names scene objects by id, and the loader has to pick the matching collider on each: the
// CapsuleCollider of "root", the SphereCollider of "head". The objects are looked up across the
// hierarchy, from Cape to its parent and to its sibling.
TEST_F(AssetsTest, PrefabsCarryAClothWithTheCollidersItSwingsAround) {
  constexpr const char* kCape = R"(prefab: 1
root:
  name: Hero
  id: root
  components:
    - {type: CapsuleCollider, center: [0, 1, 0], radius: 0.3, height: 1.2, direction: 1}
  children:
    - name: Head
      id: head
      components: [{type: SphereCollider, radius: 0.25}]
    - name: Cape
      components:
        - type: Cloth
          damping: 0.2
          solverFrequency: 90
          capsuleColliders: [{ref: root}]
          sphereColliders: [[{ref: head}, {ref: head}]]
)";
  auto hero = Prefab::Load(kCape, {});
  auto* body = hero->GetComponent<CapsuleCollider>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->height(), 1.2f);
  auto* cloth = hero->transform()->Find("Cape")->GetComponent<Cloth>();
  ASSERT_TRUE(cloth);
  EXPECT_EQ(cloth->settings().damping, 0.2f);
  EXPECT_EQ(cloth->settings().clothSolverFrequency, 90.0f);
  ASSERT_EQ(cloth->settings().capsuleColliders.size(), 1u);
  EXPECT_EQ(cloth->settings().capsuleColliders[0].Get(), body);
  ASSERT_EQ(cloth->settings().sphereColliders.size(), 1u);
  auto* head = hero->transform()->Find("Head")->GetComponent<SphereCollider>();
  // Sphere colliders come in pairs, and a pair may name the same sphere twice, as here.
  EXPECT_EQ(cloth->settings().sphereColliders[0].first.Get(), head);
  EXPECT_EQ(cloth->settings().sphereColliders[0].second.Get(), head);
  EXPECT_EQ(head->radius(), 0.25f);
  // Three references in one entry do not form a pair, so the whole prefab is refused instead of
  // the third being dropped.
  const std::string tooMany = "prefab: 1\nroot:\n  name: X\n  id: x\n  components:\n    - {type: SphereCollider}\n"
                              "    - {type: Cloth, sphereColliders: [[{ref: x}, {ref: x}, {ref: x}]]}\n";
  EXPECT_THROW(Prefab::Load(tooMany, {}), PrefabFormatException);
}

// Damages a good bundle in one place per case and expects the matching reason. The offsets follow
// the layout: an 8-byte mark, the version at 8, the asset count at 12, then from 16 on each asset
// as a 2-byte name length, the name, a kind byte, a 4-byte size and the data. A change to the
// layout or to the two sample assets moves these offsets.
TEST_F(AssetsTest, DamagedBundleBytesAreNotABundleAndSayWhy) {
  const auto good = AssetBundle::Write({{"a", AssetKind::Text, Bytes("abc")}, {"b", AssetKind::Text, Bytes("de")}});
  // Overwrites bytes in place and keeps the length. Numbers are stored lowest byte first, so
  // {0xFF, 0xFF} at 12 makes the count 65535, and {3} there claims a third asset that the two
  // stored ones cannot supply. Offset 16 + 2 + 1 = 19 is the first asset's kind. Adding 1 + 4 + 3
  // + 2 for its kind, size, data and the next name length gives 29, the second asset's name.
  auto changed = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    auto out = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) out[at + i] = bytes[i];
    return out;
  };
  auto withTail = good;
  withTail.push_back(0);
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {{}, "no SKITBNDL mark"},
      {Bytes("not a bundle at all, just text"), "no SKITBNDL mark"},
      {Bytes("SKITBNDL"), "truncated in its header"},
      {changed(8, {7}), "unsupported version 7"},
      {changed(12, {0xFF, 0xFF}), "bad asset count 65535"},
      {changed(12, {3}), "truncated in asset 3 of 3"},
      {std::vector<std::uint8_t>(good.begin(), good.end() - 1), "truncated in asset 2 of 2"},
      {changed(16 + 2 + 1, {9}), "asset 1 of 2 has the unknown kind 9"},
      {changed(16 + 2 + 1 + 1 + 4 + 3 + 2, {'a'}), "asset 2 of 2 repeats the name of another"},
      {withTail, "1 bytes after its last asset"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string why;
    EXPECT_FALSE(AssetBundle::FromMemory(c.bytes, "b", &why)) << c.reason;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  EXPECT_TRUE(AssetBundle::FromMemory(good, "b", &why));
  EXPECT_EQ(why, "");
}

// --- The binary form of prefabs and controllers --------------------------------

// Whether two YAML trees have the same kinds, keys in the same order and the
// same text values.
bool SameTree(const YAML::Node& a, const YAML::Node& b) {
  // Nulls have nothing beyond their kind, so two of them are equal here and fall through to the
  // end. Tags and quoting style are not compared.
  if (a.Type() != b.Type()) return false;
  if (a.IsScalar()) return a.Scalar() == b.Scalar();
  if (a.IsSequence() || a.IsMap()) {
    if (a.size() != b.size()) return false;
    // Only one iterator is tested against its end, which is enough because the sizes were found
    // equal just above. Map entries are compared in stored order, so the same keys in another
    // order count as different.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (a.IsSequence() ? !SameTree(*i, *j) : !SameTree(i->first, j->first) || !SameTree(i->second, j->second))
        return false;
    }
  }
  return true;
}

// Parses the text first, so it must be valid YAML; damage to the binary form has to be done to the
// result.
std::vector<std::uint8_t> Binary(const std::string& yaml) { return BinaryYaml::Encode(YAML::Load(yaml)); }

// Each document is parsed, encoded, decoded and encoded again. The tree must match the parser's,
// and the second encoding must equal the first byte for byte, so the binary form of a tree is
// stable.
TEST(BinaryYamlTest, DecodesToTheTreeTheYamlParserGives) {
  const char* docs[] = {
      "prefab: 1\nroot: {name: A, position: [0, -0.5, 1e3], tag: ~, empty:}\n",
      "- [1, [2, [3, []]]]\n- {}\n- 'quoted: text, with # and *'\n- \"tab\\tand \\u00e9\"\n",
      "text: |\n  two\n  lines\nfolded: >\n  one\n  line\n",
      "a: 1\nb: 2\na: 3\n",  // a repeated key stays, and lookups find the first
      "just text",
      "~",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    const YAML::Node parsed = YAML::Load(doc);
    const auto bytes = BinaryYaml::Encode(parsed);
    ASSERT_TRUE(BinaryYaml::Is({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    const YAML::Node decoded = BinaryYaml::Decode({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, "doc");
    EXPECT_TRUE(SameTree(parsed, decoded));
    EXPECT_EQ(BinaryYaml::Encode(decoded), bytes);
  }
  const auto repeated = Binary("a: 1\na: 3\n");
  // Both entries for "a" are kept in the encoded form, and a lookup finds the earlier one, so the
  // answer is 1 and not 3.
  EXPECT_EQ(BinaryYaml::Decode({reinterpret_cast<const char*>(repeated.data()), repeated.size()}, "doc")["a"].Scalar(), "1");
  // A map key that is itself a list has no binary form, and neither has a document nested 300
  // deep. The encoder refuses both, so it does not write files that the decoder would reject for
  // their depth.
  EXPECT_THROW(BinaryYaml::Encode(YAML::Load("? [a, b]\n: c\n")), ArgumentException);
  EXPECT_THROW(BinaryYaml::Encode(YAML::Load(std::string(300, '[') + std::string(300, ']'))), ArgumentException);
}

// Everything the loaders made of a prefab, object by object: what must be
// the same whichever form the prefab came in.
std::string Describe(const SceneObject& o) {
  // Writes one line per object and one per component, then does the same for the children in
  // order. Equal text from two prefabs means that the listed properties agree; a property not
  // printed here is not compared.
  std::ostringstream out;
  const auto* t = o.transform();
  out << o.name() << " active " << o.activeSelf() << " layer " << o.layer() << " tag " << o.tag() << " at "
      << t->localPosition().x << "," << t->localPosition().y << "," << t->localPosition().z << " turned "
      << t->localEulerAngles().z << " scaled " << t->localScale().x << "\n";
  for (const auto& c : o.components()) {
    // The type name is whatever the compiler gives, so it is fit for comparing two texts within
    // one run but not for expecting a fixed string.
    out << "  " << typeid(*c).name() << " enabled " << c->enabled();
    if (auto* f = dynamic_cast<const render::MeshFilter*>(c.get()); f && f->sharedMesh())
      out << " mesh " << f->sharedMesh()->vertices().size();
    if (auto* r = dynamic_cast<const render::MeshRenderer*>(c.get())) {
      for (const auto& m : r->sharedMaterials()) {
        out << " material " << (m ? m->shader()->name() + " " + std::to_string(m->color().r) : "none");
      }
    }
    if (auto* s = dynamic_cast<const SphereCollider*>(c.get())) out << " radius " << s->radius();
    if (auto* cloth = dynamic_cast<const Cloth*>(c.get())) {
      out << " damping " << cloth->settings().damping << " pins " << cloth->settings().coefficients.size();
      for (const auto& capsule : cloth->settings().capsuleColliders) out << " around " << capsule->sceneObject()->name();
    }
    if (auto* a = dynamic_cast<const Animator*>(c.get()); a && a->runtimeAnimatorController()) {
      for (const auto& p : a->runtimeAnimatorController()->parameters()) out << " parameter " << p.name;
      for (const auto& layer : a->runtimeAnimatorController()->layers()) {
        for (const auto& state : layer.states) out << " state " << state.name << " x" << state.speed;
      }
    }
    if (auto* tagged = dynamic_cast<const Tagged*>(c.get())) out << " label " << tagged->label << " to " << tagged->target->name();
    out << "\n";
  }
  for (const auto& child : o.children()) out << Describe(*child);
  return out.str();
}

// Covers many loader features in one tree: ids referred to before and after they are declared, a
// mesh and a controller from other assets, an inline material next to an empty slot, and inactive
// objects and disabled components. The four maxDistances become four cloth coefficients, which
// Describe prints as "pins 4".
constexpr const char* kPuppet = R"(prefab: 1
root:
  name: Puppet
  id: root
  layer: 8
  components:
    - type: Animator
      controller: controller
    - type: Tagged
      label: hi
      target: {ref: cape}
  children:
    - name: Body
      id: body
      tag: Torso
      position: [0, 0.55, 0]
      rotation: [0, 0, 12.5]
      scale: [1.5, 1.5, 1.5]
      components:
        - {type: MeshFilter, mesh: ball.mesh}
        - type: MeshRenderer
          materials:
            - {shader: Skitmaster/CharacterVertexColor, colors: {_Color: '#80FF00'}}
            - ~
        - {type: CapsuleCollider, radius: 0.35, height: 0.78, center: [0, 0, 0]}
        - {type: SphereCollider, radius: 0.125, enabled: false}
      children:
        - name: Cape
          id: cape
          active: false
          components:
            - {type: Cloth, damping: 0.08, maxDistances: [0, 0, 0.04, 0.08], capsuleColliders: [{ref: body}]}
)";

// The Wave state leaves out its speed on purpose: it must load as 1, which the comparison later
// looks for as "state Wave x1" beside "state Idle x0.5".
constexpr const char* kPuppetController = R"(name: Puppet
parameters:
  - {name: Speed, type: float, default: 0}
  - {name: Wave, type: trigger}
clips:
  - name: Idle
    loop: true
    curves:
      - {path: Body, property: localScale.y, keys: [[0, 1], [0.5, 1.02], [1, 1]]}
layers:
  - name: Base Layer
    states:
      - {name: Idle, motion: Idle, speed: 0.5}
      - {name: Wave, motion: Idle}
    anyState:
      - {to: Wave, conditions: [{parameter: Wave, mode: if}], duration: 0.1}
)";

// Builds the same puppet with text or with binary documents. The prefab keeps the kind Prefab in
// both forms, so the loader has to tell them apart by content, while the controller changes its
// kind as well. The mesh is binary either way.
std::shared_ptr<AssetBundle> PuppetBundle(bool binary) {
  render::MeshBuilder b;
  b.Ellipsoid({1, 1, 1}, 4, 6);
  return AssetBundle::FromMemory(
      AssetBundle::Write({{"puppet", AssetKind::Prefab, binary ? Binary(kPuppet) : Bytes(kPuppet)},
                          {"controller", binary ? AssetKind::Binary : AssetKind::Text,
                           binary ? Binary(kPuppetController) : Bytes(kPuppetController)},
                          {"ball.mesh", AssetKind::Binary, render::mesh_binary::Encode(*b.ToMesh("ball"))}}),
      binary ? "puppets/binary" : "puppets/yaml");
}

TEST_F(AssetsTest, ABinaryPrefabLoadsIntoTheSameObjectsAsItsYaml) {
  // The bundle pointer is a temporary that goes at the end of this statement, while the object is
  // used long after, so a loaded object must not depend on the caller keeping the bundle.
  auto fromYaml = std::dynamic_pointer_cast<SceneObject>(PuppetBundle(false)->LoadAsset("puppet"));
  auto fromBinary = std::dynamic_pointer_cast<SceneObject>(PuppetBundle(true)->LoadAsset("puppet"));
  ASSERT_TRUE(fromYaml);
  ASSERT_TRUE(fromBinary);
  // The texts searched for below also pin some values. Colour 0x80 is 128 / 255, printed as
  // 0.501961, and Body is on layer 0 although its parent is on layer 8, so a prefab's layer is not
  // passed down to children.
  const std::string described = Describe(*fromYaml);
  EXPECT_EQ(Describe(*fromBinary), described);
  // What the comparison covers, read from the binary form.
  for (const char* part : {"Body active 1 layer 0 tag Torso at 0,0.55,0 turned 12.5 scaled 1.5",
                           "material Skitmaster/CharacterVertexColor 0.501961 material none", "radius 0.125",
                           "damping 0.08 pins 4 around Body", "parameter Speed parameter Wave",
                           "state Idle x0.5 state Wave x1", "label hi to Cape", "Cape active 0"}) {
    EXPECT_NE(described.find(part), std::string::npos) << part << " in\n" << described;
  }
}

// Checks the position as well as the reason. The binary form has an 8-byte mark, a 2-byte version
// at 8, and then the root node: its kind at 10 and a 4-byte count at 11. A version or count is
// reported at the byte after it, 10 and 15, an unknown kind at its own byte, 10.
TEST_F(AssetsTest, ADamagedBinaryPrefabOrControllerIsRefusedWithWhereAndWhy) {
  const auto good = Binary("prefab: 1\nroot: {name: A, tag: Hero}\n");
  auto changed = [&](std::size_t at, std::uint8_t value) {
    auto out = good;
    out[at] = value;
    return out;
  };
  auto withTail = good;
  withTail.push_back(0);
  std::vector<std::uint8_t> deep = Binary("x");
  // Keeps only the 10 bytes of mark and version, then stacks 300 nodes of kind 2 with a count of
  // 1, each holding the next. The last 0 gives the innermost one its content, so that depth is the
  // only thing wrong.
  deep.resize(10);
  for (int i = 0; i < 300; ++i) deep.insert(deep.end(), {2, 1, 0, 0, 0});
  deep.push_back(0);
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {std::vector<std::uint8_t>(good.begin(), good.begin() + 9), "at byte 8: cut short"},
      {std::vector<std::uint8_t>(good.begin(), good.end() - 2), "a count of 4 runs past the end"},
      {changed(8, 2), "at byte 10: unsupported version 2"},
      {changed(10, 7), "at byte 10: unknown kind 7"},
      {changed(11, 0xFF), "at byte 15: a count of 255 runs past the end"},
      {withTail, "1 bytes after the document"},
      {deep, "nested too deeply"},
  };
  for (const auto& c : cases) {
    try {
      // The length is passed explicitly because the bytes contain zeros, at which a plain C string
      // would end.
      Prefab::Load({reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()}, nullptr, "heroes/a");
      ADD_FAILURE() << "loaded: " << c.reason;
    } catch (const PrefabFormatException& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the start, so the message has to begin with the
      // name given to Load.
      EXPECT_EQ(what.rfind("heroes/a: binary YAML damaged at byte ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
  EXPECT_EQ(Prefab::Load({reinterpret_cast<const char*>(good.data()), good.size()}, nullptr)->tag(), "Hero");

  // In a bundle: the damaged asset loads as null, logged with its names.
  auto bundle = PuppetBundle(true);
  auto damaged = Binary(kPuppetController);
  damaged.resize(damaged.size() / 2);
  // Only the controller is damaged, cut to half its length, yet the whole prefab must come back
  // null rather than as a puppet without its animator. The log has to name the asset asked for as
  // well as the one at fault.
  auto broken = AssetBundle::FromMemory(AssetBundle::Write({{"puppet", AssetKind::Prefab, Binary(kPuppet)},
                                                             {"controller", AssetKind::Binary, damaged}}),
                                        "puppets/broken");
  engine::testing::LogCapture log;
  EXPECT_FALSE(broken->LoadAsset("puppet"));
  EXPECT_TRUE(log.Contains(LogType::Error, "Asset 'puppet' of bundle 'puppets/broken' cannot be loaded"));
  EXPECT_TRUE(log.Contains(LogType::Error, "controller 'controller': controller: binary YAML damaged at byte"));
  EXPECT_TRUE(bundle->LoadAsset("puppet"));
}

// Seven levels of ten aliases each: ten million objects if aliases were
// expanded.
const std::string kAliasBomb = [] {
  // Level 1 becomes "&l1 {name: n, children: [*l0, *l0, ...]}" with ten aliases, and each further
  // level repeats the one before it ten times, so the text stays tiny while its expansion grows
  // tenfold per level.
  std::string yaml = "prefab: 1\nlevels:\n  - &l0 {name: leaf}\n";
  for (int level = 1; level <= 7; ++level) {
    yaml += "  - &l" + std::to_string(level) + " {name: n, children: [";
    for (int i = 0; i < 10; ++i) yaml += (i ? ", *l" : "*l") + std::to_string(level - 1);
    yaml += "]}\n";
  }
  return yaml + "root: *l7\n";
}();

// Only PrefabFormatException is caught, so an error that escapes in the YAML library's own type,
// for instance from the unclosed list, fails the test. Callers need to handle just the one type.
TEST_F(AssetsTest, DamagedPrefabsFailWithMessagesThatNameTheFault) {
  struct Case {
    const char* yaml;
    const char* fragment;
  } cases[] = {
      {"prefab: 1\nroot: {name: A, components: [{type: Tagged, label: [1, 2]}]}", "field 'label' must be text"},
      {"prefab: 1\nroot: {name: A, components: [{type: NoSuchThing}]}", "unknown component type 'NoSuchThing'"},
      {"prefab: 1\nroot: {name: A, components: [{type: Tagged, target: {ref: nobody}}]}", "no object with id 'nobody'"},
      {"prefab: 1\nroot: {name: A, components: [{type: SpriteRenderer, sprite: missing.png}]}", "no texture named 'missing.png'"},
      {"prefab: 1\nroot: {name: A, position: [1, 2]}", "must be [x, y, z]"},
      {"prefab: 2\nroot: {name: A}", "unsupported prefab version"},
      {"just: text", "not a prefab"},
      {"prefab: 1\nroot: [unclosed", "not valid YAML"},
      {"prefab: 1\nroot: {name: A, children: [{name: B, id: x}, {name: C, id: x}]}", "duplicate id 'x'"},
      {"prefab: 1\nroot: {name: A, children: [&k {name: B}, *k]}", "line 2: YAML aliases are not allowed"},
      {kAliasBomb.c_str(), "YAML aliases are not allowed"},
      {",", "not a prefab"},  // the YAML parser reports documents after it without end
  };
  for (const auto& c : cases) {
    try {
      Prefab::Load(c.yaml, nullptr, "test");
      ADD_FAILURE() << "loaded: " << c.yaml;
    } catch (const PrefabFormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

// The bundle itself opens without complaint: the contents of a prefab are looked at when it is
// loaded, so one bad asset does not cost the others.
TEST_F(AssetsTest, DamagedPrefabInsideABundleLoadsAsNullAndIsLogged) {
  auto bundle = AssetBundle::FromMemory(AssetBundle::Write({{"x", AssetKind::Prefab, Bytes("prefab: 1\nroot: 7")}}), "b");
  ASSERT_TRUE(bundle);
  engine::testing::LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("x"));
  EXPECT_TRUE(log.Contains(LogType::Error, "no root object"));
}

// An asset whose references lead back to itself fails with the cycle
// named, once, instead of recursing until the stack is gone.
TEST_F(AssetsTest, ReferenceCyclesAreOneErrorNamingTheCycle) {
  // The sprite field here names a prefab instead of a picture. The loader has to follow the name
  // and meet the cycle, which must be reported as such and not as a wrong kind of asset.
  auto spriteOf = [](const std::string& target) {
    return Bytes("prefab: 1\nroot: {name: A, components: [{type: SpriteRenderer, sprite: " + target + "}]}");
  };
  auto bundle = AssetBundle::FromMemory(AssetBundle::Write({{"self", AssetKind::Prefab, spriteOf("self")},
                                                             {"ping", AssetKind::Prefab, spriteOf("pong")},
                                                             {"pong", AssetKind::Prefab, spriteOf("ping")}}),
                                        "genres/loop");
  ASSERT_TRUE(bundle);
  // The stream is a temporary, so the file is written out and closed by the end of this statement,
  // before the load below reads it.
  std::ofstream(root_ / "res" / "Poster.prefab") << "prefab: 1\nroot: {name: P, components: [{type: SpriteRenderer, sprite: Poster}]}\n";
  struct Case {
    std::function<std::shared_ptr<Object>()> load;
    const char* cycle;
  } cases[] = {
      {[&] { return bundle->LoadAsset("self"); }, "asset reference cycle: genres/loop/self -> genres/loop/self"},
      {[&] { return bundle->LoadAsset("ping"); },
       "asset reference cycle: genres/loop/ping -> genres/loop/pong -> genres/loop/ping"},
      {[] { return Resources::Load("Poster"); }, "asset reference cycle: Resources/Poster -> Resources/Poster"},
  };
  for (const auto& c : cases) {
    // A new capture per case makes the count of 1 hold for this load alone: the error is logged
    // once, not again at each asset on the way back out.
    engine::testing::LogCapture log;
    EXPECT_FALSE(c.load()) << c.cycle;
    EXPECT_EQ(log.Count(LogType::Error), 1) << c.cycle;
    EXPECT_TRUE(log.Contains(LogType::Error, c.cycle)) << c.cycle;
    // The chain of assets being loaded must be empty again after a failure, or the next load would
    // be taken for a nested one.
    EXPECT_FALSE(AssetLoadChain::Nested());
  }
}

TEST_F(AssetsTest, ResourcesLoadByPathAndRefuseEscapes) {
  fs::create_directories(root_ / "res" / "Icons");
  // Png is called twice, for the data and for the size. That works because equal arguments give
  // equal bytes, and because both temporaries live until the end of the statement.
  std::ofstream(root_ / "res" / "Icons" / "star.png", std::ios::binary).write(reinterpret_cast<const char*>(Png(3, 3).data()), Png(3, 3).size());
  std::ofstream(root_ / "res" / "blds.yaml") << "version: 1\n";
  // This file exists one level above "res", where "../secret" would lead. The refusals below
  // therefore come from the path check and not simply from a missing file.
  std::ofstream(root_ / "secret.txt") << "outside";
  auto tex = Resources::Load<render::Texture2D>("Icons/star");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 3);
  // The same pointer, not an equal copy: tex still holds the texture, so the cached one is handed
  // out again.
  EXPECT_EQ(Resources::Load<render::Texture2D>("Icons/star"), tex);
  ASSERT_TRUE(Resources::Load<TextAsset>("blds"));
  EXPECT_EQ(Resources::Load<TextAsset>("blds")->text(), "version: 1\n");
  EXPECT_FALSE(Resources::Load("Icons/none"));
  for (const char* p : {"../secret", "/etc/passwd", "Icons/../../secret", "", "a\\..\\b"}) EXPECT_FALSE(Resources::Load(p)) << p;
}

// A value that cannot be understood is an error and not replaced by a default: "Sideways" leaves
// Odd unloaded, and the log repeats the word so that it can be found in the file.
TEST_F(AssetsTest, MaterialResourcesCarryTheirShaderValuesAndCulling) {
  std::ofstream(root_ / "res" / "Ink.material") << "material: {shader: Unlit/Texture, colors: {_Color: [0, 0, 0, 1]}, cull: Off}\n";
  std::ofstream(root_ / "res" / "Odd.material") << "material: {shader: Unlit/Texture, cull: Sideways}\n";
  std::ofstream(root_ / "res" / "Bare.material") << "colour: black\n";
  engine::testing::LogCapture log;
  auto ink = Resources::Load<render::Material>("Ink");
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->GetColor("_Color"), Color(0, 0, 0, 1));
  EXPECT_EQ(ink->renderState().cull, render::CullMode::Off);
  EXPECT_FALSE(Resources::Load("Odd"));
  EXPECT_TRUE(log.Contains(LogType::Error, "Sideways"));
  EXPECT_FALSE(Resources::Load("Bare"));
  EXPECT_TRUE(log.Contains(LogType::Error, "no 'material' map"));
}

TEST_F(AssetsTest, FileRequestsReadEscapedPathsAndReportMissingFiles) {
  // A space, '#', '%' and '?' all mean something in a URI or are not allowed there. Left
  // unescaped, '#' and '?' would cut the path short, so FileUri has to escape them and the request
  // has to turn them back.
  const fs::path odd = root_ / "odd #1 %?.bin";
  std::ofstream(odd, std::ios::binary) << "payload";
  auto ok = WebRequest::Get(WebRequest::FileUri(odd.string()));
  auto missing = WebRequest::Get(WebRequest::FileUri((root_ / "nope").string()));
  // A scheme that is not supported must still finish like any other request, with an error text.
  // If it never became done, the wait below would run to its limit.
  auto bad = WebRequest::Get("ftp://example.invalid/x");
  ASSERT_TRUE(RunUntilDone([&] { return ok->isDone() && missing->isDone() && bad->isDone(); }));
  EXPECT_EQ(ok->error(), "");
  EXPECT_EQ(std::string(ok->bytes().begin(), ok->bytes().end()), "payload");
  // A plain Get delivers bytes only; a bundle comes from GetCachedBundle.
  EXPECT_FALSE(ok->assetBundle());
  EXPECT_NE(missing->error(), "");
  EXPECT_NE(bad->error(), "");
}

// The order of the steps matters. The wrong hash goes first, while the cache is empty, to show
// that a refused download leaves nothing behind. The right one then fills the cache, and removing
// the source proves that the third request is answered from there.
TEST_F(AssetsTest, CachedBundleDownloadsAreCheckedAgainstTheirHash) {
  const auto bytes = AssetBundle::Write({{"a", AssetKind::Text, Bytes("abc")}});
  const fs::path served = root_ / "served.bundle";
  std::ofstream(served, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const Hash128 right = Hash128::Of(bytes);
  Hash128 wrong = right;
  // Flipping one bit guarantees a hash that differs from the right one, whatever the bundle's
  // bytes are.
  wrong.words[0] ^= 1;

  auto bad = WebRequest::GetCachedBundle(WebRequest::FileUri(served.string()), "toys/a", wrong);
  ASSERT_TRUE(RunUntilDone([&] { return bad->isDone(); }));
  EXPECT_NE(bad->error().find("hash mismatch"), std::string::npos);
  EXPECT_FALSE(bad->assetBundle());
  EXPECT_FALSE(BundleCache::IsCached("toys/a", wrong));

  auto good = WebRequest::GetCachedBundle(WebRequest::FileUri(served.string()), "toys/a", right);
  ASSERT_TRUE(RunUntilDone([&] { return good->isDone(); }));
  EXPECT_TRUE(good->assetBundle());
  EXPECT_TRUE(BundleCache::IsCached("toys/a", right));
  // Served from the cache once the source is gone.
  fs::remove(served);
  auto again = WebRequest::GetCachedBundle(WebRequest::FileUri(served.string()), "toys/a", right);
  ASSERT_TRUE(RunUntilDone([&] { return again->isDone(); }));
  EXPECT_TRUE(again->assetBundle());
  EXPECT_TRUE(BundleCache::Remove("toys/a", right));
  EXPECT_FALSE(BundleCache::IsCached("toys/a", right));
}

TEST(Hash128Test, HexRoundTripAndKnownDigest) {
  const auto h = Hash128::Of(reinterpret_cast<const std::uint8_t*>("abc"), 3);
  // This is the well-known MD5 digest of "abc", so it fixes both the algorithm and the byte order
  // of the hex text. Bundle hashes made by other MD5 tools can be compared with it directly.
  EXPECT_EQ(h.ToHex(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Hash128::FromHex(h.ToHex()), h);
  // Text that is not a hash gives an empty result instead of a hash of zeros, so a damaged entry
  // cannot pass for a real value.
  EXPECT_FALSE(Hash128::FromHex("xyz"));
}

}  // namespace
