/*
 * Builds a figure from a sprite: outlines are traced and scaled, those that start inside another
 * are dropped, each one left is triangulated into a flat face and given walls, and the parts are
 * merged into one mesh. Tracing and mesh creation run in the frame tasks, triangulation and
 * extrusion on the shared thread pool. A job and its task share a heap block, whose results the
 * task reads only after the job's flag is seen set. Vertex order ties the steps together: the flat
 * mesh must begin with the outline's points in outline order, because Extrude and CropUVEdges
 * address them by index.
 */
#include "drawing/mesh/drawn_character_mesh.h"

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "drawing/mesh/outliner.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tasks/thread_pool.h"
#include "framework/devtools/debug_draw.h"
#include "framework/math/math_utils.h"
#include "platform/triangulation/triangulation.h"

namespace Skitmaster {

namespace tri = platform::triangulation;
using engine::Vector2;
using engine::Vector3;

// Reports through the callback at most once: the combined mesh on success, null when there is no
// outline or a step fails.
engine::FrameTask DrawnCharacterMesh::ConvertSpriteToMesh(std::shared_ptr<engine::render::Sprite> sprite,
                                                          MeshCallback callback) {
  bool calledBack = false;
  // The flag is set before the call, so a callback that throws is not called a second time by the
  // catch block below.
  auto callBack = [&](std::shared_ptr<engine::render::Mesh> mesh) {
    if (calledBack) return;
    calledBack = true;
    if (callback) callback(std::move(mesh));
  };
  // The work starts in the next frame, so that the callback never runs
  // inside the call that starts the task.
  co_await engine::NextFrame();
  try {
    // Tested inside the try, so a missing sprite also reaches the callback as null before the
    // exception goes on.
    if (!sprite || !sprite->texture()) throw engine::ArgumentException("ConvertSpriteToMesh: no sprite to convert");
    std::vector<OutlineMesh> outlineMeshes;
    // The lambda writes to a local of this coroutine by reference; that local stays alive while
    // the coroutine is suspended on the outline task.
    auto outline = MakeOutlineMesh(sprite, FRONT_Z, [&outlineMeshes](std::vector<OutlineMesh> list) {
      outlineMeshes = std::move(list);
    });
    co_await std::move(outline);
    if (outlineMeshes.empty()) {
      engine::Log::Warning("ConvertSpriteToMesh: the drawing has no outline to build a figure from");
      callBack(nullptr);
      co_return;
    }

    // Everything the job needs is its own; its results are read once its
    // flag is seen set.
    struct Extrusion {
      std::vector<OutlineMesh> input;
      std::vector<MeshInfo> output;
    };
    // Owned jointly with the job, so the block outlives this task if the task is destroyed while
    // the worker still runs.
    auto extrusion = std::make_shared<Extrusion>();
    extrusion->input = std::move(outlineMeshes);
    auto extrude = PerformOnBackgroundThread([extrusion] {
      for (const auto& o : extrusion->input) extrusion->output.push_back(Extrude(o.Mesh, o.Outline, EXTRUSION_WIDTH));
    });
    co_await std::move(extrude);
    // A job that throws is only logged and its task still completes, so a short output is the sign
    // of failure. If the second of three extrusions throws, the output holds one entry.
    if (extrusion->output.size() != extrusion->input.size()) {
      engine::Log::Error("ConvertSpriteToMesh: the walls could not be built");
      callBack(nullptr);
      co_return;
    }

    std::vector<std::shared_ptr<engine::render::Mesh>> parts;
    // Plain pointers: parts must keep the meshes alive until CombineMeshes has returned.
    std::vector<const engine::render::Mesh*> toCombine;
    for (std::size_t i = 0; i < extrusion->output.size(); ++i) {
      auto part = ToMesh(extrusion->output[i]);
      // Must come before the crop, which shifts UVs along the rim normals; until here those are
      // Extrude's placeholders.
      part->RecalculateNormals();
      CropUVEdges(*part, static_cast<int>(extrusion->input[i].Outline.size()),
                  static_cast<int>(extrusion->input[i].Mesh.Vertices.size()), UV_CROP_AMOUNT);
      toCombine.push_back(part.get());
      parts.push_back(std::move(part));
    }
    auto combined = engine::render::Mesh::Create("drawn character");
    combined->CombineMeshes(toCombine);
    callBack(std::move(combined));
  } catch (...) {
    // The receiver of the callback hears of the failure first, then the exception goes on to
    // whoever awaits the task.
    callBack(nullptr);
    throw;
  }
}

// Converts the outlines one at a time, each awaited before the next starts, so the list keeps
// their order. The sprite and its texture are used unchecked; ConvertSpriteToMesh has tested both.
engine::FrameTask DrawnCharacterMesh::MakeOutlineMesh(std::shared_ptr<engine::render::Sprite> sprite, float zPos,
                                                      OutlineMeshesCallback callback) {
  std::vector<std::vector<Vector2>> outlines;
  for (const auto& pixels : Outliner::CalcOutlines(sprite->texture(), OUTLINE_RESOLUTION)) {
    outlines.push_back(Outliner::ScaleToSprite(pixels, *sprite));
  }
  const auto outer = DropNestedOutlines(std::move(outlines));

  std::vector<OutlineMesh> list;
  for (const auto& outline : outer) {
    std::shared_ptr<MeshInfo> flat;
    try {
      auto subdivide = CreateSubdividedMesh(outline, sprite, zPos, [&flat](std::shared_ptr<MeshInfo> mesh) {
        flat = std::move(mesh);
      });
      co_await std::move(subdivide);
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
    // One that failed was logged by its work item and is left out.
    if (flat) list.push_back({outline, std::move(*flat)});
  }
  // Also called with an empty list, which ConvertSpriteToMesh takes to mean that there is no
  // figure to build.
  if (callback) callback(std::move(list));
}

// Tests only the first point of each outline, which decides the matter as long as outlines do not
// cross. If A surrounds B and B surrounds C, both B and C are dropped and A stays.
std::vector<std::vector<Vector2>> DrawnCharacterMesh::DropNestedOutlines(std::vector<std::vector<Vector2>> outlines) {
  // Each is compared with every other traced outline, also with ones that
  // are dropped themselves.
  std::vector<bool> nested(outlines.size(), false);
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    // Stopping at the first hit is more than a saving: the body assigns nested[i] anew each time,
    // so a later miss would erase the hit.
    for (std::size_t j = 0; j < outlines.size() && !nested[i]; ++j) {
      nested[i] = j != i && !outlines[i].empty() &&
                  Vorlo::Core::MathUtils::MathUtils::PolygonContainsPoint(outlines[j], outlines[i].front());
    }
  }
  std::vector<std::vector<Vector2>> outer;
  // A separate pass, because an outline moved out during the comparisons would be an empty polygon
  // to those tested after it.
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    if (!nested[i]) outer.push_back(std::move(outlines[i]));
  }
  return outer;
}

