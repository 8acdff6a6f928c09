/*
 * Checks that a cloned mesh belongs to a single object, that clones are recognised by name, and
 * that mip levels are produced lazily as a sequence is walked. Pyramid gives every mip level its
 * own grey, so one pixel of a copy tells which level it was read from. Both fixtures add nothing
 * to the engine's test fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"
#include "framework/render/mesh_utils.h"
#include "framework/render/texture_mip_mapper.h"

namespace {

using engine::SceneObject;
using engine::render::Mesh;
using engine::render::Texture2D;
using Vorlo::Core::MeshUtils::MeshUtils;
using Vorlo::Core::TextureUtils::TextureMipMapper;

class MeshUtilsTest : public engine::testing::EngineTest {};

TEST_F(MeshUtilsTest, ClonedMeshIsTheObjectsOwnCopyMadeOnce) {
  auto shared = Mesh::Create("Body");
  shared->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto* a = SceneObject::Create("a");
  // Both filters start on the same mesh, but the test asks for a's clone alone. The shared mesh
  // and b then show whether an edit of the copy leaks.
  a->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(shared);
  auto* b = SceneObject::Create("b");
  b->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(shared);

  auto copy = MeshUtils::GetClonedMesh(a);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, shared);
  EXPECT_EQ(MeshUtils::GetClonedMesh(a), copy);  // the same copy afterwards
  copy->SetVertices({{5, 5, 5}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(shared->vertices()[0], engine::Vector3(0, 0, 0));  // the other users keep theirs
  EXPECT_EQ(b->GetComponent<engine::render::MeshFilter>()->sharedMesh(), shared);

  EXPECT_EQ(MeshUtils::GetClonedMesh(SceneObject::Create("no filter")), nullptr);
  EXPECT_THROW(MeshUtils::GetClonedMesh(nullptr), engine::MissingException);
}

TEST_F(MeshUtilsTest, ACloneIsTheNameFollowedBySuffix) {
  struct Case {
    const char* mesh;
    const char* possibleClone;
    bool clone;
  };
  // The suffix must follow the name directly, so a space before it is refused. In the last case
  // the source is itself a clone, and its copy carries the suffix twice.
  const Case cases[] = {
      {"Body", "Body(Clone)", true},
      {"Body", "Body (Clone)", false},
      {"Body", "Body", false},
      {"Body", "Head(Clone)", false},
      {"Body(Clone)", "Body(Clone)(Clone)", true},
  };
  for (const auto& c : cases) {
    Mesh mesh(c.mesh), possibleClone(c.possibleClone);
    EXPECT_EQ(MeshUtils::IsClonedMesh(&mesh, &possibleClone), c.clone) << c.mesh << " / " << c.possibleClone;
  }
  Mesh body("Body");
  EXPECT_FALSE(MeshUtils::IsClonedMesh(&body, nullptr));
  EXPECT_FALSE(MeshUtils::IsClonedMesh(nullptr, &body));
}

// A texture with a mip chain whose level i is filled with the grey value 10·(i + 1).
std::shared_ptr<Texture2D> Pyramid(int width, int height) {
  auto t = std::make_shared<Texture2D>(width, height, engine::render::TextureFormat::RGBA32, true, "picture");
  for (int level = 0; level < t->mipmapCount(); ++level) {
    auto pixels = t->GetPixels32(level);
    // Level 0 gets 10 rather than 0, which keeps it distinct from blank pixels. The value fits a
    // byte up to level 24, where it is 250.
    const auto v = static_cast<std::uint8_t>(10 * (level + 1));
    for (auto& p : pixels) p = engine::Color32(v, v, v, 255);
    t->SetPixels32(pixels, level);
  }
  return t;
}

class TextureMipMapperTest : public engine::testing::EngineTest {};

TEST_F(TextureMipMapperTest, YieldsTheTextureThenHalfSizeCopiesOfItsLevels) {
  // The odd width shows the rounding: 853 halves to 426 and then 213, while 480 halves evenly to
  // 240 and 120.
  auto picture = Pyramid(853, 480);
  std::vector<std::shared_ptr<Texture2D>> levels;
  for (const auto& t : TextureMipMapper::CreateMipMaps(picture, 2)) levels.push_back(t);
  // Stops the test here if the count is wrong, since the loop below indexes three elements.
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0], picture);
  const int sizes[][2] = {{853, 480}, {426, 240}, {213, 120}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(levels[i]->width(), sizes[i][0]) << i;
    EXPECT_EQ(levels[i]->height(), sizes[i][1]) << i;
    EXPECT_EQ(levels[i]->GetPixel32(7, 5).r, 10 * (i + 1)) << i;  // the source's level i
  }
  EXPECT_EQ(levels[1]->mipmapCount(), 1);
  EXPECT_EQ(levels[1]->format(), engine::render::TextureFormat::RGBA32);
}

TEST_F(TextureMipMapperTest, IsLazyAndEachWalkMakesFreshCopies) {
  auto picture = Pyramid(64, 32);
  const auto sequence = TextureMipMapper::CreateMipMaps(picture, 1);
  // Two iterators advanced separately make one copy apiece, so the pointers differ although both
  // stand on level 1.
  auto first = std::next(sequence.begin());
  auto second = std::next(sequence.begin());
  EXPECT_NE(*first, *second);
  // With a maximum of 1, the step after level 1 is the end. std::next advances a copy, so first
  // itself stays where it is.
  EXPECT_EQ(std::next(first), sequence.end());

  // The walk begins on level 0, which is already at or above either maximum, so the first step
  // ends it.
  for (int max : {0, -3}) {
    const auto levels = TextureMipMapper::CreateMipMaps(picture, max);
    std::vector<std::shared_ptr<Texture2D>> alone(levels.begin(), levels.end());
    EXPECT_EQ(alone, std::vector<std::shared_ptr<Texture2D>>{picture}) << max;
  }

  // A texture without a mip chain can be asked for levels; the walk fails
  // only when it reaches one.
  auto flat = Texture2D::Create(64, 32);
  // Creating the sequence reads no pixels, so this succeeds; the increment below asks for level 1
  // and throws.
  const auto beyond = TextureMipMapper::CreateMipMaps(flat, 1);
  auto it = beyond.begin();
  EXPECT_EQ(*it, flat);
  EXPECT_THROW(++it, engine::ArgumentException);
  // A null texture is refused by the call itself, without any walk.
  EXPECT_THROW(TextureMipMapper::CreateMipMaps(nullptr, 1), engine::ArgumentException);
}

}  // namespace
