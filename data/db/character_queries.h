#pragma once
// CharacterQueries: the character rows and their edit, drawing and playset
// rows, read and written on one connection. Lists are in ascending id; a
// single match is the one of the smallest id.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/db/connection_view.h"
#include "data/db/rows.h"

namespace Cartoons {

class CharacterQueries : public ConnectionView {
 public:
  using ConnectionView::ConnectionView;

  std::vector<Character> All() const;
  std::optional<Character> Find(int id) const;
  // Exact, case-sensitive.
  std::optional<Character> FirstNamed(const std::string& englishName) const;
  std::vector<Playset> Playsets() const;
  std::vector<CharacterPlaysetMembership> PlaysetMemberships() const;
  std::vector<DrawnCharacter> Drawings() const;
  std::optional<DrawnCharacter> DrawingOf(int characterId) const;
  std::vector<CharacterCustomColor> CustomColorsOf(int characterId) const;
  bool HasCustomColors(int characterId) const;
  bool HasTextureReplaces(int characterId) const;
  std::optional<CharacterTextureReplace> TextureReplaceOf(const Character& character, const std::string& pieceName) const;

  // Inserts the row; it gets its id.
  void Add(Character& row);
  void Add(DrawnCharacter& row);
  void Save(const Character& row);
  void Save(const DrawnCharacter& row);
  // The character's custom colours become `colours` (their CharacterId set
  // to it); nothing is deleted for a character without a row.
  void ReplaceCustomColors(int characterId, std::vector<CharacterCustomColor> colours);
  // The picture on the face plate `facePlateName` becomes `picturePath`.
  void ReplaceFacePicture(int characterId, const std::string& facePlateName, const std::string& picturePath);
  // The character belongs to the playset of that name and to no other; false,
  // changing nothing, when there is no such playset.
  bool JoinOnlyPlayset(const Character& character, const std::string& playsetName);
  // Hides the character while a take names it, else removes it with its rows
  // and files (CharacterMethods::Delete).
  void Delete(Character& character);

  // Start-up clean-ups (see DrawnCharacterMethods::SweepUnfinished and
  // CharacterMethods::SweepUnnamedCustomCharacterPictures); how many went.
  int SweepUnfinishedDrawings();
  int SweepUnnamedPictures();

  // Runs `work` as one change: on failure nothing of it stays and the failure
  // goes on.
  void RunInTransaction(const std::function<void()>& work);
};

}  // namespace Cartoons
