// The importer of gallery items over a facade double that writes what a
// download may leave: nothing, an empty file, a file and its part file, or
// a whole file. Only a whole file reaches the import function; every task
// ends FINISHED, ERROR or CANCELED, and nothing of the download stays in
// the cache folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "bridge/gallery/asset_importer.h"
#include "bridge/gallery/tot_nest.h"
#include "data/db/data_files.h"
#include "data/share/temp_directory.h"
#include "data/testing/data_fixture.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster::Assets {
namespace {

namespace fs = std::filesystem;
using Sharing::DownloadResult;
using State = AssetImporter::ImportState;

// A gallery whose downloads leave `written` at the path and answer `result`.
class DownloadDouble : public Sharing::MockTotNest {
 public:
  // What lies on disk is chosen apart from the answer, so a case can pair a file with a failure:
  // "failed" leaves a zip and its part file and then answers ERROR.
  enum class Leaves { Nothing, EmptyFile, WholeFile, FileAndPart };
  // Everything happens inside this call: files first, then progress, then the completion. The
  // tests rely on that order and check the task as soon as Import returns, without running frames.
  void Download(const std::string& resourceName, const std::string& filePath, ProgressAction progress,
                CompletionAction completion) override {
    names.push_back(resourceName);
    paths.push_back(filePath);
    // Opening the stream already creates the file; with nothing written, its length stays 0.
    if (leaves == Leaves::EmptyFile) std::ofstream(filePath).flush();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // completion runs.
    if (leaves == Leaves::WholeFile || leaves == Leaves::FileAndPart) std::ofstream(filePath) << "zip bytes";
    if (leaves == Leaves::FileAndPart) std::ofstream(PartFileOf(filePath)) << "half";
    // A total of 0 stands for a length not yet known, and the importer must get past it without a
    // usable ratio. The next report, 3 of 4, gives the 0.75 the test expects.
    progress(0, 0);
    progress(3, 4);
    completion(result);
  }
  static std::string PartFileOf(const std::string& path) { return path + ".part"; }
  Leaves leaves = Leaves::WholeFile;
  DownloadResult result = DownloadResult::SUCCESS;
  std::vector<std::string> names, paths;
};

class AssetImporterTest : public engine::testing::EngineTest {
 protected:
  // Starts one import and returns its task, which is taken to be the last in Tasks(). The import
  // function hands back 41, a value that can't be confused with the -1 of a task that imported
  // nothing.
  std::shared_ptr<AssetImporter::ImportTask> ImportOne(const std::string& name) {
    importer_.Import(name, std::make_shared<AssetImporter::MosaiqImporter>(
                               [this](const std::string& zip, const std::string& remoteIdent) {
                                 // Recorded before the throw, so a broken zip still counts as a
                                 // call.
                                 imported.push_back({zip, remoteIdent});
                                 if (failImport) throw std::runtime_error("a broken zip");
                                 return 41;
                               }));
    return importer_.Tasks().back();
  }
  // Lists files only, so an empty downloads folder may remain. Paths are relative to the cache and
  // use forward slashes on every platform.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder_.cache())) {
      if (!e.is_directory()) files.push_back(fs::relative(e.path(), folder_.cache()).generic_string());
    }
    return files;
  }
  // Declaration order matters: the folder and the gallery are built before the importer that is
  // given the gallery, and destroyed after it.
  Cartoons::testing::TempDataFolder folder_;
  std::shared_ptr<DownloadDouble> gallery_ = std::make_shared<DownloadDouble>();
  AssetImporter importer_{gallery_};
  std::vector<std::pair<std::string, std::string>> imported;
  bool failImport = false;
};

