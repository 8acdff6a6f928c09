#pragma once
// Named object layers (0..31) and the culling masks built from them, and the
// ordered sorting layers of 2-D and stacked drawing.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kEverything = -1;

  // -1 for a name no layer has.
  static int NameToLayer(std::string_view name);
  // "" for a layer without a name (or out of range).
  static std::string LayerToName(int layer);
  // The mask of every named layer in `names`; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
  // Names a free layer (or renames one); throws ArgumentException for an
  // index outside 0..31 or a name already used by another layer.
  static void SetLayerName(int layer, std::string name);
  // Whether `layer` is one of the layers in `mask`.
  static bool Contains(int mask, int layer) {
    return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(mask) >> layer) & 1u;
  }
};

// Sorting layers draw in their listed order: a later layer draws over an
// earlier one. Each has a stable id; "Default" has id 0.
class SortingLayer {
 public:
  struct Info {
    int id;
    std::string name;
  };
  // Every layer in drawing order.
  static std::vector<Info> layers();
  // 0 ("Default") for an unknown name, as renderers fall back to it.
  static int NameToID(std::string_view name);
  static bool Exists(std::string_view name);
  static std::string IDToName(int id);
  // Position of the layer in the drawing order (0 for an unknown id).
  static int GetLayerValueFromID(int id);
  static int GetLayerValueFromName(std::string_view name);
  // Appends a layer after every existing one (or returns the existing id).
  static int Add(std::string name);
};

}  // namespace engine::render
