#pragma once
// What settings on the stage are made of: the stage's component types for
// the prefab loader, the animation-event relays, and the shaders of
// settings, registered by name:
//   "Skitmaster/Environment"            opaque painted cards (backdrop, ground)
//   "Skitmaster/EnvironmentTransparent" painted props with soft edges,
//                                        drawn back to front after characters
//   "Skitmaster/EnvironmentForeground"  the layer characters pass behind: drawn
//                                        before them, writing its stencil value
//   "Skitmaster/TemplateBackdrop"       the picture of a drawn setting
// Each environment shader shows its "_OTex" texture times "_Color", tinted by
// the ambient light's equator colour, and writes "_StencilRefForStacking"
// into the stencil buffer.
namespace Skitmaster {

namespace StageShaders {
inline constexpr const char* kEnvironment = "Skitmaster/Environment";
inline constexpr const char* kEnvironmentTransparent = "Skitmaster/EnvironmentTransparent";
inline constexpr const char* kEnvironmentForeground = "Skitmaster/EnvironmentForeground";
inline constexpr const char* kTemplateBackdrop = "Skitmaster/TemplateBackdrop";
// Before the characters' opaque queue, so that their stencil test sees it.
inline constexpr int kForegroundQueue = 1990;
}  // namespace StageShaders

// Registers every stage component type (the characters' too), the relays'
// event methods and the setting shaders (once; later calls do nothing).
void RegisterStageComponents();

}  // namespace Skitmaster
