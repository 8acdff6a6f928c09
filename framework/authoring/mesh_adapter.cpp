/*
 * Gives one interface to the mesh and materials of a scene object, whether it is rendered, has a
 * mesh collider or both. MeshAdapter picks the adapters; a collider adapter owns the renderer
 * adapter of its object and passes calls on to it. The renderer adapter replaces its components
 * when the mesh is set, so raw pointers to them that callers kept from before no longer hold.
 */
#include "framework/authoring/mesh_adapter.h"

#include "engine/core/scene_object.h"
#include "framework/objects/destroy_safe.h"

namespace Vorlo::QuibFBXImportTool {

using Vorlo::Core::SceneObjectUtils::DestroySafe;
using MaterialList = std::vector<std::shared_ptr<engine::render::Material>>;

MeshRendererAdapter::MeshRendererAdapter(engine::SceneObject* object, engine::render::MeshFilter* filter,
                                         engine::render::MeshRenderer* renderer)
    : _object(object), _filter(filter), _renderer(renderer) {}

std::shared_ptr<engine::render::Mesh> MeshRendererAdapter::Mesh() const {
  return _filter ? _filter->sharedMesh() : nullptr;
}

void MeshRendererAdapter::SetMesh(std::shared_ptr<engine::render::Mesh> mesh) {
  // Must be read before the renderer is destroyed, as the list is held by the renderer and would
  // be lost with it.
  const MaterialList materials = SharedMaterials();
  // A component that is already gone fails here, with DestroySafe's message.
  DestroySafe::DestroyImmediate(_filter.Get());
  DestroySafe::DestroyImmediate(_renderer.Get());
  engine::SceneObject* object = _object.Get();
  auto* filter = object->AddComponent<engine::render::MeshFilter>();
  filter->SetSharedMesh(std::move(mesh));
  auto* renderer = object->AddComponent<engine::render::MeshRenderer>();
  renderer->SetSharedMaterials(materials);
  // The adapter goes on with the new components.
  _filter = filter;
  _renderer = renderer;
}

MaterialList MeshRendererAdapter::SharedMaterials() const { return _renderer ? _renderer->sharedMaterials() : MaterialList{}; }
// Without a renderer the call has no effect, and the getter above returns an empty list.
void MeshRendererAdapter::SetSharedMaterials(MaterialList materials) {
  if (_renderer) _renderer->SetSharedMaterials(std::move(materials));
}
void MeshRendererAdapter::SetSharedMaterial(std::shared_ptr<engine::render::Material> material) {
  if (_renderer) _renderer->SetSharedMaterial(std::move(material));
}

MeshColliderAdapter::MeshColliderAdapter(engine::SceneObject* object, engine::MeshCollider* collider,
                                         std::unique_ptr<IMeshAdapter> rendererAdapter)
    : _object(object), _collider(collider), _rendererAdapter(std::move(rendererAdapter)) {}

// Answers with the collider's mesh, which may differ from the rendered one until SetMesh gives
// both the same.
std::shared_ptr<engine::render::Mesh> MeshColliderAdapter::Mesh() const {
  return _collider ? _collider->sharedMesh() : nullptr;
}

void MeshColliderAdapter::SetMesh(std::shared_ptr<engine::render::Mesh> mesh) {
  // Copies the pointer here and moves it only in the last use below; both components then share
  // one mesh. Either part may be absent.
  if (_collider) _collider->SetSharedMesh(mesh);
  if (_rendererAdapter) _rendererAdapter->SetMesh(std::move(mesh));
}

MaterialList MeshColliderAdapter::SharedMaterials() const {
  return _rendererAdapter ? _rendererAdapter->SharedMaterials() : MaterialList{};
}
void MeshColliderAdapter::SetSharedMaterials(MaterialList materials) {
  if (_rendererAdapter) _rendererAdapter->SetSharedMaterials(std::move(materials));
}
void MeshColliderAdapter::SetSharedMaterial(std::shared_ptr<engine::render::Material> material) {
  if (_rendererAdapter) _rendererAdapter->SetSharedMaterial(std::move(material));
}

std::unique_ptr<IMeshAdapter> MeshAdapter::CreateMeshRendererAdapter(engine::SceneObject* object) {
  if (!object) return nullptr;
  std::unique_ptr<IMeshAdapter> adapter;
  // Built first because a collider adapter takes ownership of it. With a collider alone it is
  // passed on as null, and with neither component that null is the result.
  if (auto* renderer = object->GetComponent<engine::render::MeshRenderer>()) {
    adapter = std::make_unique<MeshRendererAdapter>(object, object->GetComponent<engine::render::MeshFilter>(), renderer);
  }
  if (auto* collider = object->GetComponent<engine::MeshCollider>()) {
    return std::make_unique<MeshColliderAdapter>(object, collider, std::move(adapter));
  }
  return adapter;
}

// Appends to `list` without clearing it, so results of several roots can be gathered. An object
// without an adapter adds no entry, but its children are still visited.
void MeshAdapter::CreateChildMeshRendererAdapters(engine::SceneObject* root,
                                                  std::vector<std::unique_ptr<IMeshAdapter>>& list) {
  if (!root) return;
  if (auto adapter = CreateMeshRendererAdapter(root)) list.push_back(std::move(adapter));
  for (const auto& child : root->children()) CreateChildMeshRendererAdapters(child.get(), list);
}

}  // namespace Vorlo::QuibFBXImportTool
