/*
 * Fills in a cartoon's opening title and end credits and computes how both move over time.
 * SetupEndCredits adds the sections to an EndCredits column and then fixes its height, which sets
 * the length of the roll, so it has to run before RollCredits. The title fade and the roll each
 * exist in two forms, one played by tweens and one computed for a given time, and the two forms
 * need to stay in agreement. The accreditations are optional extra lines read from a YAML
 * resource.
 */
#include "export/credits/player_credits.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "data/db/cartoon_methods.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "framework/localisation/localized.h"
#include "framework/localisation/text_resources.h"
#include "platform/tween/ui_tweens.h"
#include "stage/canvas/skit_canvas.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::ui::LayoutElement;
using engine::ui::RectTransform;

namespace {

// The fixed lines of the credits: the people who kept the crew fed, and
// the company that flew everyone in.
const char* const kCraftServices[] = {"Chef Noodle McSnack", "Granny Crumbcake"};
const char* const kAirTransportation = "Paper Plane Express";

// Puts line breaks between items only, so the last line adds no empty row to the measured height.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += '\n';
    out += items[i];
  }
  return out;
}

// A key that is present but has no value is null in YAML, not a scalar, and is refused like a
// missing one.
std::string RequiredScalar(const YAML::Node& node, const char* key) {
  const YAML::Node value = node[key];
  if (!value || !value.IsScalar()) throw std::runtime_error(std::string("accreditation without ") + key);
  return value.Scalar();
}

// Turns a misspelt key into an error instead of a silently ignored entry.
void RefuseUnknownKeys(const YAML::Node& map, std::initializer_list<const char*> known) {
  for (const auto& entry : map) {
    const std::string key = entry.first.Scalar();
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
      throw std::runtime_error("unknown key '" + key + "' in the accreditations");
    }
  }
}

}  // namespace

void PlayerCredits::SetupTitle(const Cartoons::Cartoon& cartoon, UIFontStyle* title, UIFontStyle* director) {
  if (title) title->SetTextString(Cartoons::CartoonPresentableNames::PresentableTitle(cartoon));
  if (director) director->SetTextString(Cartoons::CartoonPresentableNames::PresentableDirector(cartoon));
}

engine::FrameTask PlayerCredits::ShowTitle(engine::ui::CanvasGroup* titleCanvasGroup) {
  // The group may go away while the coroutine is suspended, so it is held in a Ref and tested
  // again after the waits.
  engine::Ref<engine::ui::CanvasGroup> group(titleCanvasGroup);
  if (!group) co_return;
  const platform::tween::Tween fadeIn = platform::tween::FadeTo(group.Get(), 1.0f, FADE_TIME);
  auto fadedIn = fadeIn.WaitForCompletion();
  co_await fadedIn;
  co_await engine::Seconds(DISPLAY_CREDIT_TIME);
  if (!group) co_return;
  // This fade is not awaited: the task ends about a frame later, while the title is still fading
  // out.
  platform::tween::FadeTo(group.Get(), 0.0f, FADE_TIME);
  co_await engine::NextFrame();
}

// Gives the opacity ShowTitle reaches at time t: rising during FADE_TIME, 1 during
// DISPLAY_CREDIT_TIME, then falling for another FADE_TIME. The negated comparison also sends a NaN
// time to 0.
float PlayerCredits::TitleAlpha(float t) {
  using platform::tween::Evaluate;
  using platform::tween::kDefaultEase;
  if (!(t > 0.0f)) return 0.0f;
  if (t < FADE_TIME) return Evaluate(kDefaultEase, t, FADE_TIME);
  const float out = t - FADE_TIME - DISPLAY_CREDIT_TIME;
  if (!(out > 0.0f)) return 1.0f;
  return 1.0f - Evaluate(kDefaultEase, std::min(out, FADE_TIME), FADE_TIME);
}

