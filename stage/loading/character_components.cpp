/*
 * Registers the loaders that fill a character template's components from their YAML nodes. Plain
 * values are set at once, while references to other objects go to the PrefabContext with a
 * callback that stores the object. Those callbacks capture pointers, indexes and shared data by
 * value, so they do not depend on the loader's locals. Malformed limits, regions and ranges throw
 * a PrefabFormatException that names the place.
 */
#include "stage/loading/character_components.h"

#include "engine/assets/prefab.h"
#include "stage/characters/character.h"
#include "stage/characters/eye_blink.h"
#include "stage/characters/limb.h"
#include "stage/characters/material_to_vertex_mapper.h"
#include "stage/touch/character_cloth.h"

namespace Skitmaster {

namespace {

using engine::ComponentRegistry;
using engine::PrefabContext;
using engine::PrefabFormatException;
using engine::SceneObject;

// A missing key gives a limited joint with 45 each way; [false, 30, 60] gives 30 clockwise and 60
// counterclockwise. A first entry that is not a bool fails with yaml-cpp's own conversion
// exception.
ManipulationLimits Limits(PrefabContext& c, const YAML::Node& n, const char* key) {
  YAML::Node v = n[key];
  if (!v) return ManipulationLimits(false, 45.0f, 45.0f);
  if (!v.IsSequence() || v.size() != 3) throw PrefabFormatException(c.where + ": " + key + " is [unlimited, cw, ccw]");
  return ManipulationLimits(v[0].as<bool>(), c.FloatValue(v[1]), c.FloatValue(v[2]));
}

void LoadCharacter(Character& ch, const YAML::Node& n, PrefabContext& c) {
  ch.CharacterName = c.String(n, "name");
  ch.PlaysetName = c.String(n, "playset");
  ch.SetHeightLimits(c.Float(n, "minHeight", 0.75f), c.Float(n, "maxHeight", 5.0f));
  Character* p = &ch;
  c.ObjectRef(n, "animator", [p](SceneObject* o) { p->SetAnimator(o->GetComponent<engine::Animator>()); });
  c.ObjectRef(n, "medallionPoint", [p](SceneObject* o) { p->SetMedallionPoint(o->transform()); });
  c.ObjectRef(n, "thumbnailCameraPoint", [p](SceneObject* o) { p->SetThumbnailCameraPoint(o->transform()); });
  c.ObjectRef(n, "medallionCameraPoint", [p](SceneObject* o) { p->SetMedallionCameraPoint(o->transform()); });
  c.ObjectRef(n, "turningTransform", [p](SceneObject* o) { p->SetTurningTransform(o->transform()); });
  c.ObjectRef(n, "facePlate", [p](SceneObject* o) { p->SetFacePlate(o); });
  // Sized up front so that each callback can fill its own slot in whatever order the references
  // arrive. The callbacks share ownership, which keeps the list alive after this function returns.
  auto hidables = std::make_shared<std::vector<SceneObject*>>(n["facePlateHidables"] ? n["facePlateHidables"].size() : 0);
  c.ObjectRefs(n["facePlateHidables"], "facePlateHidables", [p, hidables](std::size_t i, SceneObject* o) {
    (*hidables)[i] = o;
    // Handed over after every arrival, as no callback knows whether it is the last. With two
    // entries, the first call still carries one null slot and the second is complete.
    p->SetFacePlateHidables(*hidables);
  });
}

void LoadMapper(MaterialToVertexMapper& m, const YAML::Node& n, PrefabContext& c) {
  YAML::Node regions = n["regions"];
  if (!regions) return;
  if (!regions.IsSequence()) throw PrefabFormatException(c.where + ": regions must be a list");
  MaterialToVertexMapper* p = &m;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    const YAML::Node& region = regions[r];
    // Region r has to land at index r, because the callback below finds it by that index. The
    // mapper's list must therefore be empty on entry.
    m._materialToVerticesMappings.emplace_back(c.String(region, "name"));
    YAML::Node objects = region["objects"];
    if (!objects || !objects.IsSequence()) throw PrefabFormatException(c.where + ": a region needs a list of objects");
    for (std::size_t o = 0; o < objects.size(); ++o) {
      MaterialToVertexMapper::MaterialToVerticesMap::SceneObjectToVerticesMap entry;
      YAML::Node ranges = objects[o]["ranges"];
      if (!ranges || !ranges.IsSequence()) throw PrefabFormatException(c.where + ": a region object needs its ranges");
      for (const auto& range : ranges) {
        if (!range.IsSequence() || range.size() != 2) throw PrefabFormatException(c.where + ": a range is [first, last]");
        const int first = range[0].as<int>(), last = range[1].as<int>();
        // Both ends are inclusive, so [5, 5] is a valid range of one vertex.
        if (first < 0 || last < first) throw PrefabFormatException(c.where + ": a range runs from first to last");
        // Ranges must leave a gap. After [0, 99], a range starting at 100 is refused because 100
        // <= 99 + 1, and has to be written as one range with it; [120, 130] passes.
        if (!entry._indexRanges.empty() && first <= entry._indexRanges.back().Last + 1) {
          throw PrefabFormatException(c.where + ": ranges must be sorted and apart");
        }
        entry._indexRanges.emplace_back(first, last);
      }
      // The entry is stored before its reference is requested, so slot o exists whenever the
      // callback runs.
      m._materialToVerticesMappings.back()._sceneObjectToVerticesMappings.push_back(std::move(entry));
      // Captures indexes rather than a pointer to the entry: both vectors still grow, and growth
      // moves their elements.
      c.ObjectRef(objects[o], "object", [p, r, o](SceneObject* obj) {
        // Copies rebuild their object look-ups once their references are theirs.
        p->_materialToVerticesMappings[r]._sceneObjectToVerticesMappings[o].SetSceneObject(obj);
      });
    }
  }
  m.InitializeLookup();
}

}  // namespace

