/*
 * Records executed operations with occasional snapshots and undoes them by replay. Exec draws
 * first and then adds the entry, so an entry's snapshot already shows its own operation. Undo
 * drops the newest entry, restores the nearest remaining snapshot and runs only the entries after
 * it. Trimming and undo both rely on that pairing of entry and snapshot.
 */
#include "drawing/ops/undo_stack.h"

#include "engine/core/log.h"

namespace DrawSystem {

std::string UndoStack::OpInfo::ToString() const {
  return "(OpInfo " + std::to_string(OpCount) + " " + (Op ? Op->ToString() : std::string("null")) + " " +
         (Snapshot ? Snapshot->ToString() : std::string("null")) + ")";
}

bool UndoStack::WillTakeSnapshotNextExecution() const {
  // Counts the entry about to be added plus those since the last snapshot. At rate 5, a snapshot
  // followed by four plain entries gives n = 5, so the next entry takes one.
  int n = 1;
  for (auto it = _ops.rbegin(); it != _ops.rend() && !it->Snapshot; ++it) ++n;
  return n >= SnapShotRate;
}

void UndoStack::Add(std::shared_ptr<IOp> op) {
  ++_execCount;
  std::shared_ptr<ISnapShot> snapshot;
  if (WillTakeSnapshotNextExecution()) snapshot = Target->TakeSnapShot();
  _ops.push_back(OpInfo{std::move(op), _execCount, std::move(snapshot)});
}

void UndoStack::ForceSnapshot() {
  ++_execCount;
  _ops.push_back(OpInfo{nullptr, _execCount, Target->TakeSnapShot()});
}

int UndoStack::SnapShotCount() const {
  int n = 0;
  for (const auto& e : _ops) n += e.Snapshot ? 1 : 0;
  return n;
}

void UndoStack::DumpHistory(int maxNumSnapshots) {
  int n = SnapShotCount() - maxNumSnapshots;
  if (n <= 0) return;
  while (n > 0 && !_ops.empty()) {
    if (_ops.front().Snapshot) --n;
    _ops.pop_front();
  }
  while (!_ops.empty() && !_ops.front().Snapshot) _ops.pop_front();
}

// A lone entry with a snapshot is the floor of the history: removing it would leave nothing to
// restore.
bool UndoStack::CanUndo() const { return !_ops.empty() && !(_ops.size() == 1 && _ops.front().Snapshot); }

std::shared_ptr<IOp> UndoStack::Undo(const std::function<void()>& onDone) {
  if (!CanUndo()) return nullptr;
  OpInfo removed = std::move(_ops.back());
  _ops.pop_back();
  auto base = _ops.end();
  for (auto it = _ops.end(); it != _ops.begin();) {
    --it;
    if (it->Snapshot) {
      base = it;
      break;
    }
  }
  std::shared_ptr<void> loaded;
  if (base != _ops.end()) {
    try {
      // Loading comes before Clear, because a failure after clearing would lose the drawing.
      loaded = Target->LoadSnapShot(*base->Snapshot);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("undo refused, the drawing is kept: ") + e.what());
      _ops.push_back(std::move(removed));
      return nullptr;
    }
  }
  Target->Clear();
  if (base != _ops.end()) {
    Target->Apply(loaded);
    // Replay starts after the base entry, since its snapshot already includes its operation;
    // running it again would draw it twice.
    ExecuteFromNode(std::next(base), onDone);
  } else {
    ExecuteFromNode(_ops.begin(), onDone);
  }
  return removed.Op;
}

void UndoStack::ExecuteFromNode(std::list<OpInfo>::iterator entry, const std::function<void()>& onDone) {
  // Iterative, so a long replay does not nest; every operation of the
  // canvas completes inside its Execute.
  for (; entry != _ops.end(); ++entry) {
    if (!entry->Op) continue;
    bool completed = false;
    // The callback refers to a local variable, so it must be called before Execute returns and not
    // be kept for later. When a replay stops early, onDone is not called.
    entry->Op->Execute(*Target, [&completed] { completed = true; });
    if (!completed) return;  // an operation that did not complete ends the replay
  }
  if (onDone) onDone();
}

void UndoStack::Exec(std::shared_ptr<IOp> op, const std::function<void()>& onDone) {
  op->Execute(*Target, onDone);
  // Added after drawing, so that a snapshot taken by Add includes this operation.
  Add(std::move(op));
}

std::vector<std::shared_ptr<IOp>> UndoStack::Ops() const {
  std::vector<std::shared_ptr<IOp>> out;
  for (const auto& e : _ops) out.push_back(e.Op);
  return out;
}

std::string UndoStack::ToString() const {
  std::string s = "(UndoStack Ops:'(";
  bool first = true;
  for (const auto& e : _ops) {
    if (!first) s += " ";
    s += e.ToString();
    first = false;
  }
  return s + "))";
}

}  // namespace DrawSystem
