#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "data/images/image_files.h"
#include "drawing/mesh/outliner.h"
#include "drawing/testing/drawings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "framework/files/file_utils.h"

namespace Skitmaster {
namespace {

using P = Outliner::Point;
using engine::Vector2;
using testing_drawings::Canvas;

std::vector<P> Walk(Outliner::PointStore& store, P start) {
  std::vector<P> points;
  for (const P& p : store.CrawlRemove(start)) points.push_back(p);
  return points;
}

std::vector<std::vector<Vector2>> Outlines(const Canvas& canvas, int resolution) {
  std::vector<std::vector<Vector2>> all;
  for (const auto& o : Outliner::CalcOutlines(canvas.Texture(), resolution)) all.push_back(o);
  return all;
}

double SignedArea(const std::vector<Vector2>& p) {
  double twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return twice / 2;
}

TEST(Outliner, TracesTheThreeByThreeSquare) {
  Canvas canvas(12, 12);
  canvas.Rect(5, 5, 3, 3);
  auto edges = Outliner::CalcEdges(*canvas.Texture());
  EXPECT_EQ(edges.Points.Count(), 8u);
  EXPECT_FALSE(edges.Points.Contains({6, 6}));
  ASSERT_EQ(edges.Points.Any(), (P{5, 5}));

  auto clone = edges.Points.DeepClone();
  EXPECT_EQ(Walk(edges.Points, {5, 5}),
            (std::vector<P>{{5, 5}, {6, 5}, {7, 5}, {7, 6}, {7, 7}, {6, 7}, {5, 7}, {5, 6}}));
  EXPECT_EQ(edges.Points.GetTotalEnumerator(), (std::vector<P>{{5, 6}}));
  EXPECT_EQ(Walk(edges.Points, {5, 6}), (std::vector<P>{{5, 6}}));
  EXPECT_FALSE(edges.Points.Any().has_value());
  EXPECT_EQ(clone.Count(), 8u);  // the clone kept its points, in order
  EXPECT_EQ(clone.GetTotalEnumerator().front(), (P{5, 5}));

  auto fine = Outlines(canvas, 1);
  ASSERT_EQ(fine.size(), 1u);
  EXPECT_EQ(fine[0].size(), 8u);
  EXPECT_EQ(fine[0][3], Vector2(7, 6));
  EXPECT_TRUE(Outlines(canvas, 10).empty());
}

TEST(Outliner, NeighbourDirectionsAndTheNextPoint) {
  using Store = Outliner::PointStore;
  EXPECT_EQ(Store::CalcVector(std::nullopt, {3, 3}), 0);
  EXPECT_EQ(Store::CalcVector(P{2, 2}, {3, 3}), 0);
  EXPECT_EQ(Store::CalcVector(P{2, 3}, {3, 3}), 7);
  EXPECT_EQ(Store::CalcVector(P{3, 4}, {3, 3}), 5);
  engine::testing::LogCapture log;
  EXPECT_EQ(Store::CalcVector(P{9, 9}, {3, 3}), 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "PointStore: couldn't find point vector"));

