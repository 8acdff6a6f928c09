#pragma once
// Authoring support for models brought into the asset templates: the
// settings of one import and the overrides placed on a template's objects,
// the prefix of generated assets, and the mesh adapters, which swap the mesh
// of a scene object whatever component renders it. The import itself (an
// editor step over FBX files) has no counterpart here: content is made from
// recipes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace Vorlo::QuibFBXImportTool {

class AutoGenSettings {
 public:
  static constexpr const char* AUTOGEN_PREFIX = "AutoGen-";
};

enum class ETransformProcessAction { KeepHierarchy = 0, CopyLocalFromFBX = 1, CopyWorldFromFBX = 2 };

// The settings of one import.
class QuibFBXImportTool : public engine::Component {
 public:
  const std::string& DroppedFBX() const { return _dropFBXHere; }
  void SetDroppedFBX(std::string fbx) { _dropFBXHere = std::move(fbx); }
  const std::string& FBXSearchDirectoryFromTemplate() const { return _fbxSearchDirectoryFromTemplate; }
  void SetFBXSearchDirectoryFromTemplate(std::string dir) { _fbxSearchDirectoryFromTemplate = std::move(dir); }
  const std::string& FBXFileName() const { return _fbxFileName; }
  void SetFBXFileName(std::string name) { _fbxFileName = std::move(name); }
  bool IsCharacterImport() const { return _isCharacterImport; }

 private:
  std::string _dropFBXHere;
  std::string _fbxSearchDirectoryFromTemplate = "Art/FBX/";
  std::string _fbxFileName;
  bool _isCharacterImport = false;
};

// Steers the import of the object it is placed on.
class QuibFBXImportToolOverrides : public engine::Component {
 public:
  ETransformProcessAction TransformProcessAction = ETransformProcessAction::CopyLocalFromFBX;
  std::string OverrideHierarchyNameForFBXMeshMatching;
};

class IMeshAdapter {
 public:
  virtual ~IMeshAdapter() = default;
  virtual engine::SceneObject* SceneObject() const = 0;
  virtual std::shared_ptr<engine::render::Mesh> Mesh() const = 0;
  virtual void SetMesh(std::shared_ptr<engine::render::Mesh> mesh) = 0;
  virtual std::vector<std::shared_ptr<engine::render::Material>> SharedMaterials() const = 0;
  virtual void SetSharedMaterials(std::vector<std::shared_ptr<engine::render::Material>> materials) = 0;
  virtual void SetSharedMaterial(std::shared_ptr<engine::render::Material> material) = 0;
};

// A mesh filter with its mesh renderer. Setting the mesh rebuilds both; the
// adapter then holds the new ones.
class MeshRendererAdapter : public IMeshAdapter {
 public:
  MeshRendererAdapter(engine::SceneObject* object, engine::render::MeshFilter* filter,
                      engine::render::MeshRenderer* renderer);
  engine::SceneObject* SceneObject() const override { return _object.Get(); }
  std::shared_ptr<engine::render::Mesh> Mesh() const override;
  void SetMesh(std::shared_ptr<engine::render::Mesh> mesh) override;
  std::vector<std::shared_ptr<engine::render::Material>> SharedMaterials() const override;
  void SetSharedMaterials(std::vector<std::shared_ptr<engine::render::Material>> materials) override;
  void SetSharedMaterial(std::shared_ptr<engine::render::Material> material) override;

 private:
  engine::Ref<engine::SceneObject> _object;
  engine::Ref<engine::render::MeshFilter> _filter;
  engine::Ref<engine::render::MeshRenderer> _renderer;
};

// A mesh collider, with the renderer adapter of the same object or none:
// its mesh follows the collider's, and the materials are the renderer's.
class MeshColliderAdapter : public IMeshAdapter {
 public:
  MeshColliderAdapter(engine::SceneObject* object, engine::MeshCollider* collider,
                      std::unique_ptr<IMeshAdapter> rendererAdapter);
  engine::SceneObject* SceneObject() const override { return _object.Get(); }
  std::shared_ptr<engine::render::Mesh> Mesh() const override;
  void SetMesh(std::shared_ptr<engine::render::Mesh> mesh) override;
  std::vector<std::shared_ptr<engine::render::Material>> SharedMaterials() const override;
  void SetSharedMaterials(std::vector<std::shared_ptr<engine::render::Material>> materials) override;
  void SetSharedMaterial(std::shared_ptr<engine::render::Material> material) override;
  IMeshAdapter* RendererAdapter() const { return _rendererAdapter.get(); }

 private:
  engine::Ref<engine::SceneObject> _object;
  engine::Ref<engine::MeshCollider> _collider;
  std::unique_ptr<IMeshAdapter> _rendererAdapter;
};

class MeshAdapter {
 public:
  // The renderer's adapter (a mesh renderer's), wrapped in a collider's when
  // the object has a mesh collider; null for an object with neither.
  static std::unique_ptr<IMeshAdapter> CreateMeshRendererAdapter(engine::SceneObject* object);
  // The root's adapter and then its children's, depth first in child order.
  static void CreateChildMeshRendererAdapters(engine::SceneObject* root, std::vector<std::unique_ptr<IMeshAdapter>>& list);
};

}  // namespace Vorlo::QuibFBXImportTool
