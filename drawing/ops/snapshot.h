#pragma once
// Snapshots of the drawing canvas: raw RGBA pixels taken on the main thread
// and written by a thread-pool worker to files in the snapshot folder. Until
// its write is complete a snapshot serves its pixels from memory, then from
// its file. A file that is missing or not exactly 4 x W x H bytes long is
// refused, so a damaged snapshot can never be applied half-way.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class ThreadPool;
namespace render {
class Texture2D;
}
}  // namespace engine

namespace DrawSystem {

class TexturePool;

using Pixels = std::vector<engine::Color32>;

class ISnapShot {
 public:
  virtual ~ISnapShot() = default;
  virtual bool IsLoaded() const = 0;
  virtual void Save(const std::string& path) = 0;
  virtual void Load(const std::string& path) = 0;
  virtual std::string ToString() const = 0;
};

// The pixel buffers of snapshots that are done with them (written to their
// files, and read by nobody), for the next snapshots to copy into: a new
// buffer of a canvas's size would be given its pages one by one as it is
// first filled, which costs several times the copy. At most two are kept
// (a colour and a picker layer), until their owner lets them go.
class PixelSpares {
 public:
  // A buffer of `count` pixels: a spare one of that size, or a new one.
  Pixels Take(std::size_t count);
  void Give(Pixels pixels);

 private:
  static constexpr std::size_t kMost = 2;
  std::mutex _mutex;
  std::vector<Pixels> _spares;
};

class SnapShot : public ISnapShot {
 public:
  // Creates `folder` when missing and queues the writes of the colour pixels
  // and, with a picker, of a copy of the picker's pixels read now. With
  // `spares`, the picker's copy and the pixels read back from the files are
  // made into buffers from there, and every buffer goes back there once it
  // is written and nobody reads it, while `spares` lives.
  SnapShot(const std::string& folder, int width, int height, Pixels colors,
           const engine::render::Texture2D* picker = nullptr, const std::shared_ptr<PixelSpares>& spares = nullptr);
  SnapShot(const std::string& folder, int width, int height, Pixels colors, engine::ThreadPool& pool,
           const engine::render::Texture2D* picker = nullptr, const std::shared_ptr<PixelSpares>& spares = nullptr);
  ~SnapShot() override;
  SnapShot(const SnapShot&) = delete;
  SnapShot& operator=(const SnapShot&) = delete;

  bool IsLoaded() const override { return false; }
  // Not supported: throws engine::InvalidOperationException.
  void Save(const std::string& path) override;
  void Load(const std::string& path) override;
  std::string ToString() const override { return "SnapShot"; }

  int width() const { return _width; }
  int height() const { return _height; }
  bool HasPicker() const { return _picker != nullptr; }
  const std::string& colorPath() const;
  // Empty without a picker.
  std::string pickerPath() const;
  // Whether the colour (picker) pixels are still held in memory.
  bool ColorInMemory() const;
  bool PickerInMemory() const;

  // The colour pixels: the held buffer, or the file read into `temp`, which
  // the result then shares. Throws engine::IOException for a missing or
  // damaged file.
  std::shared_ptr<const Pixels> ColorPixels() const;
  // Null without a picker; otherwise as ColorPixels.
  std::shared_ptr<const Pixels> PickerPixels() const;

  // The pixels as a texture popped from `pool` (the caller pushes it back);
  // CreatePickerBuffer gives null without a picker. Throws as above.
  std::shared_ptr<engine::render::Texture2D> CreateColorBuffer(Pixels& temp, TexturePool& pool) const;
  std::shared_ptr<engine::render::Texture2D> CreatePickerBuffer(Pixels& temp, TexturePool& pool) const;

  // One file of raw pixels, written with one call; the stream is closed
  // also when the write fails, which throws engine::IOException.
  static void WriteTexture(const std::string& path, const Pixels& pixels);
  // Reads the width x height pixels of `path` into `temp` with one call;
  // throws engine::IOException when the file is missing or its length is
  // not exactly 4 x width x height.
  static void ReadPixels(const std::string& path, int width, int height, Pixels& temp);
  static std::shared_ptr<engine::render::Texture2D> ReadTexture(Pixels& temp, TexturePool& pool,
                                                                const std::string& path, int width, int height);

  // One layer of the snapshot: its file and, until written, its pixels.
  // The worker that writes it holds it, so its file outlives the write;
  // the last holder deletes the file.
  struct Layer {
    std::string path;
    std::atomic<std::shared_ptr<const Pixels>> buffer;
    ~Layer();
  };

 private:
  std::shared_ptr<const Pixels> Serve(const Layer& layer) const;
  // `pixels` shared, going back to `spares` (when given and still there)
  // from the last holder.
  static std::shared_ptr<const Pixels> Hold(Pixels pixels, const std::shared_ptr<PixelSpares>& spares);
  static std::shared_ptr<Layer> Queue(const std::string& folder, Pixels pixels, engine::ThreadPool& pool,
                                      const std::shared_ptr<PixelSpares>& spares);

  int _width;
  int _height;
  std::weak_ptr<PixelSpares> _spares;
  std::shared_ptr<Layer> _color;
  std::shared_ptr<Layer> _picker;
};

}  // namespace DrawSystem
