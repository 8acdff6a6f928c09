/*
 * Holds the host's settings for the whole process: folders, flags and source files in one Config,
 * screen and frame-rate values in file-level variables. The static accessors read and write these
 * directly, and the setters store what they are given. Only Quit goes further, passing the request
 * to the running Engine.
 */
#include "engine/core/application.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// Built on first use, so it is ready even for a call made during another file's static
// initialization.
Application::Config& Settings() {
  static Application::Config config;
  return config;
}
int g_targetFrameRate = 60;
bool g_paceUndrawnFrames = true;
int g_width = 1280;
int g_height = 800;
float g_dpi = 160.0f;
int g_sleepTimeout = 300;
ScreenOrientation g_orientation = ScreenOrientation::LandscapeLeft;
}  // namespace

// The reference is to the stored Config, so a later Configure changes the text seen through it.
const std::string& Application::persistentDataPath() { return Settings().dataPath; }
const std::string& Application::temporaryCachePath() { return Settings().cachePath; }
const std::string& Application::streamingAssetsPath() { return Settings().streamingAssetsPath; }
const std::string& Application::resourcesPath() { return Settings().resourcesPath; }
bool Application::isHeadless() { return Settings().headless; }
const std::string& Application::microphoneFile() { return Settings().microphoneFile; }
const std::string& Application::cameraFile() { return Settings().cameraFile; }
int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
bool Application::paceUndrawnFrames() { return g_paceUndrawnFrames; }
void Application::SetPaceUndrawnFrames(bool pace) { g_paceUndrawnFrames = pace; }
void Application::Quit(int exitCode) {
  // Without an engine the request is dropped, since there is no run to end.
  if (Engine::Exists()) Engine::Get().RequestQuit(exitCode);
}
// Replaces every field at once: one the caller leaves out returns to its default, such as headless
// = true.
void Application::Configure(Config config) { Settings() = std::move(config); }

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int seconds) { g_sleepTimeout = seconds; }
void Screen::SetSize(int width, int height) {
  g_width = width;
  g_height = height;
}
void Screen::SetDpi(float dpi) { g_dpi = dpi; }
ScreenOrientation Screen::orientation() { return g_orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { g_orientation = orientation; }

}  // namespace engine
