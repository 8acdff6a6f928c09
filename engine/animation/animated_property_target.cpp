/*
 * Takes the material target from the installed resolver, or from the component search without one.
 */
#include "engine/animation/animated_property_target.h"

#include "engine/core/scene_object.h"

namespace engine {

std::shared_ptr<AnimatedPropertyTarget> AnimationBindings::ResolveMaterial(SceneObject& object) {
  return Resolver() ? Resolver()(object) : FindComponentTarget(object);
}

}  // namespace engine
