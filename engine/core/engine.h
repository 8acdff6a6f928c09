#pragma once
// Engine: the frame loop. One Tick is one frame, in this order:
//   input hooks -> messages sent by name (MessageDispatch) ->
//   scene loads and unloads -> Start of new components ->
//   Update -> frame-task resumption -> animation hooks -> LateUpdate ->
//   render hooks -> end-of-frame tasks -> deferred destruction -> audio hooks.
// Start also runs for components created during the frame before the
// end-of-frame tasks. Modules (input, animation, render, audio) plug into
// their phase with AddPhaseHook.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tasks/frame_task.h"

namespace engine {

class Component;
class Object;
class SceneObject;

enum class FramePhase { Input, Animate, Render, Audio };

struct EngineConfig {
  bool headless = true;
  double fixedStep = 1.0 / 60.0;   // headless frame length
  double maxDelta = 1.0 / 3.0;     // longest frame counted in window runs
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static bool Exists();

  const EngineConfig& config() const { return config_; }

  // One frame: headless runs advance by the fixed step; window runs pass the
  // measured time since the last frame.
  void Tick();
  void Tick(double realDelta);

  Connection AddPhaseHook(FramePhase phase, std::function<void()> hook);
  void RemovePhaseHook(FramePhase phase, Connection id);
  // Runs once when the engine is destroyed, after its scenes are gone:
  // modules with per-engine state (the audio mixer) release it here.
  Connection AddShutdownHook(std::function<void()> hook);

  // Called when the app loses or regains the foreground.
  void SetApplicationPaused(bool paused);
  void SetApplicationFocus(bool focused);

  // Ends the run after this frame. A non-zero exit code stays: a later
  // request for 0 does not hide a failure.
  void RequestQuit(int exitCode = 0) {
    quitRequested_ = true;
    if (exitCode != 0) exitCode_ = exitCode;
  }
  bool quitRequested() const { return quitRequested_; }
  // The process exit code the app asked for (0 unless it failed).
  int exitCode() const { return exitCode_; }

  TaskRunner& tasks() { return tasks_; }
  TimeState& timeState() { return time_; }
  // Work queued for the start of the next frame (asset loads, requests).
  void QueueFrameStart(std::function<void()> work);
  // Hooks run by SceneManager::UnloadUnusedAssets.
  Connection AddUnusedAssetFreer(std::function<void()> freer);
  void FreeUnusedAssets();

  // Objects whose destruction was asked for this frame.
  void QueueDestroy(Object* object);
  // Keeps a destroyed object's memory until the frame ends, so that code
  // still running inside it stays safe.
  void Bury(std::shared_ptr<Object> object);

  std::size_t liveComponentCount() const;
  // The active scene, or an unnamed one for objects made before any load.
  Scene* ActiveOrDefaultScene();

 private:
  friend class Component;
  friend class SceneManager;
  friend class Scene;
  friend class SceneObject;

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct SceneOp {
    enum Kind { Load, Unload, FreeAssets } kind;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    Scene* scene = nullptr;
    AsyncOperation op;
  };

  void RunFrame();
  void RunHooks(FramePhase phase);
  void ProcessSceneOps();
  void FlushStarts();
  void RunDestroys();

  // Scene bookkeeping used by SceneManager.
  Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode);
  void UnloadSceneNow(Scene* scene);
  Scene* DontDestroyScene();

  void RegisterLive(Component* c);
  void UnregisterLive(Component* c);
  void QueueStart(Component* c);

  EngineConfig config_;
  TimeState time_;
  TaskRunner tasks_;

  std::vector<Component*> live_;
  bool liveHasHoles_ = false;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Object>> pendingDestroys_;
  std::vector<std::shared_ptr<Object>> graveyard_;

  std::vector<SceneEntry> registry_;
  std::vector<std::shared_ptr<Scene>> scenes_;      // loaded, in load order
  std::vector<std::shared_ptr<Scene>> retired_;     // unloaded, kept for stale handles
  std::shared_ptr<Scene> dontDestroy_;
  Scene* activeScene_ = nullptr;
  std::vector<SceneOp> sceneOps_;
  std::vector<std::function<void()>> frameStartWork_;
  Event<> unusedAssetFreers_;
  Event<> shutdownHooks_;
  Event<Scene*, LoadSceneMode> sceneLoaded_;
  Event<Scene*> sceneUnloaded_;

  struct Hook {
    Connection id;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_[4];
  Connection lastHookId_ = 0;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool tearingDown_ = false;
};

}  // namespace engine