engine::FrameTask DrawnCharacterMesh::CreateSubdividedMesh(std::vector<Vector2> outline,
                                                           std::shared_ptr<engine::render::Sprite> sprite, float zPos,
                                                           MeshInfoCallback callback) {
  struct Work {
    std::vector<Vector2> outline;
    int width = 0, height = 0;
    Vector2 bound;
    engine::Rect rect;
    float zPos = 0;
    std::shared_ptr<MeshInfo> result;
  };
  // Everything the job needs is copied out of the sprite here, so the worker never touches the
  // sprite or its texture.
  auto work = std::make_shared<Work>();
  work->outline = std::move(outline);
  work->width = sprite->texture()->width();
  work->height = sprite->texture()->height();
  const Vector3 size = sprite->bounds().size();
  work->bound = {size.x, size.y};
  work->rect = sprite->rect();
  work->zPos = zPos;
  auto subdivide = PerformOnBackgroundThread([work] {
    work->result = std::make_shared<MeshInfo>(
        CreateSubdividedMesh(work->outline, work->width, work->height, work->bound, work->rect, work->zPos));
  });
  co_await std::move(subdivide);
  // The result is still null if the job threw, and MakeOutlineMesh then leaves this outline out.
  if (callback) callback(std::move(work->result));
}

// Runs on the worker with plain values only. Vertices keep the triangulation's order, and there
// may be more of them than outline points, so the sizes come from the triangulation.
DrawnCharacterMesh::MeshInfo DrawnCharacterMesh::CreateSubdividedMesh(const std::vector<Vector2>& outline,
                                                                      int textureWidth, int textureHeight,
                                                                      Vector2 bound, engine::Rect spriteRect,
                                                                      float zPos) {
  const tri::Mesh triangulation = GenerateMesh(GenerateInputGeometry(outline));
  MeshInfo info;
  const auto& vertices = triangulation.vertices();
  info.Vertices.reserve(vertices.size());
  info.Uvs.reserve(vertices.size());
  const float w = static_cast<float>(textureWidth);
  const float h = static_cast<float>(textureHeight);
  for (const auto& v : vertices) {
    const float x = static_cast<float>(v.x);
    const float y = static_cast<float>(v.y);
    info.Vertices.emplace_back(x, y, zPos);
    // Positions are relative to the sprite's centre: dividing by the bound and adding a half gives
    // 0 to 1 across the sprite, which is then placed within its rectangle of the texture. With
    // bound.x 2, a rectangle at 64 of width 128 and a texture 256 wide, x = 0.5 gives 0.75 * 0.5 +
    // 0.25 = 0.625.
    info.Uvs.emplace_back((x / bound.x + 0.5f) * spriteRect.width / w + spriteRect.x / w,
                          (y / bound.y + 0.5f) * spriteRect.height / h + spriteRect.y / h);
  }
  info.Normals.assign(vertices.size(), Vector3(0, 0, -1));
  info.Triangles = ConvertTriangles(triangulation);
  return info;
}

