#pragma once
// The folders that exports write into, one for each attempt, under a root
// in the cache (the export screen's and the share flows' have a root each).
// A new attempt sweeps away whatever ended attempts left under its root and
// makes its own folder; the folder of an attempt whose exporter may still
// write stays until that attempt has ended. Main thread only.
#include <filesystem>
#include <string>

namespace Skitmaster::ExportAttemptFolders {

// Sweeps `root` of everything but the folders of running attempts, makes
// `root`/`name` and counts it as running until End. Throws when the folder
// cannot be made (a full disk), counting nothing.
std::filesystem::path Begin(const std::filesystem::path& root, const std::string& name);
// The attempt of `folder` has ended: nothing writes into it any more.
// False when it was not running (it had ended already).
bool End(const std::filesystem::path& folder);
// Removes an ended attempt's folder, logging what cannot go.
void Remove(const std::filesystem::path& folder);

}  // namespace Skitmaster::ExportAttemptFolders
