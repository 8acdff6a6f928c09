#pragma once
// The gallery's messages as the app and the gallery service pass them: the
// generated classes of the resource, colour and adapter schemas, and the one
// way each side turns bytes into a message and back.
//
// Reading: a payload that is absent fails, an empty one is the empty message;
// a payload over kMaxPayloadSize, bytes that are not a message of the class,
// sub-messages nested deeper than kMaxNesting and text that is not UTF-8 all
// fail with InvalidMessageException. Fields the class does not declare are
// dropped. Writing refuses text that is not UTF-8 and writes a negative zero
// as zero (that is, not at all). Merging another message of the class
// replaces a oneof member instead of merging into it. The text form (JSON,
// for logs) never shows the gallery's API client key.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/exception.h"
#include "kids/mosaiq/adapter/adapter.pb.h"
#include "quorva/mosaiq/v1/resources.pb.h"
#include "quorva/type/color.pb.h"

namespace platform::gallery {

using Bytes = std::vector<std::uint8_t>;

// Answers are tens of bytes; anything far larger is refused unread.
inline constexpr std::size_t kMaxPayloadSize = 64 * 1024;
// Sub-messages inside sub-messages, at most this deep.
inline constexpr int kMaxNesting = 64;
// What the text form shows in place of a secret.
inline constexpr const char* kMaskedText = "(hidden)";

// Bytes that are not a message of the class asked for, or none at all.
class InvalidMessageException : public engine::IOException {
 public:
  using engine::IOException::IOException;
};

// Replaces `message` with the one in `payload` (null: absent).
void ParseInto(google::protobuf::Message& message, const Bytes* payload);

template <class M>
M Parse(const Bytes& payload) {
  M message;
  ParseInto(message, &payload);
  return message;
}
template <class M>
M Parse(const std::optional<Bytes>& payload) {
  M message;
  ParseInto(message, payload ? &*payload : nullptr);
  return message;
}

// The message in the standard encoding. Throws engine::ArgumentException
// when a text of it is not UTF-8.
Bytes Serialize(const google::protobuf::Message& message);

// Merges `from` into `into` (the same class): set fields replace, sub-messages
// merge, lists append, and a oneof member set in `from` replaces the member
// `into` holds.
void Merge(google::protobuf::Message& into, const google::protobuf::Message& from);

// The message's JSON form for logs, with the API client key masked.
std::string ToText(const google::protobuf::Message& message);

}  // namespace platform::gallery