// Points go in by outline order and the segments close the ring: four points give 0-1, 1-2, 2-3
// and 3-0. An empty outline gives an empty geometry.
tri::InputGeometry DrawnCharacterMesh::GenerateInputGeometry(const std::vector<Vector2>& outline) {
  tri::InputGeometry geometry;
  const int n = static_cast<int>(outline.size());
  for (const auto& p : outline) geometry.AddPoint(p.x, p.y, 0);
  for (int i = 0; i + 1 < n; ++i) geometry.AddSegment(i, i + 1, 0);
  if (n > 0) geometry.AddSegment(n - 1, 0, 0);
  return geometry;
}

tri::Mesh DrawnCharacterMesh::GenerateMesh(const tri::InputGeometry& geometry) {
  try {
    return tri::Triangulate(geometry, {.minimumAngle = MIN_ANGLE});
  } catch (const tri::TriangulationException& e) {
    engine::Log::Error(std::string("outline triangulation at ") + std::to_string(static_cast<int>(MIN_ANGLE)) +
                       " degrees failed, retrying without an angle bound: " + e.what());
  }
  // A failure of this second attempt is not caught here; in a background job it is logged and the
  // job leaves no result.
  return tri::Triangulate(geometry, {.minimumAngle = RETRY_MIN_ANGLE});
}

std::vector<int> DrawnCharacterMesh::ConvertTriangles(const tri::Mesh& triangulation) {
  std::vector<int> triangles;
  triangles.reserve(3 * triangulation.triangles().size());
  // Second, first, third: the library's counter-clockwise corners turned to
  // face -z.
  for (const auto& t : triangulation.triangles()) {
    // Corners 4, 7, 9 become 7, 4, 9; swapping two corners reverses the winding.
    triangles.push_back(t.p1);
    triangles.push_back(t.p0);
    triangles.push_back(t.p2);
  }
  return triangles;
}

// With v flat vertices and l outline points, the result holds the face at 0 to v - 1, a front rim
// at v to v + l - 1 in the same place as the outline, and a back rim from v + l on, shifted by
// width along z. The rims are copies so that wall and face can have different normals at the same
// point. No triangles are added to close the back.
DrawnCharacterMesh::MeshInfo DrawnCharacterMesh::Extrude(const MeshInfo& mesh, const std::vector<Vector2>& outline,
                                                         float width) {
  const int v = static_cast<int>(mesh.Vertices.size());
  const int l = static_cast<int>(outline.size());
  // This catches a mesh with too few vertices, but not one whose first l vertices are other points
  // than the outline's; the caller must keep that order.
  if (l > v || mesh.Uvs.size() != mesh.Vertices.size() || mesh.Normals.size() != mesh.Vertices.size()) {
    throw engine::ArgumentException("Extrude: a flat mesh of " + std::to_string(v) + " vertices for an outline of " +
                                    std::to_string(l) + " points");
  }
  MeshInfo out;
  out.Vertices = mesh.Vertices;
  out.Uvs = mesh.Uvs;
  out.Normals = mesh.Normals;
  out.Vertices.reserve(static_cast<std::size_t>(v + 2 * l));
  out.Uvs.reserve(static_cast<std::size_t>(v + 2 * l));
  out.Normals.reserve(static_cast<std::size_t>(v + 2 * l));
  for (int ring = 0; ring < 2; ++ring) {
    const Vector3 shift(0, 0, ring ? width : 0.0f);
    for (int i = 0; i < l; ++i) {
      out.Vertices.push_back(mesh.Vertices[i] + shift);
      out.Uvs.push_back(mesh.Uvs[i]);
      out.Normals.emplace_back(0, 1, 0);  // replaced when the normals are recalculated
    }
  }
  out.Triangles = mesh.Triangles;
  out.Triangles.reserve(mesh.Triangles.size() + 6 * static_cast<std::size_t>(l));
  for (int g = 0; g < l; ++g) {
    // Wraps round, so the last outline point is joined to the first.
    const int f = (g + 1) % l;
    // Two triangles for each wall quad. With v = 10, l = 4 and g = 3, f is 0 and the triangles are
    // 13, 14, 17 and 13, 10, 14.
    for (int index : {v + g, v + l + f, v + l + g, v + g, v + f, v + l + f}) out.Triangles.push_back(index);
  }
  return out;
}

