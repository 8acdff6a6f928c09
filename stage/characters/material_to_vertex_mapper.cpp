/*
 * Keeps a two-level table, region name to objects and object to sorted vertex ranges, and paints
 * or reads vertex colours through it. Calls on the component find the region by name, the region
 * passes them to its entries, and each entry works on its object's own mesh. Both levels hold
 * their data in a vector with a map of positions beside it, and the map has to be rebuilt whenever
 * entries move or their keys change. Add keeps the two in step while a table is being built.
 */
#include "stage/characters/material_to_vertex_mapper.h"

#include <algorithm>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using Region = MaterialToVertexMapper::MaterialToVerticesMap;
using ObjectMap = Region::SceneObjectToVerticesMap;

namespace {

constexpr const char* kDuplicate = "Duplicate key found and overwritten in StringToVertexMapper.";

// The object's own mesh (made on first use), or null without a mesh filter.
std::shared_ptr<engine::render::Mesh> InstanceMesh(SceneObject* o) {
  // The shared mesh is tested first, so mesh() is asked for a copy only when there is one to copy.
  auto* filter = o ? o->GetComponent<engine::render::MeshFilter>() : nullptr;
  return filter && filter->sharedMesh() ? filter->mesh() : nullptr;
}

bool HasMesh(const SceneObject& o) {
  auto* filter = o.GetComponent<engine::render::MeshFilter>();
  // Looks at the shared mesh only, so that searching a hierarchy does not give each visited object
  // a mesh copy.
  return filter && filter->sharedMesh();
}

}  // namespace

// --- IndexRange --------------------------------------------------------------

void ObjectMap::IndexRange::Append(int index) {
  // The index must touch or lie in the range, as Add checks first; a distant one would pull the
  // whole gap into the range.
  First = std::min(First, index);
  Last = std::max(Last, index);
}

void ObjectMap::IndexRange::Merge(const IndexRange& range) {
  First = std::min(First, range.First);
  Last = std::max(Last, range.Last);
}

// --- SceneObjectToVerticesMap ------------------------------------------------

void ObjectMap::Add(int vert) {
  for (std::size_t i = 0; i < _indexRanges.size(); ++i) {
    // An index already inside a range counts as contiguous too, so adding a vertex twice changes
    // nothing.
    if (_indexRanges[i].IsContiguousWith(vert)) {
      _indexRanges[i].Append(vert);
      // Growing by one may close the gap to a neighbour: with [2,4] and [6,8], adding 5 makes
      // [2,5], which then joins [6,8] to give [2,8].
      TryMergeRangesAround(static_cast<int>(i));
      return;
    }
    // The ranges are sorted, so the first one that starts beyond the vertex marks the place for a
    // new range; adding 0 to [2,4] gives [0,0], [2,4].
    if (vert < _indexRanges[i].First) {
      _indexRanges.insert(_indexRanges.begin() + static_cast<std::ptrdiff_t>(i), IndexRange(vert, vert));
      return;
    }
  }
  _indexRanges.emplace_back(vert, vert);
}

