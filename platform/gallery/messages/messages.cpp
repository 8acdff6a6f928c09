/*
 * Reads, writes, merges and prints protobuf messages through reflection, so the same code serves
 * different message types. Serialize and Merge pass their input through WithoutNegativeZeros,
 * which copies a message when it holds a negative zero and otherwise uses it as it is. ToText
 * masks secrets in a copy, so the caller's message stays unchanged. Unreadable payloads raise
 * InvalidMessageException; failures in writing or merging raise engine::ArgumentException.
 */
#include "platform/gallery/messages/messages.h"

#include <cmath>
#include <memory>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/util/json_util.h>

#include "engine/core/unicode.h"

namespace platform::gallery {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// The one secret the messages carry.
constexpr const char* kSecretField = "api_client_key";

// Calls `visit(field, index)` for every value of every set field of
// `message` (index -1 for a singular field), and goes into sub-messages.
template <class F>
void ForEachValue(const Message& message, F&& visit) {
  const Reflection* r = message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  r->ListFields(message, &fields);
  for (const FieldDescriptor* f : fields) {
    if (f->is_repeated()) {
      const int n = r->FieldSize(message, f);
      for (int i = 0; i < n; ++i) {
        visit(message, f, i);
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) ForEachValue(r->GetRepeatedMessage(message, f, i), visit);
      }
    } else {
      visit(message, f, -1);
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) ForEachValue(r->GetMessage(message, f), visit);
    }
  }
}

std::string TextOf(const Message& m, const FieldDescriptor* f, int index) {
  const Reflection* r = m.GetReflection();
  return index < 0 ? r->GetString(m, f) : r->GetRepeatedString(m, f, index);
}

// -0.0f compares equal to 0.0f, so the sign bit has to be looked at as well.
bool IsNegativeZero(float v) { return v == 0.0f && std::signbit(v); }

// Finds the negative zeros of `message` and its sub-messages; with `fix`
// (the same message, writable) also makes them zero. Float fields are looked
// at whether or not reflection counts them as set: whether a negative zero
// counts is the runtime's business. True when there were any.
bool NegativeZeros(const Message& message, Message* fix) {
  const auto* d = message.GetDescriptor();
  const Reflection* r = message.GetReflection();
  bool found = false;
  // Without fix one find is enough and the loop stops early; with fix it has to go through all the
  // fields.
  for (int i = 0; i < d->field_count() && (fix || !found); ++i) {
    const FieldDescriptor* f = d->field(i);
    const int n = f->is_repeated() ? r->FieldSize(message, f) : 1;
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
      for (int k = 0; k < n; ++k) {
        if (!IsNegativeZero(f->is_repeated() ? r->GetRepeatedFloat(message, f, k) : r->GetFloat(message, f))) continue;
        found = true;
        if (fix && f->is_repeated()) r->SetRepeatedFloat(fix, f, k, 0.0f);
        if (fix && !f->is_repeated()) r->SetFloat(fix, f, 0.0f);
      }
    } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && (f->is_repeated() || r->HasField(message, f))) {
      for (int k = 0; k < n; ++k) {
        const Message& sub = f->is_repeated() ? r->GetRepeatedMessage(message, f, k) : r->GetMessage(message, f);
        // Reached for sub-messages that are present, so MutableMessage does not bring an unset one
        // into being.
        Message* fixSub = !fix ? nullptr : f->is_repeated() ? r->MutableRepeatedMessage(fix, f, k) : r->MutableMessage(fix, f);
        // The recursive call stands before the || so that it runs even when found is already true.
        // The other way round, sub-messages after the first find would keep their negative zeros.
        found = NegativeZeros(sub, fixSub) || found;
      }
    }
  }
  return found;
}

// `message` itself, or a copy of it without negative zeros.
const Message& WithoutNegativeZeros(const Message& message, std::unique_ptr<Message>& copy) {
  // The result refers either to message or to the object held by copy, so the caller must keep
  // both alive while using it.
  if (!NegativeZeros(message, nullptr)) return message;
  copy.reset(message.New());
  copy->CopyFrom(message);
  NegativeZeros(*copy, copy.get());
  return *copy;
}

