/*
 * Loads a character's scene object from its row and applies the user's edits to it. Drawn
 * characters are left to the given builder; the others are copied from their bundle's template,
 * and their edit rows are then replayed on the copy. The texture and material helpers look a piece
 * up by name, swap its material and switch the face plate's hidables to match. A missing piece or
 * an unreadable picture is logged and skipped, whereas a piece without a renderer throws, which
 * during a load discards the whole copy.
 */
#include "stage/loading/character_methods.h"

#include "data/db/app_queries.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/characters/character.h"
#include "stage/loading/stage_components.h"

namespace Skitmaster {

using Cartoons::CallbackGuarantee;
using Vorlo::Core::Extensions::SceneObjectExtensions;

namespace {

// The piece named `pieceName` under the character, or null (logged).
engine::SceneObject* FindPiece(Character& character, const std::string& pieceName) {
  engine::SceneObject* piece = SceneObjectExtensions::FindChildSceneObjectByName(character.sceneObject(), pieceName);
  if (!piece) engine::Log::Error("Couldn't find piece '" + pieceName + "' on " + character.CharacterName);
  return piece;
}

engine::render::Renderer& RendererOf(engine::SceneObject& piece) {
  auto* renderer = piece.GetComponent<engine::render::Renderer>();
  if (!renderer) throw engine::MissingException("the piece '" + piece.name() + "' has no renderer");
  return *renderer;
}

// Replays the edit rows onto a fresh copy: borrowed pieces, then colours,
// then pictures.
void ApplyEditRows(const Cartoons::Character& ch, Character& character) {
  const auto edits = Cartoons::CharacterMethods::EditsOf(ch.Id);
  for (const auto& row : edits.mixAndMatch) CharacterMixAndMatchMethods::Apply(row, character);
  for (const auto& row : edits.customColors) CharacterCustomColorMethods::Apply(row, character);
  // When two rows name the same piece, the later one shows, because ApplyTexture puts a new
  // material on the piece each time.
  for (const auto& row : edits.textureReplaces) CharacterTextureReplaceMethods::Apply(row, character);
}

}  // namespace

engine::FrameTask CharacterMethods::LoadSceneObject(Cartoons::Character ch, const Cartoons::ApplicationData& content,
                                                   IDrawnCharacterBuilder* drawnCharacters, SceneObjectCallback callback) {
  // Taken before any wait, since `content` is only a reference and is not read again after this.
  const std::shared_ptr<Cartoons::IAssetProvider> templates = content.CharacterAssetProvider;
  // The callback has one owner on each path: it moves into the builder, or into a
  // CallbackGuarantee where this method answers itself. Wrapping it before the branch would leave
  // nothing to give the builder.
  if (IsDrawn(ch)) {
    // A drawn character reads none of the edit rows: its builder makes it.
    if (drawnCharacters) {
      auto build = drawnCharacters->LoadCustomCharacter(Cartoons::AppDatabase().characters, ch, std::move(callback));
      co_await std::move(build);
    } else {
      CallbackGuarantee<engine::SceneObject*> done(std::move(callback));
      engine::Log::Error("The drawn character " + std::to_string(ch.Id) +
                         " cannot be loaded: no drawn-character builder is set up");
      done.Call(nullptr);
    }
    co_return;
  }
  // The template's component types are registered before the provider is asked for it.
  RegisterStageComponents();
  CallbackGuarantee<engine::SceneObject*> done(std::move(callback));
  const std::string bundle = ch.BundleName.value_or("");
  std::shared_ptr<engine::SceneObject> tmpl;
  // Without a provider `tmpl` stays null and ends in the same logged error as a missing bundle.
  if (const auto& provider = templates) {
    auto get = provider->Get<engine::SceneObject>(bundle, [&tmpl](std::shared_ptr<engine::SceneObject> t) { tmpl = std::move(t); });
    co_await std::move(get);
  }
  // Declared outside the try so that the handler can reach a half-edited copy.
  engine::SceneObject* object = nullptr;
  try {
    if (!tmpl) throw engine::MissingException("no character template in the bundle '" + bundle + "'");
    object = engine::SceneObject::Instantiate(*tmpl);
    auto* character = object->GetComponent<Character>();
    if (!character) throw engine::MissingException("the template of '" + bundle + "' is no character");
    character->SetCharacterId(ch.Id);
    ApplyEditRows(ch, *character);
  } catch (const std::exception& e) {
    // Still null when the template was missing. If an edit row threw, say for a piece without a
    // renderer, the copy exists and is destroyed, and the callback gets null.
    if (object) engine::Object::DestroyImmediate(object);
    object = nullptr;
    engine::Log::Error("Unable to load the character " + std::to_string(ch.Id) + " (" + bundle + "): " + e.what());
  }
  // Called outside the try, so an exception from the callback is not taken for a failed load and
  // the handler cannot destroy an object already handed over.
  done.Call(object);
}

void CharacterCustomColorMethods::Apply(const Cartoons::CharacterCustomColor& row, Character& character) {
  character.OverrideMaterialColor(row.RegionName.value_or(""), ColorOf(row));
}

void CharacterTextureReplaceMethods::Apply(const Cartoons::CharacterTextureReplace& row, Character& character) {
  const std::string piece = row.PieceName.value_or("");
  engine::Log::Info("Applying texture " + row.ReplacementImagePath.value_or("") + " to " + piece);
  // Read anew on every load: nothing is cached.
  std::shared_ptr<engine::render::Texture2D> texture;
  // Covers only finding and reading the picture. On failure the piece keeps its look and the
  // hidables stay as they are, and the load goes on with the next row.
  try {
    const auto path = AbsReplacementImagePath(row);
    if (!path) throw engine::ArgumentException("the picture's path is refused");
    texture = CharacterMethods::LoadPicture(*path);
  } catch (const std::exception& e) {
    engine::Log::Error("The picture for '" + piece + "' on " + character.CharacterName + " cannot be shown: " + e.what());
    return;
  }
  ApplyTexture(std::move(texture), character, piece);
  SetHidablesEnabled(piece, character, false);
}

std::shared_ptr<engine::render::Material> CharacterTextureReplaceMethods::MakeReplacementMaterial() {
  return engine::render::Material::Create(MATERIAL_NAME);
}

void CharacterTextureReplaceMethods::ApplyTexture(std::shared_ptr<engine::render::Texture2D> texture,
                                                  Character& character, const std::string& pieceName) {
  engine::SceneObject* piece = FindPiece(character, pieceName);
  if (!piece) return;
  engine::render::Renderer& renderer = RendererOf(*piece);
  // The new material goes on first, because the next line sets the texture on whatever material
  // the renderer then holds. In the other order the picture would go to the old material.
  renderer.SetSharedMaterial(MakeReplacementMaterial());
  renderer.material()->SetTexture(TEXTURE_PROPERTY, std::move(texture));
  // Stacked with the rest of the character.
  if (character.HasSortingLayerBeenInitialized()) character.SetSortingLayer(character.SortingLayer());
}

// Acts only when `pieceName` is the face plate's own name. With hidables eyes and mouth, a picture
// on the face plate switches both off, while one on any other piece changes neither.
void CharacterTextureReplaceMethods::SetHidablesEnabled(const std::string& pieceName, Character& character, bool state) {
  engine::SceneObject* face = character.FacePlate();
  if (!face || !character.HasFacePlateHidables() || face->name() != pieceName) return;
  for (engine::SceneObject* o : character.FacePlateHidables()) o->SetActive(state);
}

void CharacterTextureReplaceMethods::ApplyMaterial(std::shared_ptr<engine::render::Material> material,
                                                   Character& character, const std::string& pieceName,
                                                   bool isReverting) {
  // A piece without a renderer throws here, before the hidables are touched.
  if (engine::SceneObject* piece = FindPiece(character, pieceName)) RendererOf(*piece).SetSharedMaterial(std::move(material));
  // `isReverting` is passed on as the hidables' state: true brings them back along with the
  // earlier material, false hides them as Apply does.
  SetHidablesEnabled(pieceName, character, isReverting);
}

// Null for a missing piece, but an exception for a piece without a renderer. The result can be
// kept and given back through ApplyMaterial to undo a change.
std::shared_ptr<engine::render::Material> CharacterTextureReplaceMethods::GetMaterial(Character& character,
                                                                                     const std::string& pieceName) {
  engine::SceneObject* piece = FindPiece(character, pieceName);
  return piece ? RendererOf(*piece).material() : nullptr;
}

}  // namespace Skitmaster