  // Around (3, 3): the search starts one step past the previous point's
  // direction and takes it last.
  auto store = Store::LoadASCII("#--\n-#-\n#-#\n-#-");  // rows 3 .. 0
  EXPECT_EQ(store.ReadASCII(3, 4), "\n#--\n-#-\n#-#\n-#-");
  const P centre{1, 1};
  EXPECT_EQ(Store::FindNextPoint(std::nullopt, centre, store), (P{1, 0}));   // from index 1, (0, -1)
  EXPECT_EQ(Store::FindNextPoint(P{1, 0}, centre, store), (P{2, 1}));        // past index 1
  EXPECT_EQ(Store::FindNextPoint(P{2, 1}, centre, store), (P{1, 2}));
  EXPECT_EQ(Store::FindNextPoint(P{0, 1}, centre, store), (P{1, 0}));        // past 7: 0, 1
  EXPECT_EQ(Store::FindNextPoint(std::nullopt, centre, Store({3, 4})), std::nullopt);  // nowhere to go
  EXPECT_EQ(store.RemoveAdvance(P{1, 0}, centre), (P{2, 1}));
  EXPECT_FALSE(store.Contains(centre));
  EXPECT_EQ(P({-3, 12}).ToString(), "(-3, 12)");
}

TEST(Outliner, EmptyFullAndSoftPictures) {
  Canvas empty(40, 30);
  EXPECT_TRUE(Outlines(empty, 1).empty());

  Canvas full(40, 30);
  full.Rect(0, 0, 40, 30);
  auto outlines = Outlines(full, 1);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].size(), 2u * (40 + 30) - 4);
  EXPECT_EQ(outlines[0][0], Vector2(0, 0));
  EXPECT_EQ(outlines[0][1], Vector2(1, 0));
  EXPECT_EQ(outlines[0][39], Vector2(39, 0));
  EXPECT_GT(SignedArea(outlines[0]), 0);  // counter-clockwise

  // Alpha below 255 is transparent: a soft rim is lost, the shape is kept.
  Canvas soft(40, 30);
  soft.Rect(5, 5, 20, 15, 254);
  EXPECT_TRUE(Outlines(soft, 1).empty());
  soft.Rect(6, 6, 18, 13);
  Canvas hard(40, 30);
  hard.Rect(6, 6, 18, 13);
  EXPECT_EQ(Outlines(soft, 1), Outlines(hard, 1));

  Canvas dot(10, 10);
  dot.Rect(4, 4, 1, 1);
  EXPECT_TRUE(Outlines(dot, 1).empty());
}

TEST(Outliner, SeparateBlobsComeLowestFirst) {
  Canvas canvas(300, 300);
  canvas.Disk(200, 220, 50);
  canvas.Disk(90, 80, 40);
  auto outlines = Outlines(canvas, 10);
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_LT(outlines[0][0].y, outlines[1][0].y);
  EXPECT_EQ(outlines[0][0].y, 40);  // the lowest row, its leftmost pixel
  EXPECT_LT(outlines[0][0].x, 90);
  for (const auto& o : outlines) EXPECT_GT(SignedArea(o), 0);
  // Every 10th of about 2 pi r boundary pixels.
  EXPECT_NEAR(static_cast<double>(outlines[0].size()), 2 * M_PI * 40 / 10 * 0.9, 6);
}

// A ring and a blob with a hole: both boundaries are walked
// counter-clockwise, from their lowest pixel to the right. The walk cuts the inner corners of a stair-stepped
// boundary; those pixels make short walks of their own, which thinning drops.
TEST(Outliner, RingsAndHoles) {
  struct Case {
    const char* what;
    float outer, inner;
  };
  for (const Case& c : {Case{"ring", 60, 52}, Case{"blob with a hole", 80, 12}}) {
    SCOPED_TRACE(c.what);
    Canvas canvas(200, 200);
    canvas.Disk(100, 100, c.outer);
    canvas.Disk(100, 100, c.inner, 0);
    auto outlines = Outlines(canvas, 10);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_NEAR(SignedArea(outlines[0]), M_PI * c.outer * c.outer, 0.08 * M_PI * c.outer * c.outer);
    EXPECT_NEAR(SignedArea(outlines[1]), M_PI * c.inner * c.inner, 0.3 * M_PI * c.inner * c.inner);
    EXPECT_NEAR(outlines[0][0].y, 100 - c.outer, 1);
    EXPECT_NEAR(outlines[1][0].y, 100 - c.inner, 2);
  }
}