void PlayerCredits::SetupEndCredits(const Cartoons::Cartoon& cartoon, EndCredits* endCredits) {
  using Cartoons::CartoonMethods;
  using Cartoons::CartoonPresentableNames;
  if (!endCredits || !endCredits->SectionPrefab()) return;
  if (UIFontStyle* title = endCredits->Title()) title->SetTextString(CartoonPresentableNames::PresentableTitle(cartoon));

  SceneObject* parent = endCredits->sceneObject();
  const SceneObject& prefab = *endCredits->SectionPrefab();
  // Children 0 and 1 are the title and the stars. AddCreditSection advances the index by
  // reference, so sections appear in the order of the calls.
  int siblingIndex = 2;
  AddCreditSection(prefab, Localized::Str("DIRECTED BY"), {CartoonPresentableNames::PresentableDirector(cartoon)}, parent,
                   siblingIndex);

  std::vector<std::string> names;
  std::vector<Cartoons::Character> named;
  for (auto& character : CartoonMethods::Cast(cartoon)) {
    // Characters without an English name are left out of both lists, so they cannot bring in an
    // accreditation either.
    if (!character.HumanReadableName_en || character.HumanReadableName_en->empty()) continue;
    names.push_back(*character.HumanReadableName_en);
    named.push_back(std::move(character));
  }
  // Has to come before the STARRING section is built, since the extra lines are appended to the
  // names. Without usable accreditations the credits simply go on without them.
  if (const auto accreditations = FindAccreditations()) AddAccredidations(names, named, *accreditations);
  AddCreditSection(prefab, "STARRING", names, parent, siblingIndex);

  AddCreditSection(prefab, Localized::Str("SHOT ON LOCATION AT"), CartoonMethods::Settings(cartoon), parent,
                   siblingIndex);
  AddCreditSection(prefab, Localized::Str("CRAFT SERVICES BY"),
                   {Localized::Str(kCraftServices[0]), Localized::Str(kCraftServices[1])}, parent, siblingIndex);
  AddCreditSection(prefab, Localized::Str("AIR TRANSPORTATION BY"), {Localized::Str(kAirTransportation)}, parent,
                   siblingIndex);
  // Comes last because it adds up the minimum heights that the sections have just been given.
  AdjustCreditsHeight(parent);
}

// An empty document or an empty list gives no entries. Anything malformed throws, so one bad entry
// discards the whole list.
PlayerCredits::AccreditationInfos PlayerCredits::ParseAccreditations(const std::string& yaml) {
  const YAML::Node root = YAML::Load(yaml);
  AccreditationInfos infos;
  if (root.IsNull()) return infos;
  if (!root.IsMap()) throw std::runtime_error("the accreditations are not a mapping");
  RefuseUnknownKeys(root, {"Accreditations"});
  const YAML::Node list = root["Accreditations"];
  if (!list || list.IsNull()) return infos;
  if (!list.IsSequence()) throw std::runtime_error("Accreditations is not a list");
  for (const auto& item : list) {
    if (!item.IsMap()) throw std::runtime_error("an accreditation is not a mapping");
    RefuseUnknownKeys(item, {"Slug", "Text_en"});
    infos.Accreditations.push_back({RequiredScalar(item, "Slug"), RequiredScalar(item, "Text_en")});
  }
  return infos;
}

std::optional<std::vector<PlayerCredits::AccreditationInfo>> PlayerCredits::FindAccreditations() {
  const std::optional<std::string> text = TextResources::Load(ACCREDITATION_RESOURCE);
  if (!text) return std::nullopt;
  try {
    AccreditationInfos infos = ParseAccreditations(*text);
    std::ostringstream form;
    form << "AccreditationInfos { Accreditations: [";
    for (std::size_t i = 0; i < infos.Accreditations.size(); ++i) {
      form << (i ? ", " : "") << "{ Slug: " << infos.Accreditations[i].Slug << ", Text_en: " << infos.Accreditations[i].Text_en
           << " }";
    }
    form << "] }";
    engine::Log::Info("accredidations:" + form.str());
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(infos.Accreditations);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    return std::nullopt;
  }
}

void PlayerCredits::AddAccredidations(std::vector<std::string>& cast, const std::vector<Cartoons::Character>& castCharacters,
                                         const std::vector<AccreditationInfo>& accredidations) {
  for (const AccreditationInfo& credit : accredidations) {
    // The slug is matched as a prefix: "robot" fits a bundle "robot_blue" but not "big_robot". A
    // credit is added once, however many characters match it.
    const bool applies = std::any_of(castCharacters.begin(), castCharacters.end(), [&](const Cartoons::Character& c) {
      return c.BundleName && c.BundleName->starts_with(credit.Slug);
    });
    if (!applies) continue;
    // Join puts its own break on either side of this one, so three breaks in a row leave two blank
    // lines above the credit.
    cast.emplace_back("\n");
    cast.push_back(credit.Text_en);
  }
}

SceneObject* PlayerCredits::AddCreditSection(const SceneObject& sectionPrefab, const std::string& header,
                                                const std::vector<std::string>& items, SceneObject* parent,
                                                int& siblingIndex) {
  SceneObject* section = SceneObject::Instantiate(sectionPrefab, parent, false);
  const auto& children = section->children();
  auto* headerStyle = children.at(0)->GetComponent<UIFontStyle>();
  auto* linesStyle = children.at(1)->GetComponent<UIFontStyle>();
  headerStyle->SetTextString(header);
  // The text must be set before the preferred height is asked for below, or the template's text
  // would be measured.
  linesStyle->SetTextString(Join(items));
  auto* linesText = children[1]->GetComponent<engine::ui::Text>();
  auto* linesRect = children[1]->GetComponent<RectTransform>();
  auto* headerRect = children[0]->GetComponent<RectTransform>();
  const float linesHeight = items.empty() ? 0.0f : linesText->GetPreferredHeight(linesRect->sizeDelta().x);
  linesRect->SetSizeDelta(engine::Vector2(linesRect->sizeDelta().x, linesHeight));
  section->GetComponent<LayoutElement>()->SetMinHeight(linesHeight + headerRect->sizeDelta().y);
  // Moves the new section in front of "THE END", which has to stay the last child.
  section->SetSiblingIndex(siblingIndex);
  ++siblingIndex;
  return section;
}

