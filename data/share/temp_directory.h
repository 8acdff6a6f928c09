#pragma once
// TempDirectory: a folder of its own in the cache folder, named by a new
// GUID, for the work of one operation. The constructor makes nothing;
// disposing (or destroying) the object deletes the folder with all it
// holds, if it exists.
#include <string>

namespace Cartoons {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The cache folder joined with the GUID.
  const std::string& Path() const { return _path; }
  // Deletes the folder now; a failure is logged. Later calls do nothing.
  void Dispose();
  // Deletes the folders that a run cut off (a kill) left in the cache
  // folder while it extracted a shared item: GUID-named folders holding an
  // item database. Failures are logged.
  static void SweepLeftovers();

 private:
  std::string _path;
  bool _disposed = false;
};

}  // namespace Cartoons
