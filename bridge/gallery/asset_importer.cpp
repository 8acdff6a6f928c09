/*
 * Runs gallery imports from request to clean-up. Import lists a task and hands it to its method,
 * which asks the gallery for a zip and returns; the gallery's callbacks then move the shared task
 * through its states, run the import function, report the outcome and delete the files. The task
 * is shared between the importer's list and those callbacks, so either may let go first.
 * SweepDownloads handles files whose completion callback never ran, and belongs before the first
 * import, since it matches files by name and cannot tell a live download from an old one.
 */
#include "bridge/gallery/asset_importer.h"

#include <filesystem>
#include <system_error>

#include "bridge/gallery/tot_nest.h"
#include "data/db/data_files.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"
#include "platform/dialogs/native_dialogs.h"
#include "platform/gallery/gallery_sdk.h"

namespace Skitmaster::Assets {

const char* ToString(AssetImporter::ImportState state) {
  switch (state) {
    case AssetImporter::ImportState::NOT_STARTED: return "NOT_STARTED";
    case AssetImporter::ImportState::IN_PROGRESS: return "IN_PROGRESS";
    case AssetImporter::ImportState::FINISHED: return "FINISHED";
    case AssetImporter::ImportState::ERROR: return "ERROR";
    case AssetImporter::ImportState::CANCELED: return "CANCELED";
  }
  // Reached only by a value outside the enumerators, such as one cast from 9.
  return "?";
}

namespace {

// The gallery reports every finished download as a success: a missing or
// empty file is a download that failed.
void RequireDownloadedFile(const std::string& zipPath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(zipPath, ec)) {
    throw engine::IOException("the download wrote no file at " + zipPath);
  }
  // On failure file_size returns the largest possible value, not 0, so ec has to be tested too,
  // after the call has set it.
  if (std::filesystem::file_size(zipPath, ec) == 0 || ec) {
    throw engine::IOException("the download wrote an empty file at " + zipPath);
  }
}

// The gallery shows how the item came out when it can (its card); else a
// failure is said in an alert.
void TellTheChild(const AssetImporter::ImportTask& task) {
  const bool added = task.State == AssetImporter::ImportState::FINISHED;
  bool shown = false;
  try {
    // With no SDK, or when reportItem throws, shown stays false and a failure can still reach the
    // alert below.
    if (auto sdk = platform::gallery::CurrentSdk()) shown = sdk->reportItem(task.AssetIdent, added);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // Success and cancellation never raise an alert; only a failure that the gallery did not show
  // goes on.
  if (added || shown || task.State == AssetImporter::ImportState::CANCELED) return;
  if (platform::dialogs::NativeDialogs::IsShowing()) return;
  platform::dialogs::NativeDialogs::ShowAlert(std::string(AssetImporter::NOT_ADDED_TITLE),
                                              std::string(AssetImporter::NOT_ADDED_MESSAGE), "OK");
}

}  // namespace

void AssetImporter::SweepDownloads() {
  try {
    const std::filesystem::path folder =
        std::filesystem::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / DOWNLOADS_FOLDER;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      // A GUID is 36 characters, so a finished name has 40 and a partial one 45. Anything else in
      // the folder is left alone.
      const bool own = name.size() > 36 && Cartoons::IsGuid(std::string_view(name).substr(0, 36)) &&
                       (name.substr(36) == ".zip" || name.substr(36) == ".zip.part");
      if (!own || !entry.is_regular_file(ec)) continue;
      engine::Log::Warning("deleting the interrupted gallery download " + entry.path().string());
      Cartoons::DeleteFileQuietly(entry.path());
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void AssetImporter::Import(const std::string& assetIdent, std::shared_ptr<IImportMethod> importMethod) {
  auto task = std::make_shared<ImportTask>();
  task->AssetIdent = assetIdent;
  // Listed before it starts, so the task is already in Tasks() if the method calls back at once.
  // With a null method it stays NOT_STARTED, and CleanupFinishedTasks keeps it.
  _importTasks.push_back(task);
  if (importMethod) importMethod->StartImport(task, *_gallery);
}

void AssetImporter::CleanupFinishedTasks() {
  std::vector<std::shared_ptr<ImportTask>> kept;
  for (const auto& task : _importTasks) {
    if (task->State == ImportState::NOT_STARTED || task->State == ImportState::IN_PROGRESS) kept.push_back(task);
  }
  _importTasks = std::move(kept);
}

void AssetImporter::MosaiqImporter::StartImport(std::shared_ptr<ImportTask> task, Sharing::ITotNest& gallery) {
  task->State = ImportState::IN_PROGRESS;
  const std::filesystem::path folder =
      std::filesystem::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / DOWNLOADS_FOLDER;
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  // Not fatal here: if the download then leaves no file, RequireDownloadedFile turns the import
  // into an ERROR.
  if (made) engine::Log::Warning("cannot make " + folder.string() + ": " + made.message());
  // A new GUID per download keeps two imports of the same item from writing to one file.
  const std::string zipPath = (folder / (Cartoons::NewGuid() + ".zip")).string();
  engine::Log::Info("start download:" + task->AssetIdent);
  // The callback takes its own copy, so it does not depend on this import method still existing
  // when the download ends.
  ImportFunc importFunc = _importFunc;
  gallery.Download(
      task->AssetIdent, zipPath,
      [task](std::int64_t soFar, std::int64_t total) {
        // Converted before dividing, because whole-number division would give 0 until the end: 256
        // of 1024 bytes gives 0.25.
        task->Progress = static_cast<float>(soFar) / static_cast<float>(total);
        engine::Log::Info("download progress:" + std::to_string(task->Progress));
      },
      [task, zipPath, importFunc](Sharing::DownloadResult result) {
        switch (result) {
          case Sharing::DownloadResult::SUCCESS:
            try {
              RequireDownloadedFile(zipPath);
              // If the import function throws, CharacterId keeps its -1 and the state becomes
              // ERROR, so FINISHED always comes with a returned id.
              task->CharacterId = importFunc(zipPath, task->AssetIdent);
              task->State = ImportState::FINISHED;
            } catch (const std::exception& e) {
              engine::Log::Exception(e);
              task->State = ImportState::ERROR;
            }
            break;
          case Sharing::DownloadResult::ERROR: task->State = ImportState::ERROR; break;
          case Sharing::DownloadResult::CANCELED: task->State = ImportState::CANCELED; break;
        }
        engine::Log::Info(std::string("download complete:") + ToString(task->State));
        // The state must be final by now, since it decides what the child is told.
        TellTheChild(*task);
        // Nothing of the download stays: the zip, and the part file that the
        // gallery writes the zip as until it is complete.
        for (const std::string& path : {zipPath, zipPath + ".part"}) {
          std::error_code ec;
          if (std::filesystem::exists(path, ec)) std::filesystem::remove(path, ec);
          if (ec) engine::Log::Warning("could not delete " + path + ": " + ec.message());
        }
      });
}

}  // namespace Skitmaster::Assets
