#pragma once
// The title card and the end credits of a cartoon: what they say and how
// they move, for the playback screen and for the title and credits clips of
// an export.
#include <optional>
#include <string>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "export/credits/end_credits.h"
#include "platform/tween/tween.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class SkitCanvas;

struct PlayerCredits {
  struct AccreditationInfo {
    std::string Slug;
    std::string Text_en;
  };
  struct AccreditationInfos {
    std::vector<AccreditationInfo> Accreditations;
  };

  static constexpr float FADE_TIME = 1.0f;
  static constexpr float DISPLAY_CREDIT_TIME = 1.5f;
  static constexpr float CREDITS_FADE_DURATION = 2.0f;
  static constexpr float END_CREDITS_ROLL_SPEED = 100.0f;
  static constexpr const char* ACCREDITATION_RESOURCE = "Credits/ThirdPartyCharacterAccreditation";

  static void SetupTitle(const Cartoons::Cartoon& cartoon, UIFontStyle* title, UIFontStyle* director);
  // Fades the card in, holds it and starts fading it out; ends one frame
  // after the fade-out began (the card is fully hidden a second later).
  static engine::FrameTask ShowTitle(engine::ui::CanvasGroup* titleCanvasGroup);
  // The card's alpha `t` seconds after ShowTitle began (from 0): the same
  // fades, for a title stepped frame by frame.
  static float TitleAlpha(float t);
  static void SetupEndCredits(const Cartoons::Cartoon& cartoon, EndCredits* endCredits);
  // The credit lines of the accreditation resource; nullopt when there is
  // none or it cannot be read (logged).
  static std::optional<std::vector<AccreditationInfo>> FindAccreditations();
  // Reads the accreditation text; throws for malformed YAML or unknown keys.
  static AccreditationInfos ParseAccreditations(const std::string& yaml);
  static void AddAccredidations(std::vector<std::string>& cast, const std::vector<Cartoons::Character>& castCharacters,
                                const std::vector<AccreditationInfo>& accredidations);
  static engine::SceneObject* AddCreditSection(const engine::SceneObject& sectionPrefab, const std::string& header,
                                               const std::vector<std::string>& items, engine::SceneObject* parent,
                                               int& siblingIndex);
  static void AdjustCreditsHeight(engine::SceneObject* credits);
  // Starts the roll of the credits up by their height; the tween may be
  // appended to a sequence.
  static platform::tween::Tween RollCredits(engine::ui::RectTransform* endCredits);
  // Where RollCredits has moved credits `height` units high from `start`,
  // `t` seconds into the roll.
  static engine::Vector2 RolledPosition(const engine::Vector2& start, float height, float t);
  // The roll's length in seconds for credits `height` units high.
  static float RollDuration(float height);
  // The roll's share of slowing down, in (0, 1], for a roll of `duration` s.
  static float FadeShare(float duration);
  static float CubicDecayFade(float fadeTime, float x);
  static float CubicDecay(float fadeTime, float x);
  static float CubicDecayCurve(float fadeTime, float time, float duration, float overshootOrAmplitude, float period);
  static engine::Vector3 CalcRenderQuadScale(const engine::render::Camera& camera, const SkitCanvas& skitCanvas);
};

}  // namespace Skitmaster
