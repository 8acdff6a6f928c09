#pragma once
// A character on the stage from its rows: the template of its bundle,
// copied and tagged with the row's id, with its custom colours and
// replacement images replayed onto the copy. A drawn character is built by
// the drawn-character builder the caller was given instead.
//
// These classes extend the row utilities of the data layer with what needs
// the stage character, so that callers use one name for each.
#include <functional>
#include <memory>
#include <string>

#include "data/db/character_methods.h"
#include "data/db/character_queries.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"

namespace Skitmaster {

class Character;

using SceneObjectCallback = std::function<void(engine::SceneObject*)>;

// Builds the extruded figure of a drawn character from its row and its
// drawing's row in `rows`: its root carries a Character whose CharacterId is
// the row's id. Calls back exactly once, with the figure or with null.
class IDrawnCharacterBuilder {
 public:
  virtual ~IDrawnCharacterBuilder() = default;
  virtual engine::FrameTask LoadCustomCharacter(Cartoons::CharacterQueries rows, Cartoons::Character character,
                                                SceneObjectCallback callback) = 0;
};

class CharacterMethods : public Cartoons::CharacterMethods {
 public:
  // The frame task that loads the character. `callback` runs once before it
  // ends: with the new stage object (the caller's to place and destroy) or
  // with null, and then no object of the load is left (the error is logged).
  // A stock row's template comes from `content`'s character provider (read
  // at the call); a drawn row is built by `drawnCharacters`, and without
  // one it loads as null with an error.
  static engine::FrameTask LoadSceneObject(Cartoons::Character ch, const Cartoons::ApplicationData& content,
                                           IDrawnCharacterBuilder* drawnCharacters, SceneObjectCallback callback);
};

class CharacterCustomColorMethods : public Cartoons::CharacterCustomColorMethods {
 public:
  // Recolours the row's region; throws for a region the character lacks.
  static void Apply(const Cartoons::CharacterCustomColor& row, Character& character);
};

class CharacterTextureReplaceMethods : public Cartoons::CharacterTextureReplaceMethods {
 public:
  static constexpr const char* MATERIAL_NAME = "Characters/CharacterTextureReplace";
  static constexpr const char* TEXTURE_PROPERTY = "_TextureMap";

  // Puts the row's image on its piece and hides the face plate's hidables
  // when the piece is the face plate. An image that cannot be read leaves
  // the piece as it was (logged); the character still loads.
  static void Apply(const Cartoons::CharacterTextureReplace& row, Character& character);
  // The piece's renderer gets its own copy of the replacement material
  // showing `texture`. A missing piece is logged and changes nothing; a
  // piece without a renderer throws.
  static void ApplyTexture(std::shared_ptr<engine::render::Texture2D> texture, Character& character,
                           const std::string& pieceName);
  // Shows or hides the face plate's hidables, only when `pieceName` is the
  // face plate's name.
  static void SetHidablesEnabled(const std::string& pieceName, Character& character, bool state);
  static void ApplyMaterial(std::shared_ptr<engine::render::Material> material, Character& character,
                            const std::string& pieceName, bool isReverting);
  // The piece renderer's own material, or null (logged) without the piece.
  static std::shared_ptr<engine::render::Material> GetMaterial(Character& character, const std::string& pieceName);
  // The lit, textured material of replacement images (stacking stencil
  // included).
  static std::shared_ptr<engine::render::Material> MakeReplacementMaterial();
};

class CharacterMixAndMatchMethods : public Cartoons::CharacterMixAndMatchMethods {
 public:
  // Borrowed pieces are carried with the character and show nothing.
  static void Apply(const Cartoons::CharacterMixAndMatch& row, Character& character) {}
};

}  // namespace Skitmaster
