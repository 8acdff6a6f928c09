#pragma once
// The character template's component types for the prefab loader:
//
//   - type: Character
//     name: Bramble                       # CharacterName
//     playset: Critters
//     animator: {ref: root}               # the object whose Animator it is
//     minHeight: 0.75                     # world units
//     maxHeight: 5
//     medallionPoint: {ref: medallion}    # transforms, by object
//     thumbnailCameraPoint: {ref: thumbnailCamera}
//     medallionCameraPoint: {ref: medallionCamera}
//     turningTransform: {ref: turn}
//     facePlate: {ref: face}
//     facePlateHidables: [{ref: eyes}, {ref: mouth}]
//   - type: MaterialToVertexMapper
//     regions: [{name: Fur, objects: [{object: {ref: body}, ranges: [[0, 99], [120, 130]]}]}]
//   - {type: Limb, frontLimits: [false, 45, 45], sideLimits: [false, 30, 60], transitionDuration: 0.25}
//   - {type: EyeBlink, animator: {ref: root}, mean: 4, deviation: 1}
//   - {type: CharacterCloth}
//   - {type: LookAt, target: {ref: head}}
//   - {type: InteractivePiece, animator: {ref: swing}, trigger: Swing}
//   - {type: PropSnap}, {type: IOSDisable}
// The cloth and the colliders that a character's cape swings around are the
// engine's own types (engine/assets/prefab.h).
namespace Skitmaster {

// Registers the types above (once; later calls do nothing).
void RegisterCharacterComponents();

}  // namespace Skitmaster
