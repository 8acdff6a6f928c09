#pragma once
// The asset transform of the test seeding (DB::LoadCustomCharacter).
#include <string>

#include "data/db/db.h"
#include "data/share/cartoon_serializer.h"

namespace Cartoons {

class DB::CustomCharacterAssetTransform : public CartoonSerializer::IAssetTransform {
 public:
  static constexpr const char* FOLDER = "Characters";
  explicit CustomCharacterAssetTransform(std::string path) : Path(std::move(path)) {}
  // Copies Path + `relativePath` to the data folder's "Characters" +
  // `relativePath`; the stored path "Characters/" + `relativePath`. Both
  // joins go through the path check.
  Text Transform(const Text& relativePath) override;
  void CleanUpOnError() override {}

  std::string Path;
};

}  // namespace Cartoons
