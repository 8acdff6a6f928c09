#pragma once
// The mesh of a drawn character: a flat front face cut to the outline of
// every opaque shape of the drawing and textured with it, and a side wall
// along each outline that gives the figure its depth.
//
// The pipeline: trace the outlines (Outliner) and drop the nested ones;
// triangulate each outline on the thread pool, one after another; extrude
// them all in one thread-pool job; then, on the main thread, make engine
// meshes, recalculate their normals, pull the rims' UVs inward and combine
// everything into one mesh of one sub-mesh.
//
// Geometry: x right, y up, in the sprite's units (100 pixels per unit for a
// drawing, origin at its centre). The front face lies at z = -0.5 and faces
// -z; the walls reach to z = +0.5; there is no back face.
//
// The draw-character screen's controller derives from this class, so these
// operations are also its own (DrawCharacterController::ConvertSpriteToMesh).
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/tasks/frame_task.h"

namespace engine::render {
class Mesh;
class Sprite;
}  // namespace engine::render

namespace platform::triangulation {
class InputGeometry;
class Mesh;
}  // namespace platform::triangulation

namespace Skitmaster {

class DrawnCharacterMesh {
 public:
  // The height of the drawings, in pixels.
  static constexpr int DRAWING_HEIGHT = 2048;
  // Every OUTLINE_RESOLUTION-th boundary pixel is kept.
  static constexpr int OUTLINE_RESOLUTION = 10;
  static constexpr float EXTRUSION_WIDTH = 1.0f;
  static constexpr float FRONT_Z = -0.5f;
  // 5 pixels of the canvas height, toward the inside of the figure.
  static constexpr float UV_CROP_AMOUNT = -5.0f / DRAWING_HEIGHT;
  static constexpr double MIN_ANGLE = 10.0;
  static constexpr double RETRY_MIN_ANGLE = 0.0;

  // Mesh data that can be built off the main thread.
  struct MeshInfo {
    std::vector<engine::Vector3> Vertices;
    std::vector<int> Triangles;  // three vertex indices per triangle
    std::vector<engine::Vector2> Uvs;
    std::vector<engine::Vector3> Normals;
  };
  // One traced outline (sprite units, in walk order) with its flat mesh.
  struct OutlineMesh {
    std::vector<engine::Vector2> Outline;
    MeshInfo Mesh;
  };

  using MeshCallback = std::function<void(std::shared_ptr<engine::render::Mesh>)>;
  using OutlineMeshesCallback = std::function<void(std::vector<OutlineMesh>)>;
  using MeshInfoCallback = std::function<void(std::shared_ptr<MeshInfo>)>;

  // The whole pipeline, as a frame task on the main thread (start it on a
  // component, or await it). The sprite's texture must hold its pixels on
  // the CPU. `callback` runs once, on the main thread, inside the task: with
  // the combined mesh, or with null when no mesh could be built (nothing
  // opaque enough to outline, or every outline failed). A task stopped before
  // its end (its component destroyed) does not call back.
  static engine::FrameTask ConvertSpriteToMesh(std::shared_ptr<engine::render::Sprite> sprite, MeshCallback callback);

  // The outlines and their flat meshes at `zPos`, triangulated one at a
  // time on the thread pool. An outline that could not be triangulated, even
  // without an angle bound, is logged and left out.
  static engine::FrameTask MakeOutlineMesh(std::shared_ptr<engine::render::Sprite> sprite, float zPos,
                                           OutlineMeshesCallback callback);

  // The outlines whose first point lies inside no other outline of the list
  // (those of holes, and of shapes in holes, are dropped), in order.
  static std::vector<std::vector<engine::Vector2>> DropNestedOutlines(std::vector<std::vector<engine::Vector2>> outlines);

  // One flat mesh, triangulated on the thread pool; null when that failed.
  static engine::FrameTask CreateSubdividedMesh(std::vector<engine::Vector2> outline,
                                                std::shared_ptr<engine::render::Sprite> sprite, float zPos,
                                                MeshInfoCallback callback);
  // The same, synchronous and free of engine objects: `bound` is the
  // sprite's bounds size, `spriteRect` its rectangle within its texture.
  // Throws platform::triangulation::TriangulationException when the outline
  // cannot be triangulated even without an angle bound.
  static MeshInfo CreateSubdividedMesh(const std::vector<engine::Vector2>& outline, int textureWidth,
                                       int textureHeight, engine::Vector2 bound, engine::Rect spriteRect, float zPos);

  // The steps of the triangulation: the closed polygon of the outline's
  // points; its triangulation at MIN_ANGLE, retried at RETRY_MIN_ANGLE; the
  // triangles turned to face -z.
  static platform::triangulation::InputGeometry GenerateInputGeometry(const std::vector<engine::Vector2>& outline);
  static platform::triangulation::Mesh GenerateMesh(const platform::triangulation::InputGeometry& geometry);
  static std::vector<int> ConvertTriangles(const platform::triangulation::Mesh& triangulation);

  // Adds the side walls: two rings copying the first L vertices (the outline
  // points), the second moved by `width` along +z, joined by two triangles
  // per outline edge, the last joining point L - 1 to point 0.
  static MeshInfo Extrude(const MeshInfo& mesh, const std::vector<engine::Vector2>& outline, float width);

  // Moves the UVs of the rim (the first L vertices and both rings) by
  // `amount` along the rim's normals, in place.
  static void CropUVEdges(engine::render::Mesh& mesh, int outlineLength, int flatVertexCount, float amount);

  // Runs `action` on the thread pool and ends once it has finished (a throw
  // is logged). The frame task checks a done flag, set with release ordering
  // after the action's writes, once per frame from the next frame on.
  static engine::FrameTask PerformOnBackgroundThread(std::function<void()> action);

  // The engine mesh of one MeshInfo (normals as given).
  static std::shared_ptr<engine::render::Mesh> ToMesh(const MeshInfo& info);

  // For development: shows the outlines as closed lines in the debug lines
  // overlay, on the object "DebugOutline" (made when missing), whose outline
  // drawer each call replaces by a new one.
  static void DebugOutline(const std::vector<OutlineMesh>& outlineMeshes);
};

}  // namespace Skitmaster
