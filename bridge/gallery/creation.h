#pragma once
// An item the child shared into the gallery: what the gallery knows it by.
#include <string>

namespace Skitmaster {

class ICreation {
 public:
  virtual ~ICreation() = default;
  // The gallery's identifier of the item (a GUID).
  virtual std::string Id() const = 0;
};

}  // namespace Skitmaster
