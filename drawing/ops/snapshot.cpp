/*
 * Keeps canvas pixels in memory while a pool task writes them to files, then reads them back from
 * there on demand. The constructor puts each set of pixels in a shared Layer and queues its write;
 * the task clears the layer's buffer once the file is complete. Readers load that buffer once: if
 * it is set they use it directly, and if it is null they go to the file. Buffers circulate through
 * PixelSpares when one is given and still alive, and are otherwise allocated and freed as usual.
 */
#include "drawing/ops/snapshot.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/db/data_files.h"
#include "drawing/ops/texture_pool.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/tasks/thread_pool.h"

namespace fs = std::filesystem;

namespace DrawSystem {

static_assert(sizeof(engine::Color32) == 4, "snapshot files are the pixels' bytes in order");

SnapShot::Layer::~Layer() {
  std::error_code ec;
  // The error_code overload reports file errors without throwing, which matters because an
  // exception leaving a destructor ends the program.
  fs::remove(path, ec);  // already gone (the folder was wiped) or locked: left as it is
}

// Only an exact size match is reused. A spare still holds its old pixels while a new buffer is
// zeroed or default-made, so callers must overwrite the whole buffer. The allocation happens after
// the lock is released.
Pixels PixelSpares::Take(std::size_t count) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _spares.begin(); it != _spares.end(); ++it) {
      if (it->size() != count) continue;
      Pixels spare = std::move(*it);
      _spares.erase(it);
      return spare;
    }
  }
  return Pixels(count);
}

void PixelSpares::Give(Pixels pixels) {
  std::lock_guard<std::mutex> lock(_mutex);
  // With two spares already held, the buffer is freed when the parameter goes out of scope.
  if (_spares.size() < kMost) _spares.push_back(std::move(pixels));
}

SnapShot::SnapShot(const std::string& folder, int width, int height, Pixels colors,
                   const engine::render::Texture2D* picker, const std::shared_ptr<PixelSpares>& spares)
    : SnapShot(folder, width, height, std::move(colors), engine::ThreadPool::Shared(), picker, spares) {}

SnapShot::SnapShot(const std::string& folder, int width, int height, Pixels colors, engine::ThreadPool& pool,
                   const engine::render::Texture2D* picker, const std::shared_ptr<PixelSpares>& spares)
    : _width(width), _height(height), _spares(spares) {
  // The sign tests come first, so the cast never sees a negative width. Widening before the
  // multiplication keeps it out of int range trouble: 50,000 x 50,000 is 2,500,000,000, more than
  // a 32-bit int holds.
  if (width <= 0 || height <= 0 || colors.size() != static_cast<std::size_t>(width) * height) {
    throw engine::ArgumentException("SnapShot: the pixels are not " + std::to_string(width) + " x " +
                                    std::to_string(height));
  }
  fs::create_directories(folder);
  _color = Queue(folder, std::move(colors), pool, spares);
  if (picker) {
    // The colour write is already queued here. If this throws, the colour layer lives on in its
    // task, and its file is removed when the last holder lets go.
    if (picker->width() != width || picker->height() != height) {
      throw engine::ArgumentException("SnapShot: the picker is not the canvas's size");
    }
    Pixels pixels = spares ? spares->Take(static_cast<std::size_t>(width) * height) : Pixels();
    // The picker is copied during construction, so later changes to the texture do not reach the
    // snapshot and the worker never touches the texture.
    picker->GetPixels32(pixels);
    _picker = Queue(folder, std::move(pixels), pool, spares);
  }
}

SnapShot::~SnapShot() = default;

std::shared_ptr<SnapShot::Layer> SnapShot::Queue(const std::string& folder, Pixels pixels, engine::ThreadPool& pool,
                                                 const std::shared_ptr<PixelSpares>& spares) {
  auto layer = std::make_shared<Layer>();
  layer->path = (fs::path(folder) / Cartoons::NewGuid()).string();
  layer->buffer.store(Hold(std::move(pixels), spares), std::memory_order_relaxed);
  // The task shares the layer rather than the snapshot, so the snapshot may be destroyed while the
  // write is waiting or running.
  pool.Enqueue([layer] {
    std::shared_ptr<const Pixels> pixels = layer->buffer.load(std::memory_order_acquire);
    if (!pixels) return;
    try {
      WriteTexture(layer->path, *pixels);
    } catch (const std::exception& e) {
      // The pixels stay in memory and keep serving the snapshot.
      engine::Log::Warning(std::string("snapshot write failed, kept in memory: ") + e.what());
      return;
    }
    // Cleared only after WriteTexture has closed the file, so a reader that finds null finds a
    // complete file. The local pointer still holds the pixels, so they go back to the spares no
    // earlier than the end of this task.
    layer->buffer.store(nullptr, std::memory_order_release);
  });
  return layer;
}

void SnapShot::Save(const std::string&) { throw engine::InvalidOperationException("SnapShot.Save is not implemented"); }
void SnapShot::Load(const std::string&) { throw engine::InvalidOperationException("SnapShot.Load is not implemented"); }

