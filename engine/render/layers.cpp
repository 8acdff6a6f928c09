/*
 * Keeps two process-wide tables, one of named object layers and one of sorting layers, and answers
 * lookups between names, numbers and masks by scanning them. Object layers are fixed slots whose
 * index is the bit used in a mask. Sorting layers form a growing list where position gives the
 * drawing order and a separate id identifies the entry. Both tables fill themselves with the
 * built-in names on first use.
 */
#include "engine/render/layers.h"

#include <array>

#include "engine/core/exception.h"

namespace engine::render {

namespace {

struct LayerTable {
  std::array<std::string, LayerMask::kLayerCount> names;
  // Slots not assigned here, such as 3 and 6, keep empty names and count as unnamed.
  LayerTable() {
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    names[8] = "Character";
    names[9] = "EnvironmentForeground";
    names[10] = "Capture";
    names[11] = "Ground";
    names[12] = "Turntable";
  }
};

LayerTable& Layers() {
  static LayerTable table;
  return table;
}

struct SortingTable {
  std::vector<SortingLayer::Info> order;  // drawing order
  int nextId = 1;
  SortingTable() {
    order.push_back({0, "Default"});
    // Character stacking: "Character7" draws over "Character6", and so on.
    for (int i = 1; i <= 7; ++i) order.push_back({nextId++, "Character" + std::to_string(i)});
  }
};

SortingTable& Sorting() {
  static SortingTable table;
  return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first of
  // them.
  if (name.empty()) return -1;
  auto& names = Layers().names;
  for (int i = 0; i < kLayerCount; ++i) {
    if (names[i] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Layers().names[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (auto n : names) {
    // The shift is unsigned so that layer 31 can set the top bit. "Water" (4) and "UI" (5) give 16
    // | 32 = 48.
    int layer = NameToLayer(n);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  unsigned mask = 0;
  for (auto& n : names) {
    int layer = NameToLayer(n);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) throw ArgumentException("layer index out of range: " + std::to_string(layer));
  int existing = NameToLayer(name);
  // Giving a layer the name it already has passes. An empty name finds no layer, so it clears the
  // slot, and several slots may be unnamed.
  if (existing >= 0 && existing != layer) {
    throw ArgumentException("the layer name '" + name + "' is already used by layer " + std::to_string(existing));
  }
  Layers().names[layer] = std::move(name);
}

std::vector<SortingLayer::Info> SortingLayer::layers() { return Sorting().order; }

int SortingLayer::NameToID(std::string_view name) {
  for (auto& l : Sorting().order) {
    if (l.name == name) return l.id;
  }
  // The same 0 comes back for "Default" itself; Exists tells the two apart.
  return 0;
}

bool SortingLayer::Exists(std::string_view name) {
  for (auto& l : Sorting().order) {
    if (l.name == name) return true;
  }
  return false;
}

std::string SortingLayer::IDToName(int id) {
  for (auto& l : Sorting().order) {
    if (l.id == id) return l.name;
  }
  return {};
}

int SortingLayer::GetLayerValueFromID(int id) {
  auto& order = Sorting().order;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) { return GetLayerValueFromID(NameToID(name)); }

int SortingLayer::Add(std::string name) {
  auto& table = Sorting();
  for (auto& l : table.order) {
    if (l.name == name) return l.id;
  }
  int id = table.nextId++;
  table.order.push_back({id, std::move(name)});
  return id;
}

}  // namespace engine::render
