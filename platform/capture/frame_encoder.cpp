/*
 * Runs a capture's conversion and encoding on two threads joined by queues. Push puts RGBA frames
 * in queue_; the converter pairs the oldest with a free picture and passes the result through
 * converted_ to the encoder, which hands the picture back afterwards. One mutex guards the queues,
 * flags and error, while converting and encoding run outside it so that neither holds up the
 * other. The first error ends both loops; otherwise Finish lets them drain before it joins them
 * and destroys the writer.
 */
#include "platform/capture/frame_encoder.h"

#include <exception>
#include <filesystem>

#include "engine/core/log.h"

namespace platform::capture {

FrameEncoder::FrameEncoder(const std::string& path, const engine::media::Mp4Writer::Options& options)
    : writer_(std::make_unique<engine::media::Mp4Writer>(path, options)) {
  try {
    for (std::size_t i = 0; i < kPictures; ++i) freePictures_.push_back(writer_->NewPicture());
    converter_ = std::thread([this] { ConvertFrames(); });
    encoder_ = std::thread([this] { EncodePictures(); });
  } catch (...) {
    // No memory or no thread: nothing is left running or written.
    if (converter_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        // With the queue empty, this flag is what lets the converter's wait end; destroying a
        // thread that is still joinable would terminate the program.
        finishing_ = true;
      }
      wake_.notify_all();
      converter_.join();
    }
    writer_.reset();
    // The error_code overload keeps a failed removal from replacing the exception being rethrown.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw;
  }
}

FrameEncoder::~FrameEncoder() { Finish(); }

std::vector<std::uint8_t> FrameEncoder::Buffer(std::size_t bytes) {
  std::vector<std::uint8_t> frame;
  {
    std::lock_guard lock(mutex_);
    if (!pool_.empty()) {
      frame = std::move(pool_.back());
      pool_.pop_back();
    }
  }
  // A reused buffer keeps its old pixels, so the caller has to fill the whole of it.
  frame.resize(bytes);
  return frame;
}

bool FrameEncoder::Push(std::vector<std::uint8_t> frame, int repeats) {
  {
    std::unique_lock lock(mutex_);
    if (queue_.size() >= kMaxQueuedFrames && error_.empty()) {
      ++waits_;
      // An error must end this wait too: the converter may be gone and would make no more room.
      drained_.wait(lock, [this] { return queue_.size() < kMaxQueuedFrames || !error_.empty(); });
    }
    if (!error_.empty()) return false;
    queue_.push_back(Queued{std::move(frame), repeats < 1 ? 1 : repeats});
  }
  wake_.notify_one();
  return true;
}

void FrameEncoder::Fail(const std::string& error) { Stop(error, error); }

void FrameEncoder::Stop(const std::string& error, const std::string& logLine) {
  {
    std::lock_guard lock(mutex_);
    if (!error_.empty()) return;
    error_ = error;
    // Pictures in converted_ can stay, because the encoder looks at error_ before it takes one.
    queue_.clear();
  }
  engine::Log::Error(logLine);
  drained_.notify_all();
  wake_.notify_all();
  pictureReady_.notify_all();
}

bool FrameEncoder::failed() const {
  std::lock_guard lock(mutex_);
  return !error_.empty();
}

int FrameEncoder::waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

void FrameEncoder::ConvertFrames() {
  for (;;) {
    std::vector<std::uint8_t> frame;
    engine::media::Frame picture;
    int repeats = 1;
    {
      std::unique_lock lock(mutex_);
      // The end counts only once the queue is empty: with two frames queued when finishing_ is
      // set, both are still converted, each waiting for a free picture.
      wake_.wait(lock, [this] { return !error_.empty() || (queue_.empty() ? finishing_ : !freePictures_.empty()); });
      if (!error_.empty() || queue_.empty()) break;
      frame = std::move(queue_.front().pixels);
      repeats = queue_.front().repeats;
      queue_.pop_front();
      picture = std::move(freePictures_.back());
      freePictures_.pop_back();
    }
    drained_.notify_one();
    try {
      writer_->Convert(frame.data(), 0, *picture);
    } catch (const std::exception& e) {
      Stop(e.what(), std::string("capture stopped encoding: ") + e.what());
      break;
    }
    {
      std::lock_guard lock(mutex_);
      pool_.push_back(std::move(frame));
      converted_.push_back(Converted{std::move(picture), repeats});
    }
    pictureReady_.notify_one();
  }
  {
    std::lock_guard lock(mutex_);
    // Set after the last push to converted_, so an encoder that finds the flag set and no picture
    // knows that none follows.
    convertedAll_ = true;
  }
  pictureReady_.notify_one();
}

void FrameEncoder::EncodePictures() {
  for (;;) {
    engine::media::Frame picture;
    int repeats = 1;
    {
      std::unique_lock lock(mutex_);
      pictureReady_.wait(lock, [this] { return !error_.empty() || !converted_.empty() || convertedAll_; });
      if (!error_.empty() || converted_.empty()) break;
      picture = std::move(converted_.front().picture);
      repeats = converted_.front().repeats;
      converted_.pop_front();
    }
    try {
      // A repeated frame is the same picture at each of its times.
      for (int i = 0; i < repeats; ++i) writer_->Encode(*picture);
    } catch (const std::exception& e) {
      Stop(e.what(), std::string("capture stopped encoding: ") + e.what());
      break;
    }
    {
      std::lock_guard lock(mutex_);
      // Returned only after the last repeat, so the converter cannot overwrite a picture that is
      // still being encoded.
      freePictures_.push_back(std::move(picture));
    }
    wake_.notify_one();
  }
  // Close touches only the encoder's half of the writer: after an error the
  // converter may still be finishing a picture.
  try {
    writer_->Close();
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = e.what();
  }
}

std::string FrameEncoder::Finish() {
  if (!finished_) {
    finished_ = true;
    {
      std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    wake_.notify_all();
    // The converter goes first, as its end sets convertedAll_, which the encoder waits for.
    converter_.join();
    encoder_.join();
    writer_.reset();
  }
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace platform::capture
