#pragma once
// A gallery item the child added: what kind of shared item it is and the
// name the gallery downloads it by. The fields and accessors are those of
// the gallery's message, so that the message can take its place.
#include <string>

namespace quorva::mosaiq::v1 {

class Asset {
 public:
  const std::string& content_type() const { return content_type_; }
  void set_content_type(std::string value) { content_type_ = std::move(value); }
  const std::string& resource_name() const { return resource_name_; }
  void set_resource_name(std::string value) { resource_name_ = std::move(value); }

 private:
  std::string content_type_;
  std::string resource_name_;
};

}  // namespace quorva::mosaiq::v1
