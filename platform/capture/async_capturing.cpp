/*
 * Copies rendered GL textures into CPU memory, as a rule without making the render thread wait,
 * and feeds the pixels to a video encoder. captureFrame starts a read-back into one buffer of a
 * ring and sets a fence behind it; Collect and Hand later map the buffers, oldest first, and push
 * their bytes to the FrameEncoder. init must come before startCapturing, which makes the encoder,
 * and stopCapturing drains the ring before it finishes the file. nextSlot_ and pending_ alone say
 * which slots are in flight, and the GL names count only in the context kept in context_.
 */
#include "platform/capture/async_capturing.h"

#include <epoxy/gl.h>

#include <cstring>
#include <exception>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/media/mp4_writer.h"
#include "engine/render/gl_context.h"
#include "platform/capture/frame_encoder.h"

namespace platform::capture {

namespace {

using engine::render::GlContext;

static_assert(AsyncCapturing::kMaxQueuedFrames == FrameEncoder::kMaxQueuedFrames);

// Keeps the read framebuffer and the pixel-pack buffer bound by the caller.
class ReadBindings {
 public:
  ReadBindings() {
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
  }
  // Runs on the early returns of captureFrame and Hand too, so a failed read-back also leaves the
  // caller's bindings as they were.
  ~ReadBindings() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
  }
  ReadBindings(const ReadBindings&) = delete;
  ReadBindings& operator=(const ReadBindings&) = delete;

 private:
  GLint framebuffer_ = 0, packBuffer_ = 0, alignment_ = 4;
};

}  // namespace

AsyncCapturing::AsyncCapturing() = default;

AsyncCapturing::~AsyncCapturing() {
  // stopCapturing throws when the encoder reports an error, and an exception leaving a destructor
  // would end the process. The GL objects go last because stopping may still map them.
  try {
    stopCapturing();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("capture of '") + path_ + "' ended with an error: " + e.what());
  }
  ReleaseGl();
}

void AsyncCapturing::init(int width, int height, int frameRate, int bitRate, int offscreen) {
  // Hand computes the byte count of pending buffers from width_ and height_, so these must not
  // change while a capture runs.
  if (writerRunning_) throw engine::InvalidOperationException("init of a capture that is running");
  width_ = width;
  height_ = height;
  frameRate_ = frameRate;
  bitRate_ = bitRate;
  offscreen_ = offscreen;
}

void AsyncCapturing::startCapturing(const std::string& path) {
  if (writerRunning_) throw engine::InvalidOperationException("start of a capture that is running");
  engine::media::Mp4Writer::Options options;
  options.width = width_;
  options.height = height_;
  options.frameRate = frameRate_;
  options.bitRate = bitRate_;
  options.bottomRowFirst = true;  // GL reads the bottom row first
  // Made before any state changes: if this throws, writerRunning_ stays false and a new start is
  // possible.
  encoder_ = std::make_unique<FrameEncoder>(path, options);
  path_ = path;
  framesCaptured_ = 0;
  readBacks_ = 0;
  encoderWaits_ = 0;
  writerRunning_ = true;
}

void AsyncCapturing::EnsureGl() {
  const std::uintptr_t current = GlContext::Current();
  if (framebuffer_ && context_ == current) return;
  if (framebuffer_) {
    // Made in a context that is gone: its names mean nothing here.
    framebuffer_ = 0;
    // Forgotten, not deleted: in the current context the same numbers may name someone else's
    // objects.
    for (Slot& s : slots_) s = Slot{};
    pending_ = 0;
  }
  context_ = current;
  // A texture name from another context may stand for a different image, so the remembered size is
  // dropped.
  sizedTexture_ = 0;
  glGenFramebuffers(1, &framebuffer_);
  for (Slot& s : slots_) glGenBuffers(1, &s.buffer);
}

void AsyncCapturing::ReleaseGl() {
  if (!framebuffer_ || !GlContext::Available() || GlContext::Current() != context_) return;
  for (Slot& s : slots_) {
    if (s.fence) glDeleteSync(static_cast<GLsync>(s.fence));
    glDeleteBuffers(1, &s.buffer);
    s = Slot{};
  }
  glDeleteFramebuffers(1, &framebuffer_);
  framebuffer_ = 0;
  pending_ = 0;
}

bool AsyncCapturing::TextureSize(unsigned textureId, int& width, int& height) {
  if (textureId == sizedTexture_) {
    width = sizedWidth_, height = sizedHeight_;
    return true;
  }
  if (!glIsTexture(textureId)) return false;
  // The size query needs the texture bound, so the caller's binding is noted here and put back
  // after it.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, textureId);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  sizedTexture_ = textureId, sizedWidth_ = width = w, sizedHeight_ = height = h;
  return true;
}