void RegisterCharacterComponents() {
  // The initialiser of a static local runs on the first call only. Should a registration throw,
  // the static stays uninitialised and the next call runs the list again.
  static const bool once = [] {
    ComponentRegistry::Register<Character>("Character", LoadCharacter);
    ComponentRegistry::Register<MaterialToVertexMapper>("MaterialToVertexMapper", LoadMapper);
    ComponentRegistry::Register<Limb>("Limb", [](Limb& l, const YAML::Node& n, PrefabContext& c) {
      l.SetFrontLimits(Limits(c, n, "frontLimits"));
      l.SetSideLimits(Limits(c, n, "sideLimits"));
      l.SetTransitionDuration(c.Float(n, "transitionDuration", Limb::DEFAULT_TRANSITION_DURATION));
    });
    ComponentRegistry::Register<EyeBlink>("EyeBlink", [](EyeBlink& b, const YAML::Node& n, PrefabContext& c) {
      b.SetTiming(c.Float(n, "mean", 4.0f), c.Float(n, "deviation", 1.0f));
      EyeBlink* p = &b;
      c.ObjectRef(n, "animator", [p](SceneObject* o) { p->SetAnimator(o->GetComponent<engine::Animator>()); });
    });
    // A null loader suits a type whose node carries nothing but its type name.
    ComponentRegistry::Register<CharacterCloth>("CharacterCloth", nullptr);
    ComponentRegistry::Register<LookAt>("LookAt", [](LookAt& l, const YAML::Node& n, PrefabContext& c) {
      LookAt* p = &l;
      c.ObjectRef(n, "target", [p](SceneObject* o) { p->SetTarget(o->transform()); });
    });
    ComponentRegistry::Register<InteractivePiece>("InteractivePiece", [](InteractivePiece& i, const YAML::Node& n, PrefabContext& c) {
      InteractivePiece* p = &i;
      // Read now and copied into the lambda, so that Setup gets the animator and its trigger
      // together without going back to the node.
      const std::string trigger = c.String(n, "trigger");
      c.ObjectRef(n, "animator", [p, trigger](SceneObject* o) { p->Setup(o->GetComponent<engine::Animator>(), trigger); });
    });
    ComponentRegistry::Register<PropSnap>("PropSnap", nullptr);
    ComponentRegistry::Register<IOSDisable>("IOSDisable", nullptr);
    return true;
  }();
  (void)once;
}

}  // namespace Skitmaster
