#pragma once
// The canvas's history: one entry per recorded operation, a snapshot every
// fifth entry, undo by restoring the newest older snapshot and replaying
// what came after it. There is no redo.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "drawing/ops/operations.h"

namespace DrawSystem {

class ISystem {
 public:
  virtual ~ISystem() = default;
  virtual void Add(std::shared_ptr<IOp> op) = 0;
  virtual void Exec(std::shared_ptr<IOp> op, const std::function<void()>& onDone) = 0;
  virtual std::shared_ptr<IOp> Undo(const std::function<void()>& onDone) = 0;
  virtual void DumpHistory(int maxSnapShots) = 0;
  virtual bool WillTakeSnapshotNextExecution() const = 0;
};

class UndoStack : public ISystem {
 public:
  static constexpr int START_SNAPSHOT_RATE = 5;

  struct OpInfo {
    std::shared_ptr<IOp> Op;  // null for the start-image entry
    int OpCount = 0;
    std::shared_ptr<ISnapShot> Snapshot;
    std::string ToString() const;
  };

  explicit UndoStack(ITarget* target) : Target(target) {}

  void Add(std::shared_ptr<IOp> op) override;
  void Exec(std::shared_ptr<IOp> op, const std::function<void()>& onDone) override;
  // Undoes the newest entry: the snapshot it goes back to is read first, and
  // when that fails the entry is put back, the failure logged and the canvas
  // left as it was (null is returned). Null also when nothing can be undone.
  std::shared_ptr<IOp> Undo(const std::function<void()>& onDone) override;
  void DumpHistory(int maxNumSnapshots) override;
  bool WillTakeSnapshotNextExecution() const override;
  // An entry without operation holding a snapshot of the start state.
  void ForceSnapshot();

  bool CanUndo() const;
  int OpCount() const { return static_cast<int>(_ops.size()); }
  int SnapShotCount() const;
  // The operation of every entry, oldest first (null for the start-image entry).
  std::vector<std::shared_ptr<IOp>> Ops() const;
  const std::list<OpInfo>& Entries() const { return _ops; }
  std::string ToString() const;

  ITarget* Target;
  int SnapShotRate = START_SNAPSHOT_RATE;

 private:
  void ExecuteFromNode(std::list<OpInfo>::iterator entry, const std::function<void()>& onDone);

  std::list<OpInfo> _ops;
  int _execCount = 0;
};

}  // namespace DrawSystem
