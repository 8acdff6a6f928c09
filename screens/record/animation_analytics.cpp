// The record screen's analytics of the cast of a take.
#include "screens/record/animation_controller.h"

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {

using Cartoons::DB;
using engine::Log;

void AnimationController::LogCastAnalytics() {
  using QanalyticsEvents::Characters;
  using QanalyticsEvents::Record;
  namespace Q = Qanalytics::Extensions;
  Qanalytics::ILog* log = Qanalytics::Log::Instance();
  auto& db = DB::Connection();
  const std::vector<int> ids = Cartoons::CartoonSceneMethods::Characters(_requiredData->Scene);
  Q::ILogMethods::LogEvent(log, Record::CATEGORY, Record::NUMBER_OF_CHARACTERS,
                           Qanalytics::IntParameters{{"numberCharacters", static_cast<int>(ids.size())}});
  const Cartoons::AppMomentos momentos = Cartoons::AppMomentos::GetMomentos(db);
  for (int id : ids) {
    const std::optional<Cartoons::Character> ch = Cartoons::CharacterMethods::CharacterWithId(id);
    if (!ch) continue;  // its row is gone: nothing to tell
    if (!Cartoons::CharacterMethods::IsDrawn(*ch)) {
      const std::string slug = TextUtils::GetSlug(ch->BundleName.value_or(""));
      Q::ILogMethods::LogEvent(log, Characters::CATEGORY, Characters::STOCK,
                               Qanalytics::StringParameters{{"characterSlug", slug}});
      const bool colours = db.Table<Cartoons::CharacterCustomColor>().Where(&Cartoons::CharacterCustomColor::CharacterId, id).Count() > 0;
      const bool textures =
          db.Table<Cartoons::CharacterTextureReplace>().Where(&Cartoons::CharacterTextureReplace::CharacterId, id).Count() > 0;
      Q::ILogMethods::LogEvent(log, Characters::CATEGORY, Characters::STOCK_CUSTOMIZED,
                               Qanalytics::StringParameters{{"characterInfo", slug + "-" + (colours ? "True" : "False") +
                                                                                  "-" + (textures ? "True" : "False")}});
    }
    if (ch->RemoteIdent) {
      Q::ILogMethods::LogEvent(
          log, Characters::CATEGORY, Characters::DOWNLOADED_ASSET,
          Qanalytics::StringParameters{{"assetId", *ch->RemoteIdent},
                                       {"addedThisSession", ch->AddedTime > momentos.SessionStartTime ? "True" : "False"}});
    }
  }
}

}  // namespace Skitmaster