const std::string& SnapShot::colorPath() const { return _color->path; }
std::string SnapShot::pickerPath() const { return _picker ? _picker->path : std::string(); }
bool SnapShot::ColorInMemory() const { return _color->buffer.load(std::memory_order_acquire) != nullptr; }
bool SnapShot::PickerInMemory() const { return _picker && _picker->buffer.load(std::memory_order_acquire) != nullptr; }

std::shared_ptr<const Pixels> SnapShot::Hold(Pixels pixels, const std::shared_ptr<PixelSpares>& spares) {
  if (!spares) return std::make_shared<const Pixels>(std::move(pixels));
  // The vector is created non-const, which makes the const_cast in the deleter legal and lets the
  // pixels be moved out. The weak pointer keeps outstanding buffers from prolonging the life of
  // the spares; if those are gone, the unique_ptr frees the vector.
  return std::shared_ptr<const Pixels>(new Pixels(std::move(pixels)),
                                       [spares = std::weak_ptr<PixelSpares>(spares)](const Pixels* done) {
                                         std::unique_ptr<Pixels> owned(const_cast<Pixels*>(done));
                                         if (auto to = spares.lock()) to->Give(std::move(*owned));
                                       });
}

std::shared_ptr<const Pixels> SnapShot::Serve(const Layer& layer) const {
  // A single load decides. The returned pointer keeps the pixels alive even if the worker clears
  // the layer right after.
  std::shared_ptr<const Pixels> held = layer.buffer.load(std::memory_order_acquire);
  if (held) return held;
  const std::shared_ptr<PixelSpares> spares = _spares.lock();
  Pixels read = spares ? spares->Take(static_cast<std::size_t>(_width) * _height) : Pixels();
  ReadPixels(layer.path, _width, _height, read);
  return Hold(std::move(read), spares);
}

std::shared_ptr<const Pixels> SnapShot::ColorPixels() const { return Serve(*_color); }
std::shared_ptr<const Pixels> SnapShot::PickerPixels() const { return _picker ? Serve(*_picker) : nullptr; }

static std::shared_ptr<engine::render::Texture2D> ToPooled(const Pixels& pixels, TexturePool& pool) {
  auto tex = pool.Pop();
  tex->SetPixels32(pixels);
  tex->Apply(false);
  return tex;
}

std::shared_ptr<engine::render::Texture2D> SnapShot::CreateColorBuffer(Pixels& temp, TexturePool& pool) const {
  // temp is left untouched when the pixels are still in memory; it is only the scratch buffer for
  // a file read.
  if (auto held = _color->buffer.load(std::memory_order_acquire)) return ToPooled(*held, pool);
  return ReadTexture(temp, pool, _color->path, _width, _height);
}

std::shared_ptr<engine::render::Texture2D> SnapShot::CreatePickerBuffer(Pixels& temp, TexturePool& pool) const {
  if (!_picker) return nullptr;
  if (auto held = _picker->buffer.load(std::memory_order_acquire)) return ToPooled(*held, pool);
  return ReadTexture(temp, pool, _picker->path, _width, _height);
}

void SnapShot::WriteTexture(const std::string& path, const Pixels& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw engine::IOException("cannot create the snapshot file " + path);
  std::size_t bytes = pixels.size() * sizeof(engine::Color32);
  bool ok = std::fwrite(pixels.data(), 1, bytes, f) == bytes;
  // fclose stands first so that it also runs after a failed write. Its result counts because it
  // flushes buffered bytes, and that flush can fail, for instance on a full disk.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw engine::IOException("cannot write the snapshot file " + path);
}

void SnapShot::ReadPixels(const std::string& path, int width, int height, Pixels& temp) {
  std::size_t count = static_cast<std::size_t>(width) * height;
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) throw engine::IOException("the snapshot file " + path + " is missing");
  // Checked before temp is resized, so a file of the wrong length leaves temp as it was. A 2 x 3
  // layer must be exactly 24 bytes.
  if (size != count * sizeof(engine::Color32)) {
    throw engine::IOException("the snapshot file " + path + " holds " + std::to_string(size) + " bytes, not " +
                              std::to_string(count * sizeof(engine::Color32)));
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw engine::IOException("cannot open the snapshot file " + path);
  temp.resize(count);
  std::size_t got = std::fread(temp.data(), 1, count * sizeof(engine::Color32), f);
  std::fclose(f);
  // Catches a read error or a file that shrank after the size check; by now temp has been resized
  // and may be partly overwritten.
  if (got != count * sizeof(engine::Color32)) throw engine::IOException("the snapshot file " + path + " is short");
}

std::shared_ptr<engine::render::Texture2D> SnapShot::ReadTexture(Pixels& temp, TexturePool& pool,
                                                                 const std::string& path, int width, int height) {
  // The file is read before a texture is popped, so a refused file takes nothing out of the pool.
  ReadPixels(path, width, height, temp);
  return ToPooled(temp, pool);
}

}  // namespace DrawSystem
