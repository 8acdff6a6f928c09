#pragma once
// Imports of items the child added in the gallery: one task per import,
// started through an import method. The gallery's own method downloads the
// item's zip into a folder of the cache, hands it to an import function
// (the shared-item import of a character or a setting) and deletes the zip.
// A finished import is simply in the database; how an item came out is
// shown by the gallery on its card, or, when the gallery does not show it,
// a failure in an alert (NOT_ADDED_TITLE, NOT_ADDED_MESSAGE, "OK").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/gallery/tot_nest.h"

namespace Skitmaster::Assets {

class AssetImporter {
 public:
  enum class ImportState : std::int32_t { NOT_STARTED = 0, IN_PROGRESS = 1, FINISHED = 2, ERROR = 3, CANCELED = 4 };

  struct ImportTask {
    std::string AssetIdent;
    std::string ThumbnailPath;
    int CharacterId = -1;
    float Progress = 0.0f;
    ImportState State = ImportState::NOT_STARTED;
  };

  class IImportMethod {
   public:
    virtual ~IImportMethod() = default;
    // `gallery` is the importer's, which outlives the import.
    virtual void StartImport(std::shared_ptr<ImportTask> task, Sharing::ITotNest& gallery) = 0;
  };

  // Downloads through the gallery facade, then imports the zip.
  class MosaiqImporter : public IImportMethod {
   public:
    // (zip path, remote identifier) -> id of the row imported into the app
    // database.
    using ImportFunc = std::function<int(const std::string& zipPath, const std::string& remoteIdent)>;
    explicit MosaiqImporter(ImportFunc importFunc) : _importFunc(std::move(importFunc)) {}
    void StartImport(std::shared_ptr<ImportTask> task, Sharing::ITotNest& gallery) override;

   private:
    ImportFunc _importFunc;
  };

  // The cache subfolder that the gallery's downloads go to, each as
  // "<GUID>.zip" (and "<GUID>.zip.part" while it comes).
  static constexpr const char* DOWNLOADS_FOLDER = "gallery-downloads";
  static constexpr const char* NOT_ADDED_TITLE = "Oh no!";
  static constexpr const char* NOT_ADDED_MESSAGE = "Something from the gallery could not be added. Please try again!";
  // Deletes what a run cut off during a download or an import left there
  // (only those names); failures are logged.
  static void SweepDownloads();

  // The imports of a run from `gallery` (the app makes one, in its context,
  // over the built-in gallery).
  explicit AssetImporter(std::shared_ptr<Sharing::ITotNest> gallery) : _gallery(std::move(gallery)) {}
  // The gallery the child adds items in and the imports download from.
  Sharing::ITotNest& Gallery() const { return *_gallery; }
  // Tests: another gallery, for what opens and imports from now on.
  void SetGalleryForTesting(std::shared_ptr<Sharing::ITotNest> gallery) { _gallery = std::move(gallery); }
  // Records a new task for `assetIdent` and starts it; returns at once.
  void Import(const std::string& assetIdent, std::shared_ptr<IImportMethod> importMethod);
  // Keeps only the tasks not started or under way.
  void CleanupFinishedTasks();
  const std::vector<std::shared_ptr<ImportTask>>& Tasks() const { return _importTasks; }

 private:
  std::shared_ptr<Sharing::ITotNest> _gallery;
  std::vector<std::shared_ptr<ImportTask>> _importTasks;
};

const char* ToString(AssetImporter::ImportState state);

}  // namespace Skitmaster::Assets