// Two blobs joined by a neck one pixel wide: the walk cannot come back
// through the neck it removed, so the boundary comes in more than one walk,
// but together they take every edge pixel (a walk that closes leaves its last
// point to start the next) and outline both blobs.
TEST(Outliner, AThinNeckSplitsTheWalkButLosesNoPixel) {
  Canvas canvas(300, 200);
  canvas.Disk(70, 100, 50);
  canvas.Disk(230, 100, 50);
  canvas.Rect(115, 100, 70, 1);
  auto edges = Outliner::CalcEdges(*canvas.Texture());
  const auto all = edges.Points.GetTotalEnumerator();
  std::set<std::pair<int, int>> seen;
  int walks = 0;
  while (auto start = edges.Points.Any()) {
    ++walks;
    for (const P& p : edges.Points.CrawlRemove(*start)) seen.insert({p.X, p.Y});
  }
  EXPECT_EQ(seen.size(), all.size());
  EXPECT_GT(walks, 1);
  auto outlines = Outlines(canvas, 10);
  float left = 1e9f, right = -1e9f;
  for (const auto& o : outlines) {
    for (const auto& p : o) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
  }
  EXPECT_LT(left, 22);
  EXPECT_GT(right, 278);
}

// An open stroke one pixel wide: one walk from its lower end to its tip,
// which ends at the dead end without coming back.
TEST(Outliner, AnOpenStrokeEndsAtItsTip) {
  Canvas canvas(200, 200);
  for (int i = 0; i < 120; ++i) canvas.Rect(40 + i, 30 + i / 2, 1, 1);
  auto outlines = Outlines(canvas, 1);
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0].size(), 120u);
  EXPECT_EQ(outlines[0].front(), Vector2(40, 30));
  EXPECT_EQ(outlines[0].back(), Vector2(159, 89));
  for (std::size_t i = 1; i < outlines[0].size(); ++i) EXPECT_LT(outlines[0][i - 1].x, outlines[0][i].x);
  EXPECT_EQ(Outlines(canvas, 10).front().size(), 12u);
}

TEST(Outliner, ScalesToTheSpriteAndDrawsItsWalks) {
  Canvas canvas(400, 200);
  auto centred = engine::render::Sprite::Create(canvas.Texture(), engine::Rect(0, 0, 400, 200), Vector2(0.5f, 0.5f));
  EXPECT_EQ(Outliner::ScaleToSprite({{0, 0}, {400, 200}, {250, 50}}, *centred),
            (std::vector<Vector2>{{-2, -1}, {2, 1}, {0.5f, -0.5f}}));
  auto whole = Outliner::TexToSprite(canvas.Texture());
  EXPECT_EQ(whole->normalizedPivot(), Vector2(0, 0));
  EXPECT_EQ(whole->pixelsPerUnit(), 100.0f);

  canvas.Rect(10, 10, 30, 20);
  auto edges = Outliner::CalcEdges(*canvas.Texture());
  const auto before = edges.Points.GetTotalEnumerator();
  auto drawn = Outliner::CrawlToTexture(edges, 400, 200);
  EXPECT_FALSE(edges.Points.Any().has_value());
  int black = 0;
  for (const auto& c : drawn->GetPixels32()) black += c.a == 255;
  EXPECT_EQ(black, static_cast<int>(before.size()));
  EXPECT_EQ(drawn->GetPixel32(10, 10), engine::Color32(0, 0, 0, 255));
  EXPECT_EQ(drawn->GetPixel32(20, 20).a, 0);
}

TEST(Outliner, WritesItsWalksAsAPictureForDevelopers) {
  engine::testing::TempDir tmp;
  engine::Application::Config config;
  config.dataPath = tmp.File("data");
  config.cachePath = tmp.File("cache");
  engine::Application::Configure(config);
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  const auto png = std::filesystem::path(tmp.File("cache")) / "edges.png";
  std::filesystem::create_directories(png.parent_path());
  engine::testing::WriteBytes(png.string(), {1, 2, 3});  // an older file is replaced

  Canvas canvas(64, 32);
  canvas.Disk(20, 16, 10);
  auto edges = Outliner::CalcEdges(*canvas.Texture());
  const auto count = edges.Points.Count();
  engine::testing::LogCapture log;
  Outliner::DebugWriteCrawl(edges, 64, 32);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "saved edges: " + png.string()));
  auto picture = TexturePNG::Load(png.string());
  EXPECT_EQ(picture->width(), 64);
  int black = 0;
  for (const auto& c : picture->GetPixels32()) black += c.a == 255;
  EXPECT_EQ(black, static_cast<int>(count));

  engine::Application::Configure({});
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
}

}  // namespace
}  // namespace Skitmaster
