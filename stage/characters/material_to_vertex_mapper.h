#pragma once
// MaterialToVertexMapper: the colour regions of a character. A region is a
// name ("Shirt", "Skin") and, for each mesh object that carries it, the
// vertex index ranges of that object's mesh that belong to it. Recolouring a
// region writes the vertex colours of those ranges into each object's own
// mesh copy, never into the template's shared mesh, so that two copies of
// one character carry their own colours.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Skitmaster {

class MaterialToVertexMapper : public engine::Component {
 public:
  class MaterialToVerticesMap {
   public:
    class SceneObjectToVerticesMap {
     public:
      // Both ends inclusive.
      struct IndexRange {
        int First = 0;
        int Last = 0;
        IndexRange() = default;
        IndexRange(int first, int last) : First(first), Last(last) {}
        bool Contains(int index) const { return First <= index && index <= Last; }
        bool IsContiguousWith(int index) const { return First - 1 <= index && index <= Last + 1; }
        void Append(int index);
        void Merge(const IndexRange& range);
        bool operator==(const IndexRange&) const = default;
      };

      SceneObjectToVerticesMap() = default;
      explicit SceneObjectToVerticesMap(engine::SceneObject* sceneObject) : _sceneObject(sceneObject) {}

      engine::SceneObject* SceneObject() const { return _sceneObject.Get(); }
      void SetSceneObject(engine::SceneObject* o) { _sceneObject = o; }
      const std::vector<IndexRange>& IndexRanges() const { return _indexRanges; }

      // Adds one vertex, keeping the ranges sorted, disjoint and apart by at
      // least one missing index.
      void Add(int vert);
      void TryMergeRangesAround(int rangeIndex);
      // Throws engine::ArgumentException for an object without a mesh or a
      // range past its colour array (earlier writes stand).
      void SetVertexColor(const engine::Color& color) const;
      engine::Color GetVertexColor() const;
      bool ContainsVert(int vert) const;

      engine::Ref<engine::SceneObject> _sceneObject;
      std::vector<IndexRange> _indexRanges;
    };

    MaterialToVerticesMap() = default;
    explicit MaterialToVerticesMap(std::string materialName) : _materialName(std::move(materialName)) {}

    const std::string& MaterialName() const { return _materialName; }
    void InitializeLookup();
    void Add(engine::SceneObject* sceneObject, int vert);
    // Points each entry at the first object under `root` (depth first, root
    // included) with its object's name and a mesh; drops entries with none.
    void FixSceneObjectReferences(engine::SceneObject* root);
    void SetVertexColor(const engine::Color& color) const;
    // The colour of the region's last object (magenta when it has none).
    engine::Color GetVertexColor() const;
    bool ContainsVert(engine::SceneObject* sceneObject, int vert) const;
    std::vector<engine::SceneObject*> GetSceneObjects() const;

    std::string _materialName;
    std::vector<SceneObjectToVerticesMap> _sceneObjectToVerticesMappings;

   private:
    std::map<const engine::SceneObject*, std::size_t> _sceneObjectToVertexMapLookup;
  };

  MaterialToVertexMapper() = default;
  MaterialToVertexMapper(const MaterialToVertexMapper& other);

  void InitializeLookup();
  // Throws engine::ArgumentException for a region the table lacks.
  void SetVertexColor(const std::string& materialName, const engine::Color& color) const;
  engine::Color GetVertexColor(const std::string& materialName) const;
  std::vector<engine::Color> GetAllVertexColors() const;
  bool HasMaterial(const std::string& materialName) const { return _materialToVerticesMapLookup.count(materialName) > 0; }
  // The first region that holds the vertex of that object, or "".
  std::string GetMaterialName(engine::SceneObject* sceneObject, int vert) const;
  std::vector<engine::SceneObject*> GetSceneObjectsForMaterial(const std::string& materialName) const;

  // Building the table.
  void Add(const std::string& materialName, engine::SceneObject* sceneObject, int vert);
  void FixSceneObjectReferences();

  const std::vector<MaterialToVerticesMap>& Regions() const { return _materialToVerticesMappings; }
  std::vector<MaterialToVerticesMap> _materialToVerticesMappings;

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override { InitializeLookup(); }

 private:
  const MaterialToVerticesMap& RegionNamed(const std::string& materialName) const;
  std::map<std::string, std::size_t> _materialToVerticesMapLookup;
};

}  // namespace Skitmaster
