#pragma once
// What the host tells the app about where it runs: folders, screen, frame
// rate, quitting. The host shell fills these in before the first frame.
#include <string>

namespace engine {

class Application {
 public:
  // Writable per-user folders (XDG data and cache folders by default).
  static const std::string& persistentDataPath();
  static const std::string& temporaryCachePath();
  // The read-only assets folder shipped with the app ("streaming assets").
  static const std::string& streamingAssetsPath();
  // The built-in resources folder.
  static const std::string& resourcesPath();

  static bool isHeadless();
  // A WAV file that the microphone plays as the voice instead of a device
  // (--mic); empty when the real microphone is used.
  static const std::string& microphoneFile();
  // What the device camera shows instead of a device (--camera): a picture
  // or video file, kNoCamera for no camera at all; empty when the real
  // cameras are used.
  static constexpr const char* kNoCamera = "none";
  static const std::string& cameraFile();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  // Whether a window holds a frame that drew nothing new to the frame rate
  // (true, the default) or begins the next one at once: while the app is
  // busy with steps that each wait for a frame, and the screen shows
  // nothing new meanwhile, those steps then cost no frame time.
  static bool paceUndrawnFrames();
  static void SetPaceUndrawnFrames(bool pace);
  // Asks the host to end the run after this frame; the process then exits
  // with `exitCode` (a failure's non-zero code is kept by later requests).
  static void Quit(int exitCode = 0);

  // Host side.
  struct Config {
    std::string dataPath;
    std::string cachePath;
    std::string streamingAssetsPath;
    std::string resourcesPath;
    bool headless = true;
    std::string microphoneFile;
    std::string cameraFile;
  };
  static void Configure(Config config);
};

// How the device is turned. The app is used in landscape; a phone turned
// the other way round reports the other landscape orientation.
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // Seconds of no input before the screen may sleep; negative: never.
  static int sleepTimeout();
  static void SetSleepTimeout(int seconds);
  static constexpr int NeverSleep = -1;

  // LandscapeLeft until the device is turned (an input event sets it).
  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation orientation);

  static void SetSize(int width, int height);  // host side
  static void SetDpi(float dpi);               // host side
};

}  // namespace engine