void MaskSecrets(Message& message) {
  const auto* d = message.GetDescriptor();
  const Reflection* r = message.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING && f->name() == kSecretField) {
      if (f->is_repeated()) {
        for (int k = 0; k < r->FieldSize(message, f); ++k) r->SetRepeatedString(&message, f, k, kMaskedText);
      } else if (!r->GetString(message, f).empty()) {
        // An empty key is left empty, so the printed text still shows that none was set.
        r->SetString(&message, f, kMaskedText);
      }
    } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      if (f->is_repeated()) {
        for (int k = 0; k < r->FieldSize(message, f); ++k) MaskSecrets(*r->MutableRepeatedMessage(&message, f, k));
      } else if (r->HasField(message, f)) {
        MaskSecrets(*r->MutableMessage(&message, f));
      }
    }
  }
}

}  // namespace

void ParseInto(Message& message, const Bytes* payload) {
  const std::string& type = message.GetDescriptor()->full_name();
  if (!payload) throw InvalidMessageException("no payload came for a " + type);
  if (payload->size() > kMaxPayloadSize) {
    throw InvalidMessageException("a payload of " + std::to_string(payload->size()) + " bytes is too large for a " +
                                  type + " (at most " + std::to_string(kMaxPayloadSize) + ")");
  }
  // The checks above throw before this point and leave the message as it was; from here on its old
  // content is gone.
  message.Clear();
  google::protobuf::io::CodedInputStream input(payload->data(), static_cast<int>(payload->size()));
  input.SetRecursionLimit(kMaxNesting);
  // The partial form does not insist on required fields. ConsumedEntireMessage also turns down
  // input where parsing stopped before a proper end. The message is cleared before the throw, so
  // the caller is not left with half-read content.
  if (!message.MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage()) {
    message.Clear();
    throw InvalidMessageException("the payload is not a " + type);
  }
  // Fields the schema does not know are dropped, so they are not written out again by a later
  // Serialize.
  message.DiscardUnknownFields();
}

Bytes Serialize(const Message& message) {
  ForEachValue(message, [](const Message& m, const FieldDescriptor* f, int index) {
    // Bytes fields share CPPTYPE_STRING with text but may hold any bytes, so the second test keeps
    // them out of the UTF-8 check.
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING && f->type() == FieldDescriptor::TYPE_STRING &&
        !engine::unicode::IsValidUtf8(TextOf(m, f, index))) {
      throw engine::ArgumentException("the text " + f->full_name() + " is not UTF-8");
    }
  });
  std::unique_ptr<Message> copy;
  const Message& clean = WithoutNegativeZeros(message, copy);
  // Measured on the cleaned message, because a plain zero may take no space where a negative zero
  // was written out.
  Bytes bytes(clean.ByteSizeLong());
  if (!clean.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw engine::ArgumentException("a " + message.GetDescriptor()->full_name() + " could not be written");
  }
  return bytes;
}

void Merge(Message& into, const Message& from) {
  if (into.GetDescriptor() != from.GetDescriptor()) {
    throw engine::ArgumentException("cannot merge a " + from.GetDescriptor()->full_name() + " into a " +
                                    into.GetDescriptor()->full_name());
  }
  // Merging a message into itself changes nothing here; protobuf's MergeFrom does not accept its
  // own object as the source.
  if (&into == &from) return;
  std::unique_ptr<Message> copy;
  const Message& source = WithoutNegativeZeros(from, copy);
  const auto* d = into.GetDescriptor();
  const Reflection* r = into.GetReflection();
  for (int i = 0; i < d->oneof_decl_count(); ++i) {
    const auto* oneof = d->oneof_decl(i);
    // MergeFrom would blend two sub-messages when both sides have the same oneof member set.
    // Clearing the target first makes the source's choice replace the old one whole. This covers
    // the oneofs of the message itself, not those in its sub-messages.
    if (r->HasOneof(source, oneof)) r->ClearOneof(&into, oneof);
  }
  into.MergeFrom(source);
}

std::string ToText(const Message& message) {
  std::unique_ptr<Message> masked(message.New());
  masked->CopyFrom(message);
  MaskSecrets(*masked);
  std::string json;
  if (!google::protobuf::util::MessageToJsonString(*masked, &json).ok()) {
    return "(a " + message.GetDescriptor()->full_name() + " that has no text form)";
  }
  return json;
}

}  // namespace platform::gallery