TEST_F(AssetImporterTest, OnlyAWholeDownloadIsImportedAndTheCacheKeepsNothingOfIt) {
  using Leaves = DownloadDouble::Leaves;
  struct Case {
    const char* name;
    Leaves leaves;
    DownloadResult result;
    bool failImport;
    State state;
    int id;
    bool importCalled;
  };
  const Case cases[] = {
      {"whole", Leaves::WholeFile, DownloadResult::SUCCESS, false, State::FINISHED, 41, true},
      {"with-part-file", Leaves::FileAndPart, DownloadResult::SUCCESS, false, State::FINISHED, 41, true},
      {"nothing-written", Leaves::Nothing, DownloadResult::SUCCESS, false, State::ERROR, -1, false},
      {"empty-file", Leaves::EmptyFile, DownloadResult::SUCCESS, false, State::ERROR, -1, false},
      {"broken-zip", Leaves::WholeFile, DownloadResult::SUCCESS, true, State::ERROR, -1, true},
      {"failed", Leaves::FileAndPart, DownloadResult::ERROR, false, State::ERROR, -1, false},
      {"cancelled", Leaves::WholeFile, DownloadResult::CANCELED, false, State::CANCELED, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gallery_->leaves = c.leaves;
    gallery_->result = c.result;
    failImport = c.failImport;
    // Only this list is emptied per case. The gallery's names and paths keep growing, because the
    // check after the loop compares the paths of all cases.
    imported.clear();
    engine::testing::LogCapture log;
    const auto task = ImportOne(c.name);
    EXPECT_EQ(task->AssetIdent, c.name);
    EXPECT_EQ(task->State, c.state);
    EXPECT_EQ(task->CharacterId, c.id);
    // The last report stays as it was, 3 / 4 = 0.75, in failed and cancelled tasks as well as
    // finished ones.
    EXPECT_FLOAT_EQ(task->Progress, 0.75f);
    ASSERT_EQ(gallery_->names.back(), c.name);
    const fs::path zip = gallery_->paths.back();
    EXPECT_EQ(zip.parent_path(), folder_.cache() / AssetImporter::DOWNLOADS_FOLDER);
    EXPECT_EQ(zip.extension(), ".zip");
    // The stem has the length of a GUID's text: 32 hex digits and 4 hyphens.
    EXPECT_EQ(zip.stem().string().size(), 36u);
    ASSERT_EQ(imported.size(), c.importCalled ? 1u : 0u);
    if (c.importCalled) {
      EXPECT_EQ(imported[0], std::make_pair(zip.string(), std::string(c.name)));
    }
    EXPECT_EQ(log.CountContaining(engine::LogType::Info, std::string("download complete:") + ToString(c.state)), 1);
    // An exception is expected where the gallery answered SUCCESS but the import still failed:
    // nothing written, an empty file or a broken zip.
    if (c.state == State::ERROR && c.result == DownloadResult::SUCCESS) {
      EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
    }
    // front() is evaluated only when the expectation fails, so it is not called on an empty list.
    EXPECT_TRUE(CacheFiles().empty()) << CacheFiles().front();
  }
  // Every download went to a path of its own.
  std::set<std::string> distinct(gallery_->paths.begin(), gallery_->paths.end());
  EXPECT_EQ(distinct.size(), gallery_->paths.size());
}

// What a kill during a download or an import leaves (its zip, its part
// file, the item's extraction folder) goes at the next start; other files
// stay.
TEST_F(AssetImporterTest, TheStartUpSweepRemovesOnlyInterruptedDownloads) {
  const fs::path downloads = folder_.cache() / AssetImporter::DOWNLOADS_FOLDER;
  fs::create_directories(downloads);
  const std::string guid = Cartoons::NewGuid(), other = Cartoons::NewGuid();
  std::ofstream(downloads / (guid + ".zip")) << "zip";
  std::ofstream(downloads / (other + ".zip.part")) << "part";
  // It has the right folder and extension, but its stem is not a GUID, so it must survive.
  std::ofstream(downloads / "keep.zip") << "not a download's name";
  fs::create_directories(folder_.cache() / guid / "custom-characters");
  std::ofstream(folder_.cache() / guid / "database.db") << "item";
  fs::create_directories(folder_.cache() / other);
  // This folder has a GUID for a name just like the item's, but holds none of an item's content.
  // It shows that the name alone is not enough for removal.
  std::ofstream(folder_.cache() / other / "film.mp4") << "not an item's";
  AssetImporter::SweepDownloads();
  Cartoons::TempDirectory::SweepLeftovers();
  const auto files = CacheFiles();
  // Directory iteration has no fixed order, so the files are compared as a set.
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()),
            (std::set<std::string>{std::string(AssetImporter::DOWNLOADS_FOLDER) + "/keep.zip", other + "/film.mp4"}));
}

}  // namespace
}  // namespace Skitmaster::Assets