// Moves each outline point's UV by the x and y of its front rim normal times the amount. The face
// and both rims get the same value, so the texture does not change across the depth of the wall
// and meets the face without a jump.
void DrawnCharacterMesh::CropUVEdges(engine::render::Mesh& mesh, int outlineLength, int flatVertexCount,
                                     float amount) {
  const int l = outlineLength, v = flatVertexCount;
  // The face and two rims need v + 2l entries in each array, since the loop below indexes without
  // checks. Because v is at least l, the rims cannot overlap the outline's own points and no UV is
  // shifted twice.
  if (l < 0 || v < l || mesh.vertexCount() < v + 2 * l || static_cast<int>(mesh.normals().size()) < v + 2 * l ||
      static_cast<int>(mesh.uv().size()) < v + 2 * l) {
    throw engine::ArgumentException("CropUVEdges: the mesh has no rims of " + std::to_string(l) + " points after " +
                                    std::to_string(v) + " vertices");
  }
  std::vector<Vector2> uvs = mesh.uv();
  const auto& normals = mesh.normals();
  for (int i = 0; i < l; ++i) {
    const Vector3& n = normals[static_cast<std::size_t>(v + i)];
    const Vector2 uv = uvs[static_cast<std::size_t>(i)] + Vector2(n.x * amount, n.y * amount);
    uvs[static_cast<std::size_t>(i)] = uv;
    uvs[static_cast<std::size_t>(v + i)] = uv;
    uvs[static_cast<std::size_t>(v + l + i)] = uv;
  }
  mesh.SetUVs(std::move(uvs));
}

// Queues the action on the shared pool and looks at its flag once a frame. Exceptions are logged
// and not passed on, so the caller must judge from the results whether the action succeeded.
engine::FrameTask DrawnCharacterMesh::PerformOnBackgroundThread(std::function<void()> action) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  engine::ThreadPool::Shared().Enqueue([done, action = std::move(action)] {
    try {
      action();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("background work failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("background work failed");
    }
    // Release here pairs with acquire in the loop: whoever sees the flag set also sees what the
    // action wrote. It is set after the handlers, as a throwing action would otherwise leave the
    // task waiting for ever.
    done->store(true, std::memory_order_release);
  });
  // The first look is in the next frame, however quick the worker: a
  // headless run (whose frames wait for the pool) then sees the result in
  // the same frame every time.
  do {
    co_await engine::NextFrame();
  } while (!done->load(std::memory_order_acquire));
}

std::shared_ptr<engine::render::Mesh> DrawnCharacterMesh::ToMesh(const MeshInfo& info) {
  auto mesh = engine::render::Mesh::Create("drawn character part");
  mesh->SetVertices(info.Vertices);
  mesh->SetNormals(info.Normals);
  mesh->SetUVs(info.Uvs);
  std::vector<std::uint32_t> indices;
  indices.reserve(info.Triangles.size());
  for (int i : info.Triangles) {
    // The cast would turn -1 into 4294967295 and hide the mistake.
    if (i < 0) throw engine::ArgumentException("a mesh index cannot be negative");
    indices.push_back(static_cast<std::uint32_t>(i));
  }
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

// Reuses one holder, found by its name, and replaces its component, so repeated calls show only
// the latest outlines.
void DrawnCharacterMesh::DebugOutline(const std::vector<OutlineMesh>& outlineMeshes) {
  engine::SceneObject* holder = engine::SceneObject::Find("DebugOutline");
  if (!holder) holder = engine::SceneObject::Create("DebugOutline");
  // The namespace is needed: inside this function, DebugOutline alone names the function and not
  // the component type.
  if (auto* old = holder->GetComponent<Skitmaster::DebugOutline>()) engine::Object::DestroyImmediate(old);
  std::vector<std::vector<engine::Vector2>> outlines;
  outlines.reserve(outlineMeshes.size());
  for (const OutlineMesh& outline : outlineMeshes) outlines.push_back(outline.Outline);
  holder->AddComponent<Skitmaster::DebugOutline>()->SetOutlineMeshes(std::move(outlines));
}

}  // namespace Skitmaster
