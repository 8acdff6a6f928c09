#pragma once
// The operations the canvas records (a stroke, a flood fill, a pair of
// operations) and the target they draw on.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/ops/rle.h"
#include "drawing/ops/snapshot.h"
#include "engine/core/math.h"

namespace engine {
class ThreadPool;
}

namespace DrawSystem {

struct Pen {
  float PenWidth = 1.0f;
  engine::Color Color{0, 0, 0, 1};
  std::string Material;
  Pen() = default;
  Pen(float penWidth, engine::Color color, std::string material)
      : PenWidth(penWidth), Color(color), Material(std::move(material)) {}
};

using Mask = std::vector<std::uint8_t>;

// What operations draw on; the canvas implements it.
class ITarget {
 public:
  virtual ~ITarget() = default;
  virtual void Stroke(const Pen& pen, const std::vector<engine::Vector2>& positions) = 0;
  virtual void Fill(const Pen& pen, const Mask& mask, const std::function<void()>& onDone) = 0;
  virtual void Clear() = 0;
  virtual std::shared_ptr<ISnapShot> TakeSnapShot() = 0;
  // Reads what `snapshot` holds, changing nothing; throws when it cannot
  // (a missing or damaged file). The history calls it before it clears.
  virtual std::shared_ptr<void> LoadSnapShot(const ISnapShot& snapshot) = 0;
  // Restores the canvas from what LoadSnapShot read.
  virtual void Apply(const std::shared_ptr<void>& loaded) = 0;
};

class Drag;
class Fill;
class MultiOp;

class IVisitor {
 public:
  virtual ~IVisitor() = default;
  virtual void Visit(Drag& op) = 0;
  virtual void Visit(Fill& op) = 0;
  virtual void Visit(MultiOp& op) = 0;
};

class IOp {
 public:
  virtual ~IOp() = default;
  std::shared_ptr<ISnapShot> SnapShot;
  virtual void Execute(ITarget& target, const std::function<void()>& onDone) = 0;
  virtual void Visit(IVisitor& visitor) = 0;
  virtual std::string ToString() const = 0;
};

class Drag : public IOp {
 public:
  Drag(Pen pen, std::vector<engine::Vector2> positions) : pen(std::move(pen)), _positions(std::move(positions)) {}
  Drag(Pen pen, engine::Vector2 point) : pen(std::move(pen)), _positions{point} {}
  void Execute(ITarget& target, const std::function<void()>& onDone) override;
  void Visit(IVisitor& visitor) override { visitor.Visit(*this); }
  std::string ToString() const override;
  const std::vector<engine::Vector2>& positions() const { return _positions; }

  Pen pen;

 private:
  std::vector<engine::Vector2> _positions;
};

// A flood fill. Its mask is run-length encoded on a worker, which then
// lets the raw mask go; until then the raw mask serves.
class Fill : public IOp {
 public:
  Fill(Pen pen, Mask data);
  Fill(Pen pen, Mask data, engine::ThreadPool& pool);
  void Execute(ITarget& target, const std::function<void()>& onDone) override;
  void Visit(IVisitor& visitor) override { visitor.Visit(*this); }
  std::string ToString() const override;

  // The mask, raw or decoded.
  Mask Data() const;
  bool IsEncoded() const;

  Pen pen;

 private:
  struct State {
    std::optional<RLE::Encoded> encoded;  // written before raw is cleared
    std::atomic<std::shared_ptr<const Mask>> raw;
  };
  std::shared_ptr<State> _state;
};

class MultiOp : public IOp {
 public:
  MultiOp(std::shared_ptr<IOp> first, std::shared_ptr<IOp> second)
      : First(std::move(first)), Second(std::move(second)) {}
  void Execute(ITarget& target, const std::function<void()>& onDone) override;
  void Visit(IVisitor& visitor) override { visitor.Visit(*this); }
  std::string ToString() const override { return "MultiOp"; }

  std::shared_ptr<IOp> First;
  std::shared_ptr<IOp> Second;
};

// The text form of a colour, "RGBA(r, g, b, a)" with three decimals.
std::string ColorText(const engine::Color& c);

}  // namespace DrawSystem