void PlayerCredits::AdjustCreditsHeight(SceneObject* credits) {
  if (!credits) return;
  float h = 0.0f;
  int count = 0;
  for (const auto& child : credits->children()) {
    if (const auto* element = child->GetComponent<LayoutElement>()) h += std::max(0.0f, element->minHeight());
    ++count;
  }
  const auto* layout = credits->GetComponent<engine::ui::VerticalLayoutGroup>();
  // One spacing is counted per child. Title 150, stars 70, one section of 176 and a tail of 600
  // make 996, and 4 * 36 brings the column to 1140.
  h += static_cast<float>(count) * (layout ? layout->spacing() : 0.0f);
  auto* rect = credits->GetComponent<RectTransform>();
  rect->SetSizeDelta(engine::Vector2(rect->sizeDelta().x, h));
}

// Gives the place RollCredits reaches at time t, from the same duration, share and curve. The
// clamp holds the column at its end once the roll is over.
engine::Vector2 PlayerCredits::RolledPosition(const engine::Vector2& start, float height, float t) {
  const float d = RollDuration(height);
  const float e = CubicDecayCurve(FadeShare(d), std::clamp(t, 0.0f, d), d, 0.0f, 0.0f);
  return platform::tween::TweenLerp(start, engine::Vector2(0.0f, height), e);
}

// The roll speed is thus the average over the whole roll; the steady part runs somewhat faster to
// make up for the slow end.
float PlayerCredits::RollDuration(float height) { return std::max(0.0f, height) / END_CREDITS_ROLL_SPEED; }

float PlayerCredits::FadeShare(float duration) {
  // A roll shorter than the fade slows down over its whole length; a share
  // above 1 would make the column jump at the start.
  if (!(duration > 0.0f)) return 1.0f;
  return std::min(1.0f, CREDITS_FADE_DURATION / duration);
}

platform::tween::Tween PlayerCredits::RollCredits(RectTransform* endCredits) {
  const float h = endCredits->sizeDelta().y;
  const float d = RollDuration(h);
  const float f = FadeShare(d);
  platform::tween::Tween roll = platform::tween::AnchorPosTo(endCredits, engine::Vector2(0.0f, h), d);
  // The share is captured by value because the tween calls this after RollCredits has returned.
  roll.SetEase([f](float time, float duration, float overshoot, float period) {
    return CubicDecayCurve(f, time, duration, overshoot, period);
  });
  return roll;
}

// Follows x up to 1 - fadeTime, where c is 0, then subtracts a growing cubic term. The slope is 1
// - (c / fadeTime)^2, so it falls smoothly from 1 to 0 at x = 1, where the value is 1 - fadeTime /
// 3.
float PlayerCredits::CubicDecayFade(float fadeTime, float x) {
  const float c = x - (1.0f - fadeTime);
  return x + c * c * c * ((-1.0f / (fadeTime * fadeTime)) / 3.0f);
}

// Divides by the curve's end value so that the result reaches exactly 1. For a share of 0.25 the
// end is about 0.917, so x = 0.5 gives about 0.545. The lower bound on the share avoids a division
// by zero in CubicDecayFade.
float PlayerCredits::CubicDecay(float fadeTime, float x) {
  const float f = std::clamp(fadeTime, 1e-6f, 1.0f);
  const float end = CubicDecayFade(f, 1.0f);
  // Both branches give the same value at the switch point, so the motion has no jump there.
  if (static_cast<double>(x) < 1.0 - static_cast<double>(f)) return x / end;
  return CubicDecayFade(f, x) / end;
}

float PlayerCredits::CubicDecayCurve(float fadeTime, float time, float duration, float, float) {
  // A roll without length counts as finished, which puts the column at its end position.
  if (!(duration > 0.0f)) return 1.0f;
  return CubicDecay(fadeTime, time / duration);
}

engine::Vector3 PlayerCredits::CalcRenderQuadScale(const engine::render::Camera& camera, const SkitCanvas& skitCanvas) {
  const float s = camera.orthographicSize();
  const auto& texture = skitCanvas.RenderTexture();
  const float w = texture ? static_cast<float>(texture->width()) : 0.0f;
  const float h = texture ? static_cast<float>(texture->height()) : 0.0f;
  // The quad is 2 * s tall and takes the texture's proportions: s = 5 with a 1920 by 1080 texture
  // gives about 17.78 by 10. Without a texture, or with one of height 0, the width is 0 and
  // nothing is divided by zero.
  return engine::Vector3(h > 0.0f ? 2.0f * s * w / h : 0.0f, 2.0f * s, 1.0f);
}

}  // namespace Skitmaster
