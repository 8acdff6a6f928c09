// The record screen's analytics of the cast of a take.
#include "screens/record/animation_controller.h"

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/cartoon_methods.h"
#include "data/db/app_queries.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {

using engine::Log;

// Reads the cast from the scene's rows, not from the stage, and needs a non-null _requiredData.
// After the count, a drawn character sends nothing unless it has a RemoteIdent, while one that is
// not drawn sends two events or three.
void AnimationController::LogCastAnalytics() {
  using QanalyticsEvents::Characters;
  using QanalyticsEvents::Record;
  namespace Q = Qanalytics::Extensions;
  Qanalytics::ILog* log = Qanalytics::Log::Instance();
  Cartoons::AppQueries db = Cartoons::AppDatabase();
  const std::vector<int> ids = Cartoons::CartoonSceneMethods::Characters(_requiredData->Scene);
  // The count is taken before missing rows are skipped, so with 4 ids and one row gone it reports
  // 4 while only 3 characters can be described.
  Q::ILogMethods::LogEvent(log, Record::CATEGORY, Record::NUMBER_OF_CHARACTERS,
                           Qanalytics::IntParameters{{"numberCharacters", static_cast<int>(ids.size())}});
  const Cartoons::AppMomentos momentos = db.state.Momentos();
  for (int id : ids) {
    const std::optional<Cartoons::Character> ch = Cartoons::AppDatabase().characters.Find(id);
    if (!ch) continue;  // its row is gone: nothing to tell
    if (!Cartoons::CharacterMethods::IsDrawn(*ch)) {
      const std::string slug = TextUtils::GetSlug(ch->BundleName.value_or(""));
      Q::ILogMethods::LogEvent(log, Characters::CATEGORY, Characters::STOCK,
                               Qanalytics::StringParameters{{"characterSlug", slug}});
      const bool colours = db.characters.HasCustomColors(id);
      const bool textures = db.characters.HasTextureReplaces(id);
      // Three values share one string: the slug "robot" with custom colours and no replaced
      // textures goes out as "robot-True-False".
      Q::ILogMethods::LogEvent(log, Characters::CATEGORY, Characters::STOCK_CUSTOMIZED,
                               Qanalytics::StringParameters{{"characterInfo", slug + "-" + (colours ? "True" : "False") +
                                                                                  "-" + (textures ? "True" : "False")}});
    }
    // This stands outside the branch above, so it covers drawn characters too. A character added
    // exactly at SessionStartTime counts as "False", because the comparison is strict.
    if (ch->RemoteIdent) {
      Q::ILogMethods::LogEvent(
          log, Characters::CATEGORY, Characters::DOWNLOADED_ASSET,
          Qanalytics::StringParameters{{"assetId", *ch->RemoteIdent},
                                       {"addedThisSession", ch->AddedTime > momentos.SessionStartTime ? "True" : "False"}});
    }
  }
}

}  // namespace Skitmaster
