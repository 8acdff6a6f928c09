#pragma once
// An item shared into the gallery, as the app sees it, and the small
// holders that the gallery's listings and failures come in.
#include <string>
#include <utility>

#include "platform/gallery/messages/messages.h"
#include "data/db/data_files.h"

namespace Skitmaster {

class ICreation {
 public:
  virtual ~ICreation() = default;
  // The gallery's identifier of the item.
  virtual std::string Id() const = 0;
  virtual std::string Title() const = 0;
  virtual std::string Description() const = 0;
};

}  // namespace Skitmaster

namespace Sharing {

using Skitmaster::ICreation;

// A creation the gallery described.
class RealCreation : public ICreation {
 public:
  explicit RealCreation(quorva::mosaiq::v1::Creation creation) : _creation(std::move(creation)) {}
  std::string Id() const override { return _creation.name(); }
  std::string Title() const override { return _creation.title(); }
  std::string Description() const override { return _creation.description(); }

 private:
  quorva::mosaiq::v1::Creation _creation;
};

// A creation made up for development, under a new GUID.
class MockCreation : public ICreation {
 public:
  MockCreation() : _id(Cartoons::NewGuid()) {}
  std::string Id() const override { return _id; }
  std::string Title() const override { return _title; }
  std::string Description() const override { return _description; }
  void SetId(std::string id) { _id = std::move(id); }
  void SetTitle(std::string title) { _title = std::move(title); }
  void SetDescription(std::string description) { _description = std::move(description); }

 private:
  std::string _id, _title, _description;
};

// A paging token of a listing.
struct Token {
  explicit Token(std::string string) : String(std::move(string)) {}
  std::string String;
};

// The text of a gallery failure.
struct Error {
  explicit Error(std::string string) : String(std::move(string)) {}
  std::string String;
};

}  // namespace Sharing
