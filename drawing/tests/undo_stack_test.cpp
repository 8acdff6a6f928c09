/*
 * Checks that undo brings back the drawing before the last stroke by loading an earlier snapshot,
 * or clearing the canvas, and replaying the strokes after it. CountingCanvas stands in for the
 * canvas and keeps the last stroke's number and the count of strokes in two pixels, so a wrong,
 * missing or doubled replay shows up. Its snapshots go through real files. The tests wait for the
 * pool before an undo, as pixels still in memory would hide what happens when the files are read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "drawing/ops/undo_stack.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/test_files.h"

namespace DrawSystem {
namespace {

namespace fs = std::filesystem;
using engine::Color32;

// A 2 x 1 canvas: pixel 0 holds the number of the last stroke drawn, pixel 1
// how many strokes the canvas shows, the way a real canvas would look
// different after each stroke. Snapshots are real ones.
class CountingCanvas : public ITarget {
 public:
  explicit CountingCanvas(std::string folder) : folder(std::move(folder)) {}

  void Stroke(const Pen& pen, const std::vector<engine::Vector2>&) override {
    // The pen's material name carries the stroke's number as text; a name that is no number would
    // throw here.
    pixels[0].r = static_cast<std::uint8_t>(std::stoi(pen.Material));
    pixels[1].r += 1;
    ++strokesDrawn;
  }
  void Fill(const Pen& pen, const Mask& mask, const std::function<void()>& onDone) override {
    lastFill = mask;
    Stroke(pen, {});
    // Reports completion right away, so a replayed fill is finished before the next operation is
    // replayed.
    onDone();
  }
  void Clear() override {
    pixels = Pixels(2, Color32(0, 0, 0, 0));
    ++clears;
  }
  std::shared_ptr<ISnapShot> TakeSnapShot() override {
    ++snapshotsTaken;
    return std::make_shared<SnapShot>(folder, 2, 1, pixels, pool);
  }
  // Loading only reads and may throw; the canvas changes later, in Apply. That split lets a failed
  // undo leave the drawing alone.
  std::shared_ptr<void> LoadSnapShot(const ISnapShot& snapshot) override {
    return std::const_pointer_cast<Pixels>(dynamic_cast<const SnapShot&>(snapshot).ColorPixels());
  }
  void Apply(const std::shared_ptr<void>& loaded) override { pixels = *static_cast<const Pixels*>(loaded.get()); }

  int lastStroke() const { return pixels[0].r; }
  int shown() const { return pixels[1].r; }

  std::string folder;
  engine::ThreadPool pool{1};
  Pixels pixels = Pixels(2, Color32(0, 0, 0, 0));
  Mask lastFill;
  int strokesDrawn = 0, clears = 0, snapshotsTaken = 0;
};

// What the canvas does after each finished stroke: trim to one snapshot when
// the next addition will take one, then add.
void Record(UndoStack& stack, CountingCanvas& canvas, int n) {
  Pen pen(1.0f, engine::Color(0, 0, 0, 1), std::to_string(n));
  canvas.Stroke(pen, {});
  if (stack.WillTakeSnapshotNextExecution()) stack.DumpHistory(1);
  // Added after it is drawn, because Add may take the snapshot, which has to show this stroke too.
  // Trimming to one snapshot beforehand leaves two after the addition.
  stack.Add(std::make_shared<Drag>(pen, engine::Vector2(0, 0)));
}

// Lists the operation counts of the entries that carry a snapshot, oldest first.
std::vector<int> SnapshotEntries(const UndoStack& stack) {
  std::vector<int> out;
  for (const auto& e : stack.Entries()) {
    if (e.Snapshot) out.push_back(e.OpCount);
  }
  return out;
}

int UndoAll(UndoStack& stack) {
  int steps = 0;
  while (stack.Undo([] {})) ++steps;
  return steps;
}

TEST(UndoStack, KeepsASnapshotEveryFifthOperationAndAtMostTwo) {
  engine::testing::TempDir tmp;
  struct Row {
    int recorded;
    std::vector<int> snapshots;
    int oldestKept;
    int undoable;  // steps back from there
  };
  // Up to 14 operations nothing is trimmed and undo reaches the empty canvas. Before the 15th, the
  // snapshots are 5 and 10; trimming to one drops everything before entry 10, which becomes the
  // base. It can't be undone itself, so 15 - 10 = 5 steps remain.
  const std::vector<Row> rows = {
      {1, {}, 1, 1},        {4, {}, 1, 4},         {5, {5}, 1, 5},        {10, {5, 10}, 1, 10},
      {14, {5, 10}, 1, 14}, {15, {10, 15}, 10, 5}, {19, {10, 15}, 10, 9}, {20, {15, 20}, 15, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.recorded);
    CountingCanvas canvas(tmp.File("snaps"));
    // Declared after the canvas, so it is destroyed before the canvas it points to.
    UndoStack stack(&canvas);
    for (int n = 1; n <= row.recorded; ++n) Record(stack, canvas, n);
    EXPECT_EQ(SnapshotEntries(stack), row.snapshots);
    EXPECT_EQ(stack.Entries().front().OpCount, row.oldestKept);
    EXPECT_EQ(stack.Entries().back().OpCount, row.recorded);
    canvas.pool.WaitIdle(std::chrono::seconds(10));

    // Each undo shows exactly the drawing before the undone stroke.
    int steps = 0;
    while (auto op = stack.Undo([] {})) {
      ++steps;
      int expected = row.recorded - steps;
      // Both numbers are needed: the first shows which stroke was drawn last, the second that none
      // was left out or drawn twice.
      EXPECT_EQ(canvas.lastStroke(), expected);
      EXPECT_EQ(canvas.shown(), expected);
    }
    EXPECT_EQ(steps, row.undoable);
    EXPECT_FALSE(stack.CanUndo());
    // Only an untrimmed stack can run empty; a trimmed one keeps its base entry.
    if (row.recorded == row.undoable) {
      EXPECT_EQ(stack.OpCount(), 0);
    }
  }
}

TEST(UndoStack, AStartImageCanvasFirstTrimsAtTheTenthOperation) {
  engine::testing::TempDir tmp;
  CountingCanvas canvas(tmp.File("snaps"));
  canvas.pixels[0].r = 0;
  UndoStack stack(&canvas);
  stack.ForceSnapshot();
  EXPECT_FALSE(stack.CanUndo());
  // The start image takes an entry of its own, without an operation, so stroke n is entry n + 1
  // from here on.
  EXPECT_EQ(stack.Ops(), std::vector<std::shared_ptr<IOp>>{nullptr});
  for (int n = 1; n <= 9; ++n) Record(stack, canvas, n);
  EXPECT_EQ(stack.Entries().front().OpCount, 1);  // the start entry
  Record(stack, canvas, 10);
  // Snapshots at the start (entry 1) and the 5th operation (entry 6), so the
  // 10th operation (entry 11) trims to the 5th.
  EXPECT_EQ(SnapshotEntries(stack), (std::vector<int>{6, 11}));
  EXPECT_EQ(stack.Entries().front().OpCount, 6);
  canvas.pool.WaitIdle(std::chrono::seconds(10));
  // Entries 7 to 11 can be undone. Entry 6 is the base and shows stroke 5.
  EXPECT_EQ(UndoAll(stack), 5);
  EXPECT_EQ(canvas.lastStroke(), 5);
}

TEST(UndoStack, UndoToTheStartImageRestoresIt) {
  engine::testing::TempDir tmp;
  CountingCanvas canvas(tmp.File("snaps"));
  // Values that no blank canvas has, so clearing in place of loading the start image would be
  // noticed.
  canvas.pixels = {Color32(9, 9, 9, 255), Color32(7, 0, 0, 255)};
  UndoStack stack(&canvas);
  stack.ForceSnapshot();
  Record(stack, canvas, 1);
  ASSERT_TRUE(stack.CanUndo());
  canvas.pool.WaitIdle(std::chrono::seconds(10));
  ASSERT_TRUE(stack.Undo([] {}));
  EXPECT_EQ(canvas.pixels, (Pixels{Color32(9, 9, 9, 255), Color32(7, 0, 0, 255)}));
  EXPECT_FALSE(stack.CanUndo());
  EXPECT_EQ(stack.Undo([] {}), nullptr);
}

TEST(UndoStack, AMissingSnapshotFileKeepsTheDrawingAndTheEntry) {
  engine::testing::TempDir tmp;
  CountingCanvas canvas(tmp.File("snaps"));
  UndoStack stack(&canvas);
  for (int n = 1; n <= 7; ++n) Record(stack, canvas, n);
  canvas.pool.WaitIdle(std::chrono::seconds(10));
  // The fifth entry holds the only snapshot. Undoing stroke 7 needs it as the base for replaying
  // stroke 6, and the entry stays in the stack, so the reference remains valid.
  const auto& five = *std::dynamic_pointer_cast<SnapShot>(std::next(stack.Entries().begin(), 4)->Snapshot);
  fs::remove(five.colorPath());

  int clears = canvas.clears;
  EXPECT_EQ(stack.Undo([] {}), nullptr);
  // An undo that fails must find that out before it clears the canvas or drops its entry;
  // afterwards all seven operations are still there.
  EXPECT_EQ(canvas.clears, clears);  // never cleared
  EXPECT_EQ(canvas.lastStroke(), 7);
  EXPECT_EQ(canvas.shown(), 7);
  EXPECT_EQ(stack.OpCount(), 7);
  EXPECT_TRUE(stack.CanUndo());

  // A damaged file is refused the same way; once the snapshot is readable
  // again, undo works.
  engine::testing::WriteBytes(five.colorPath(), std::vector<std::uint8_t>(7, 0));
  EXPECT_EQ(stack.Undo([] {}), nullptr);
  engine::testing::WriteBytes(five.colorPath(), std::vector<std::uint8_t>(8, 0));
  EXPECT_NE(stack.Undo([] {}), nullptr);
  EXPECT_EQ(stack.OpCount(), 6);
  EXPECT_EQ(canvas.shown(), 1);  // the rewritten snapshot shows nothing, then stroke 6 is replayed
  EXPECT_EQ(canvas.lastStroke(), 6);
}

TEST(UndoStack, AReplayedFillDrawsTheMaskItWasMadeWith) {
  engine::testing::TempDir tmp;
  CountingCanvas canvas(tmp.File("snaps"));
  UndoStack stack(&canvas);
  Mask mask(5000, 0);
  for (int i = 1000; i < 3000; ++i) mask[i] = 255;
  // One soft value at the edge shows that the encoding keeps every byte value and not just 0 and
  // 255.
  mask[3000] = 127;
  engine::ThreadPool encoder(1);
  auto fill = std::make_shared<Fill>(Pen(1, engine::Color(1, 0, 0, 1), "1"), mask, encoder);
  // Added without being drawn on the canvas, so the mask compared below can only come from the
  // replay.
  stack.Add(fill);
  Record(stack, canvas, 2);
  encoder.WaitIdle(std::chrono::seconds(10));
  EXPECT_TRUE(fill->IsEncoded());
  // The mask is held in its encoded form by now, so this compares what decoding gives back.
  EXPECT_EQ(fill->Data(), mask);
  ASSERT_TRUE(stack.Undo([] {}));
  EXPECT_EQ(canvas.lastFill, mask);
  EXPECT_EQ(fill->ToString(), "Fill:RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(stack.ToString(), "(UndoStack Ops:'((OpInfo 1 Fill:RGBA(1.000, 0.000, 0.000, 1.000) null)))");
}

TEST(UndoStack, DumpHistoryWithinItsLimitChangesNothing) {
  engine::testing::TempDir tmp;
  CountingCanvas canvas(tmp.File("snaps"));
  UndoStack stack(&canvas);
  for (int n = 1; n <= 6; ++n) Record(stack, canvas, n);
  // The argument is the number of snapshots to keep. Six operations hold a single one, at 5, so a
  // limit of 1 removes nothing.
  stack.DumpHistory(1);
  EXPECT_EQ(stack.OpCount(), 6);
  stack.DumpHistory(0);
  EXPECT_EQ(stack.OpCount(), 0);  // entries 1-5 go with the snapshot, and 6 after them
}

}  // namespace
}  // namespace DrawSystem