void ObjectMap::TryMergeRangesAround(int rangeIndex) {
  const auto i = static_cast<std::size_t>(rangeIndex);
  // A copy, since the erase below shifts the elements. One merge is enough: a single added index
  // extends one end only, so it can close one gap at most.
  const IndexRange r = _indexRanges[i];
  if (i > 0 && _indexRanges[i - 1].IsContiguousWith(r.First)) {
    _indexRanges[i - 1].Merge(r);
    _indexRanges.erase(_indexRanges.begin() + static_cast<std::ptrdiff_t>(i));
  } else if (i + 1 < _indexRanges.size() && _indexRanges[i + 1].IsContiguousWith(r.Last)) {
    _indexRanges[i + 1].Merge(r);
    _indexRanges.erase(_indexRanges.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ObjectMap::SetVertexColor(const Color& color) const {
  auto mesh = InstanceMesh(SceneObject());
  if (!mesh) throw engine::ArgumentException("a colour region names an object without a mesh");
  // The colours are changed in a copy and handed back in one go, so a bad index throws before this
  // mesh is touched. Entries of the region painted earlier keep their new colour.
  std::vector<engine::Color32> colors = mesh->colors32();
  const engine::Color32 c(color);
  for (const auto& range : _indexRanges) {
    for (int i = range.First; i <= range.Last; ++i) {
      if (i < 0 || static_cast<std::size_t>(i) >= colors.size()) {
        throw engine::ArgumentException("colour region index " + std::to_string(i) + " is outside the " +
                                        std::to_string(colors.size()) + " vertex colours of " + mesh->name());
      }
      colors[static_cast<std::size_t>(i)] = c;
    }
  }
  mesh->SetColors32(std::move(colors));
}

// Reads the first vertex of the lowest range and lets it stand for them all, which holds as long
// as the ranges are painted through SetVertexColor. Reading also goes through the object's own
// mesh, so it can be what first creates that copy.
Color ObjectMap::GetVertexColor() const {
  auto mesh = InstanceMesh(SceneObject());
  if (!mesh) throw engine::ArgumentException("a colour region names an object without a mesh");
  const auto& colors = mesh->colors32();
  if (_indexRanges.empty() || _indexRanges[0].First < 0 ||
      static_cast<std::size_t>(_indexRanges[0].First) >= colors.size()) {
    throw engine::ArgumentException("a colour region of " + mesh->name() + " has no vertex colour to read");
  }
  return Color(colors[static_cast<std::size_t>(_indexRanges[0].First)]);
}

bool ObjectMap::ContainsVert(int vert) const {
  return std::any_of(_indexRanges.begin(), _indexRanges.end(), [vert](const IndexRange& r) { return r.Contains(vert); });
}

// --- MaterialToVerticesMap ---------------------------------------------------

void Region::InitializeLookup() {
  // Maps each object to a position rather than a pointer, because the vector may move its entries
  // as it grows. For a duplicate object the later entry wins the lookup, but both stay in the
  // vector and both are still painted.
  _sceneObjectToVertexMapLookup.clear();
  for (std::size_t i = 0; i < _sceneObjectToVerticesMappings.size(); ++i) {
    const SceneObject* o = _sceneObjectToVerticesMappings[i].SceneObject();
    if (_sceneObjectToVertexMapLookup.count(o)) engine::Log::Error(kDuplicate);
    _sceneObjectToVertexMapLookup[o] = i;
  }
}

void Region::Add(SceneObject* sceneObject, int vert) {
  auto it = _sceneObjectToVertexMapLookup.find(sceneObject);
  if (it == _sceneObjectToVertexMapLookup.end()) {
    _sceneObjectToVerticesMappings.emplace_back(sceneObject);
    // The new entry is already in the vector, so its position is the size less one.
    it = _sceneObjectToVertexMapLookup.emplace(sceneObject, _sceneObjectToVerticesMappings.size() - 1).first;
  }
  _sceneObjectToVerticesMappings[it->second].Add(vert);
}

// Matches by name, so entries made against one hierarchy can be moved to another that has the same
// object names. A null root drops them all. Two entries whose objects share a name end up on the
// same object, which InitializeLookup then logs as a duplicate.
void Region::FixSceneObjectReferences(SceneObject* root) {
  for (auto& entry : _sceneObjectToVerticesMappings) {
    const SceneObject* current = entry.SceneObject();
    SceneObject* found = nullptr;
    if (current && root) {
      const std::string name = current->name();
      // The lambda takes itself as a parameter because it cannot name itself in order to recurse.
      auto visit = [&](auto& self, SceneObject& node) -> void {
        // Ends the rest of the walk once there is a match, so that a later sibling cannot replace
        // it.
        if (found) return;
        if (node.name() == name && HasMesh(node)) {
          found = &node;
          return;
        }
        for (const auto& child : node.children()) {
          if (!child->IsDestroyed()) self(self, *child);
        }
      };
      visit(visit, *root);
    }
    entry.SetSceneObject(found);
  }
  // Runs from the back: an erase shifts only later entries, which have been checked already.
  for (std::size_t i = _sceneObjectToVerticesMappings.size(); i-- > 0;) {
    if (!_sceneObjectToVerticesMappings[i].SceneObject()) {
      _sceneObjectToVerticesMappings.erase(_sceneObjectToVerticesMappings.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Both the objects and the positions may have changed, so the old lookup no longer fits.
  InitializeLookup();
}

void Region::SetVertexColor(const Color& color) const {
  for (const auto& entry : _sceneObjectToVerticesMappings) entry.SetVertexColor(color);
}

Color Region::GetVertexColor() const {
  Color result(1.0f, 0.0f, 1.0f, 1.0f);  // magenta
  // Each entry is read though the last one decides, so an entry without a readable colour throws
  // wherever it stands.
  for (const auto& entry : _sceneObjectToVerticesMappings) result = entry.GetVertexColor();
  return result;
}

bool Region::ContainsVert(SceneObject* sceneObject, int vert) const {
  // Compares the entries themselves instead of using the lookup, so a second entry for the same
  // object counts as well.
  return std::any_of(_sceneObjectToVerticesMappings.begin(), _sceneObjectToVerticesMappings.end(),
                     [&](const ObjectMap& m) { return m.SceneObject() == sceneObject && m.ContainsVert(vert); });
}

std::vector<SceneObject*> Region::GetSceneObjects() const {
  std::vector<SceneObject*> out;
  for (const auto& entry : _sceneObjectToVerticesMappings) out.push_back(entry.SceneObject());
  return out;
}

// --- MaterialToVertexMapper --------------------------------------------------

MaterialToVertexMapper::MaterialToVertexMapper(const MaterialToVertexMapper& other)
    : engine::Component(other), _materialToVerticesMappings(other._materialToVerticesMappings) {}

// Must run before regions are asked for by name on a copied component: the copy constructor takes
// over the regions but not this map. Of two regions with one name, the later is the one found.
void MaterialToVertexMapper::InitializeLookup() {
  _materialToVerticesMapLookup.clear();
  for (std::size_t i = 0; i < _materialToVerticesMappings.size(); ++i) {
    const std::string& name = _materialToVerticesMappings[i].MaterialName();
    if (_materialToVerticesMapLookup.count(name)) engine::Log::Error(kDuplicate);
    _materialToVerticesMapLookup[name] = i;
  }
}

// The single way from a name to its region for painting, reading and listing objects, so an
// unknown name throws the same exception in each.
const Region& MaterialToVertexMapper::RegionNamed(const std::string& materialName) const {
  auto it = _materialToVerticesMapLookup.find(materialName);
  if (it == _materialToVerticesMapLookup.end()) {
    throw engine::ArgumentException("no colour region named '" + materialName + "'");
  }
  return _materialToVerticesMappings[it->second];
}

void MaterialToVertexMapper::SetVertexColor(const std::string& materialName, const Color& color) const {
  RegionNamed(materialName).SetVertexColor(color);
}

Color MaterialToVertexMapper::GetVertexColor(const std::string& materialName) const {
  return RegionNamed(materialName).GetVertexColor();
}

std::vector<Color> MaterialToVertexMapper::GetAllVertexColors() const {
  std::vector<Color> out;
  // One colour per region in table order, so the result lines up index by index with Regions().
  for (const auto& region : _materialToVerticesMappings) out.push_back(region.GetVertexColor());
  return out;
}

std::string MaterialToVertexMapper::GetMaterialName(SceneObject* sceneObject, int vert) const {
  for (const auto& region : _materialToVerticesMappings) {
    if (region.ContainsVert(sceneObject, vert)) return region.MaterialName();
  }
  return "";
}

std::vector<SceneObject*> MaterialToVertexMapper::GetSceneObjectsForMaterial(const std::string& materialName) const {
  return RegionNamed(materialName).GetSceneObjects();
}

// The lookup must already match the table, or a name that exists would get a second region. A
// vertex is not taken out of a region that holds it already; if two hold it, GetMaterialName gives
// the one earlier in the table.
void MaterialToVertexMapper::Add(const std::string& materialName, SceneObject* sceneObject, int vert) {
  auto it = _materialToVerticesMapLookup.find(materialName);
  if (it == _materialToVerticesMapLookup.end()) {
    _materialToVerticesMappings.emplace_back(materialName);
    it = _materialToVerticesMapLookup.emplace(materialName, _materialToVerticesMappings.size() - 1).first;
  }
  _materialToVerticesMappings[it->second].Add(sceneObject, vert);
}

void MaterialToVertexMapper::FixSceneObjectReferences() {
  for (auto& region : _materialToVerticesMappings) region.FixSceneObjectReferences(sceneObject());
}

void MaterialToVertexMapper::RemapReferences(const engine::ReferenceMap& map) {
  for (auto& region : _materialToVerticesMappings) {
    for (auto& entry : region._sceneObjectToVerticesMappings) map.Remap(entry._sceneObject);
    // The region's lookup is keyed by object pointer and would still hold the old objects. The
    // name lookup needs no rebuild here, since names and positions stay the same.
    region.InitializeLookup();
  }
}

}  // namespace Skitmaster
