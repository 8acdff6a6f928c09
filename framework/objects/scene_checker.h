#pragma once
// The checks need the render module; SceneChecker is built with it.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"

namespace Vorlo::Core::DebugUtils {

// A development check of the scene: not too many cameras, and only approved
// shaders. It does nothing until its owner starts CheckSceneCoroutine.
class SceneChecker : public engine::Component {
 public:
  float secondsBetweenRefresh() const { return _secondsBetweenRefresh; }
  void SetSecondsBetweenRefresh(float seconds) { _secondsBetweenRefresh = seconds; }
  void SetApprovedShaderPrefixes(std::vector<std::string> prefixes) { _approvedShaderPrefixes = std::move(prefixes); }
  void SetMaxCameraCount(int count) { _maxCameraCount = count; }

  // Forever: waits the refresh time, then checks cameras and materials. It
  // ends by itself once this component is gone.
  engine::FrameTask CheckSceneCoroutine();
  // With more enabled cameras than allowed, logs so and turns every enabled
  // camera's culling mask to nothing.
  void CheckCameras();
  // Takes every material whose shader is not approved off the renderers
  // that draw with it (the slot then draws nothing), and names each
  // renderer's object in the log.
  void CheckMaterials();

 private:
  bool IsApproved(const std::string& shaderName) const;

  float _secondsBetweenRefresh = 3.0f;
  std::vector<std::string> _approvedShaderPrefixes{"VorloCore", "Unlit", "Mobile", "Hidden/InternalErrorShader"};
  int _maxCameraCount = 3;
};

}  // namespace Vorlo::Core::DebugUtils
