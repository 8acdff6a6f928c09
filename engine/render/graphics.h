#pragma once
// The render system: the registered cameras, renderers and lights, the frame's
// render phase (cameras draw; with no camera on the screen it shows a friendly
// sky blue), and immediate drawing for code outside cameras (the UI overlay,
// blits, clears, read-back of the screen).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"

namespace engine {
class Engine;
}

namespace engine::render {

class Camera;
class Light;
class Renderer;

// What drawing asked of the driver.
struct RenderStats {
  int visibleRenderers = 0;
  int culledRenderers = 0;
  int drawCalls = 0;
  int programChanges = 0;
  int materialChanges = 0;
  // Draws that changed any fixed-function state (blend, depth, cull, stencil).
  int stateChanges = 0;
  // Uniform values sent (one per glUniform call).
  int uniformUploads = 0;
  // Textures bound to units for a draw.
  int textureBinds = 0;
  // Meshes whose vertices and indices were sent to the GPU for a draw.
  int meshUploads = 0;
  // Pixels of their targets that the cameras cleared and drew over.
  long long pixelsCovered = 0;

  RenderStats& operator+=(const RenderStats& o);
};

class RenderSystem {
 public:
  // The colour of a screen that no camera draws.
  static constexpr Color kSkyBlue{0.45f, 0.78f, 0.98f, 1.0f};

  // Hooks the render phase of `engine` (the connection is dropped with the
  // engine), and lets animators drive renderers' material properties.
  static void Install(Engine& engine);
  // One frame of rendering: the cameras that draw into textures render,
  // then the screen is cleared to sky blue (unless the first camera on the
  // screen clears all of it anyway), every enabled camera on the screen
  // renders in order, and afterCameras runs. Only what would change is
  // drawn: a texture's cameras draw again when what any of them sees
  // changed (its renderers, their meshes, materials, values and places, the
  // camera and the light) or something else drew into the texture; the
  // screen when one of its cameras sees a change, a texture changed, or
  // something asked for a redraw. A camera whose every picture code reads
  // (onPostRender listeners) draws every frame.
  static void RenderFrame();
  // The pace of moves while the app rests (no finger at work): a camera
  // whose renderers only moved since its last drawing draws again once a
  // corner of one has moved `slowMotionPixels` of its target and at least
  // `framesPerMove` frames have passed, so that a slow drift draws at the
  // rate its speed needs and a steady motion at most every framesPerMove
  // frames. Any other change draws at once. (0, 1), as at the start, draws
  // every move at once. A read of the screen always shows the current
  // picture. At a resting pace, a texture whose pictures changed only by
  // moves draws again only round the renderers that came to their pace (where
  // they stood and where they stand), keeping the rest of its last drawing;
  // a renderer that moved less waits for its own pace.
  static void SetRestingPace(float slowMotionPixels, int framesPerMove);
  // How many camera pictures the frames drawn so far rendered (for tests
  // and measurements).
  static int picturesDrawn();
  // Raised at the start of each frame's rendering, before it is decided
  // whether the frame is drawn: overlays bring their drawing up to date and
  // call RequestRedraw when it changed.
  static Event<>& beforeFrame();
  // Raised after the cameras of a frame, with the screen bound (UI overlays).
  static Event<>& afterCameras();
  // The next frame is drawn even if nothing it knows of changed.
  static void RequestRedraw();
  // Whether the last frame was drawn (when not, the screen still shows the
  // frame before, and a window's buffers must not be swapped).
  static bool frameDrawn();

  // Enabled cameras in rendering order: those with a target texture first,
  // then by depth; ties keep the order in which they were enabled.
  static std::vector<Camera*> cameras();
  static const std::vector<Renderer*>& renderers();
  static const std::vector<Light*>& lights();

  // One draw of a sequence drawn now (DrawMeshesNow).
  struct ImmediateDraw {
    Mesh* mesh = nullptr;
    int subMesh = 0;
    Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;
    Matrix4x4 model{1.0f};
    // In pixels of the bound target: the draw leaves every pixel outside
    // alone. None: the whole target.
    std::optional<Rect> scissor;
  };
  // Draws one sub-mesh now into the bound target with explicit matrices.
  static void DrawMeshNow(Mesh& mesh, const Matrix4x4& model, Material& material, int subMesh,
                          const Matrix4x4& view, const Matrix4x4& projection,
                          const MaterialPropertyBlock* block = nullptr);
  // Draws the sequence now, in order, into the bound target with one view
  // and projection. What one draw sets up and the next needs as well (the
  // program, blending, depth, culling and stencil, the camera's and the
  // material's values) is sent once; only what differs is sent again.
  static void DrawMeshesNow(const std::vector<ImmediateDraw>& draws, const Matrix4x4& view,
                            const Matrix4x4& projection);
  // The same into the whole of `target` (the screen when null): binds it and
  // sets the viewport to all of it first.
  static void DrawMeshInto(RenderTexture* target, Mesh& mesh, const Matrix4x4& model, Material& material,
                           const Matrix4x4& view, const Matrix4x4& projection,
                           const MaterialPropertyBlock* block = nullptr);
  // Copies `source` over the whole of `target` (the screen when null) through
  // `material` (a plain copy when null; its "_MainTex" is the source).
  static void Blit(Texture& source, RenderTexture* target, Material* material = nullptr);
  // While the frame draws over its cameras' picture: whether the screen
  // holds only the frame's clear to kSkyBlue, with no camera's drawing and
  // nothing drawn into it since.
  static bool screenIsPlainClear();
  // Clears RenderTexture::active (the screen when none).
  static void ClearActive(bool clearDepth, bool clearColor, const Color& color);
  // The screen as it stands, as RGB rows bottom first (a window's last
  // frame is drawn again first when it was not drawn into its back buffer).
  static Image ReadScreen();

  static const RenderStats& lastCameraStats();
  // Everything drawn during the last frame's render phase: its cameras, the
  // UI overlays and any immediate drawing.
  static const RenderStats& lastFrameStats();

  // Registration (renderers, cameras and lights do this themselves).
  static void Register(Renderer* r);
  static void Unregister(Renderer* r);
  static void Register(Camera* c);
  static void Unregister(Camera* c);
  static void Register(Light* l);
  static void Unregister(Light* l);

  // Used by Camera::Render.
  static void RenderCamera(Camera& camera);
};

}  // namespace engine::render