// True means that the read-back was queued, not that the frame is encoded; an encoder error shows
// up in later calls or in stopCapturing.
bool AsyncCapturing::captureFrame(unsigned textureId, int repeats) {
  if (!writerRunning_) {
    engine::Log::Error("captureFrame without a running capture");
    return false;
  }
  if (encoder_->failed()) return false;  // logged by the worker
  if (!GlContext::Available()) {
    engine::Log::Error("captureFrame needs the GL context of the camera");
    return false;
  }
  EnsureGl();
  int w = 0, h = 0;
  if (!TextureSize(textureId, w, h)) {
    engine::Log::Error("captureFrame: " + std::to_string(textureId) + " is not a texture");
    return false;
  }
  if (w != width_ || h != height_) {
    engine::Log::Error("captureFrame: the image is " + std::to_string(w) + " x " + std::to_string(h) +
                       ", the capture " + std::to_string(width_) + " x " + std::to_string(height_));
    return false;
  }

  // All slots busy: the GPU is three frames behind; wait for the oldest.
  if (pending_ == kReadBackSlots) Hand(slots_[(nextSlot_ - pending_ + kReadBackSlots) % kReadBackSlots]);

  // The cast comes first so that the product is not computed in int; 1280 x 720 gives 3,686,400
  // bytes.
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(width_) * height_ * 4;
  {
    ReadBindings keep;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId, 0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
      engine::Log::Error("captureFrame: texture " + std::to_string(textureId) + " cannot be read back");
      return false;
    }
    Slot& slot = slots_[nextSlot_];
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    // Storage is made once per size and reused: a slot is read into again
    // only after its last read-back was mapped, copied and unmapped, so the
    // driver never waits, and no fresh pages are faulted in every frame.
    if (slot.bytes != bytes) {
      glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
      slot.bytes = bytes;
    }
    // With an alignment of 8 left by the caller, a row 3 pixels wide (12 bytes) would be padded to
    // 16 and the image would no longer fit the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer is offset 0 in that buffer, and the call need not
    // wait for the pixels.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    slot.repeats = repeats < 1 ? 1 : repeats;
    // Detached so that the framebuffer does not keep the storage of a texture its owner deletes.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  }
  nextSlot_ = (nextSlot_ + 1) % kReadBackSlots;
  ++pending_;
  // Counts video frames, while readBacks_ counts reads: repeats of 3 adds 3 here and 1 there, and
  // 0 or less counts as 1.
  framesCaptured_ += repeats < 1 ? 1 : repeats;
  ++readBacks_;
  Collect(false);
  return true;
}

void AsyncCapturing::Collect(bool wait) {
  while (pending_ > 0) {
    // With three slots, nextSlot_ 1 and pending_ 2 give (1 - 2 + 3) % 3 = 2: slot 2 is the oldest,
    // then slot 0. Adding the slot count keeps the index from going negative.
    Slot& oldest = slots_[(nextSlot_ - pending_ + kReadBackSlots) % kReadBackSlots];
    if (!wait) {
      GLenum state = glClientWaitSync(static_cast<GLsync>(oldest.fence), 0, 0);
      // Stops at the first unfinished read-back even if later ones are done, since frames must
      // reach the encoder in order.
      if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) return;
    }
    Hand(oldest);
  }
}

void AsyncCapturing::Hand(Slot& slot) {
  GLsync fence = static_cast<GLsync>(slot.fence);
  // Flushes the first time, then waits as long as it takes.
  GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
  while (glClientWaitSync(fence, flags, 1'000'000'000) == GL_TIMEOUT_EXPIRED) flags = 0;
  glDeleteSync(fence);
  slot.fence = nullptr;
  // Counted as free before anything can fail below, so the loop in Collect ends even when the
  // encoder has failed.
  --pending_;

  if (encoder_->failed()) return;
  const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4;
  std::vector<std::uint8_t> frame = encoder_->Buffer(bytes);
  {
    ReadBindings keep;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    const void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (!pixels) {
      encoder_->Fail("the GPU gave no pixels for a frame of '" + path_ + "'");
      return;
    }
    // Copied because the mapping ends with the unmap and the slot is soon read into again.
    std::memcpy(frame.data(), pixels, bytes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  encoder_->Push(std::move(frame), slot.repeats);
  encoderWaits_ = encoder_->waits();
}

void AsyncCapturing::stopCapturing() {
  if (!writerRunning_) return;
  if (pending_ > 0) {
    if (GlContext::Available() && GlContext::Current() == context_) {
      Collect(true);
    } else {
      engine::Log::Error("capture of '" + path_ + "' stopped without its GL context: " +
                         std::to_string(pending_) + " frames lost");
      for (Slot& s : slots_) s.fence = nullptr;
      // Pending buffers can be mapped only in their own context; the encoder is still finished
      // with the frames pushed earlier.
      pending_ = 0;
    }
  }
  const std::string error = encoder_->Finish();
  encoder_.reset();
  // Cleared before the throw, so a failed capture can be followed by a new one and the destructor
  // does not report it again.
  writerRunning_ = false;
  if (!error.empty()) throw engine::IOException("capture of '" + path_ + "' failed: " + error);
}

}  // namespace platform::capture
