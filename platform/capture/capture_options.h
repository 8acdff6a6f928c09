#pragma once
// The capture library's value types that the stage reads and writes: the
// integer pair of a pixel size, and the options of one capture (the encoded
// video's size, frame rate and bit rate).
namespace Reelcatch {

struct Vector2 {
  int x = 0;
  int y = 0;
  Vector2() = default;
  Vector2(int x_, int y_) : x(x_), y(y_) {}
  bool operator==(const Vector2&) const = default;
};

struct CaptureOptions {
  int videoWidth = 1280;
  int videoHeight = 720;
  int videoFrameRate = 30;
  int videoBitRate = 4000000;
};

}  // namespace Reelcatch
