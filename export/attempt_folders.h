#pragma once
// The folders that exports write into, one for each attempt, under a root
// in the cache (the export screen's and the share flows' have a root each).
// A new attempt sweeps away whatever ended attempts left under its root and
// makes its own folder; the folder of an attempt whose exporter may still
// write stays until that attempt has ended. The app makes one set of
// running attempts and hands it to the export screen and the share flows.
// Main thread only.
#include <filesystem>
#include <set>
#include <string>

namespace Skitmaster {

class ExportAttemptFolders {
 public:
  // Sweeps `root` of everything but the folders of running attempts, makes
  // `root`/`name` and counts it as running until End. Throws when the folder
  // cannot be made (a full disk), counting nothing.
  std::filesystem::path Begin(const std::filesystem::path& root, const std::string& name);
  // The attempt of `folder` has ended: nothing writes into it any more.
  // False when it was not running (it had ended already).
  bool End(const std::filesystem::path& folder);
  // A number no attempt of this set had before (from 1), to name one by.
  int NextNumber() { return ++_lastNumber; }
  // Removes an ended attempt's folder, logging what cannot go.
  static void Remove(const std::filesystem::path& folder);

 private:
  std::set<std::filesystem::path> _running;
  int _lastNumber = 0;
};

}  // namespace Skitmaster
