#pragma once
// The hand-over records of the screens that are opened from screens they
// open in turn (the story arc opens the record screen, which returns to the
// arc; character select opens the record screen, whose back button returns
// to character select; the record screen and the story arc open the music
// screen, which returns to either; the main menu opens playback and export,
// which return to it; setting select is opened from the story arc's
// interstitial and returns to the arc; the draw-character screen opens the
// extrude screen, whose back reopens the drawing). Each screen's own
// ProceedToScreen pushes its record;
// a screen that sits below the target in the layers pushes the same record
// through AppScreensManager::ProceedToScreen.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/db/rows.h"
#include "framework/flow/required_data.h"

namespace Skitmaster {

// The story arc's record: a cartoon to show, or a genre of which to make a
// new one.
class StoryArcRequiredData : public IRequiredData {
 public:
  explicit StoryArcRequiredData(Cartoons::Cartoon cartoon) : Cartoon(std::move(cartoon)) {}
  explicit StoryArcRequiredData(Cartoons::Genre genre) : Genre(std::move(genre)) {}
  bool Verify() const override { return Cartoon.has_value() || Genre.has_value(); }

  std::optional<Cartoons::Cartoon> Cartoon;
  std::optional<Cartoons::Genre> Genre;
};

// The record of a screen that works on one scene (setting select, the
// scene exporter).
class SceneRequiredData : public IRequiredData {
 public:
  SceneRequiredData(Cartoons::Cartoon cartoon, Cartoons::CartoonScene scene)
      : Cartoon(std::move(cartoon)), Scene(std::move(scene)) {}
  bool Verify() const override { return true; }

  Cartoons::Cartoon Cartoon;
  Cartoons::CartoonScene Scene;
};

// Character select's record: the scene to cast, the characters chosen so
// far (none or empty allowed) and one to glide the carousel to.
class CharacterSelectRequiredData : public IRequiredData {
 public:
  CharacterSelectRequiredData(Cartoons::Cartoon cartoon, Cartoons::CartoonScene scene, std::vector<int> characters,
                              std::optional<int> glideToCharId)
      : Cartoon(std::move(cartoon)),
        Scene(std::move(scene)),
        Characters(std::move(characters)),
        GlideToCharId(glideToCharId) {}
  bool Verify() const override { return true; }

  Cartoons::Cartoon Cartoon;
  Cartoons::CartoonScene Scene;
  std::vector<int> Characters;
  std::optional<int> GlideToCharId;
};

// The music screen's record: the cartoon and the scene whose music is
// chosen.
class MusicSceneRequiredData : public IRequiredData {
 public:
  MusicSceneRequiredData(Cartoons::Cartoon cartoon, Cartoons::CartoonScene scene)
      : Cartoon(std::move(cartoon)), Scene(std::move(scene)) {}
  bool Verify() const override { return Cartoon.Id != 0 && Scene.Id != 0; }

  Cartoons::Cartoon Cartoon;
  Cartoons::CartoonScene Scene;
};

// The playback screen's record: the cartoon to play and what to do when it
// has played (or was left).
class PlayerRequiredData : public IRequiredData {
 public:
  PlayerRequiredData(Cartoons::Cartoon cartoon, std::function<void()> completionAction)
      : Cartoon(std::move(cartoon)), CompletionAction(std::move(completionAction)) {}
  bool Verify() const override { return true; }
  Cartoons::Cartoon Cartoon;
  std::function<void()> CompletionAction;
};

// The export screen's record: the cartoon to export and what to do after,
// told whether it reached the photo library.
class ExportVideoRequiredData : public IRequiredData {
 public:
  ExportVideoRequiredData(Cartoons::Cartoon cartoon, std::function<void(bool)> completion)
      : Cartoon(std::move(cartoon)), CompletionAction(std::move(completion)) {}
  bool Verify() const override { return true; }
  Cartoons::Cartoon Cartoon;
  std::function<void(bool didExport)> CompletionAction;
};

// The draw-character screen's record: whom to tell which character was
// drawn (its id, or -1 with CANCELLED), and the drawing and picker to
// start from (none: a new, empty drawing).
class DrawCharacterRequiredData : public IRequiredData {
 public:
  // The draw screen's progress indicator, which stays up into the extrude
  // screen until the figure is built.
  static constexpr const char* PROGRESS_INDICATOR_NAME = "ProgressIndicator";
  enum class EResult { SUCCEEDED = 0, CANCELLED = 1 };
  using CallbackType = std::function<void(int characterId, EResult result)>;

  explicit DrawCharacterRequiredData(CallbackType callback) : Callback(std::move(callback)) {}
  DrawCharacterRequiredData(std::optional<std::string> absCompPath, std::optional<std::string> absMatPath,
                            CallbackType callback)
      : Callback(std::move(callback)),
        AbsCompositeImagePath(std::move(absCompPath)),
        AbsMaterialImagePath(std::move(absMatPath)) {}
  bool Verify() const override { return static_cast<bool>(Callback); }
  CallbackType Callback;
  std::optional<std::string> AbsCompositeImagePath;
  std::optional<std::string> AbsMaterialImagePath;
};

}  // namespace Skitmaster
