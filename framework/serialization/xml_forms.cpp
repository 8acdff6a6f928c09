/*
 * Reads and writes vectors, rotations and orientations as XML, with numbers held in attributes.
 * Writing goes through SerializationHelpers, which appends a named element and lets the value fill
 * it. Reading goes through XmlReader, a cursor over elements that keeps the entered ones on the
 * _open stack. A value must take its attributes before ReadStartElement moves the cursor on, and
 * an element that was entered must be left with ReadEndElement once its children are consumed.
 */
#include "framework/serialization/xml_forms.h"

#include <charconv>
#include <cmath>

#include "engine/core/exception.h"
#include "framework/math/math_utils.h"

namespace Vorlo::Core::Serialization {

std::string FloatToText(float value) {
  char buf[32];
  // to_chars gives the shortest text that reads back as the same float and ignores the locale, so
  // 0.1f becomes "0.1". That text fits well within 32 characters.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

float TextToFloat(std::string_view text) {
  float value = 0.0f;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts no leading plus sign, so one is skipped here: "+1.5" reads as 1.5.
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The error code covers "two" and an out-of-range "1e999"; the pointer check refuses trailing
  // text, as in "1.5x".
  if (ec != std::errc() || ptr != last || text.empty()) {
    throw engine::ArgumentException("\"" + std::string(text) + "\" is not a number");
  }
  return value;
}

bool XmlReader::IsStartElement(std::string_view name) const {
  // Past the last child _current is a null node, whose type is not element, so this answers false
  // there without a separate check.
  return _current.type() == pugi::node_element && name == _current.name();
}

// Looks for child elements alone, so an element holding just text or a comment counts as empty and
// ReadStartElement steps over it.
bool XmlReader::IsEmptyElement() const { return !_current.find_child([](pugi::xml_node n) {
  return n.type() == pugi::node_element;
}); }

std::string XmlReader::GetAttribute(std::string_view name) const {
  // A string_view need not end in a zero, which the lookup by C string requires, hence the copy.
  const pugi::xml_attribute a = _current.attribute(std::string(name).c_str());
  if (!a) {
    throw engine::ArgumentException("the element \"" + std::string(_current.name()) + "\" has no attribute \"" +
                                    std::string(name) + "\"");
  }
  return a.value();
}

// Skips text and comments from the given node onwards, and returns a null node when no element is
// left.
pugi::xml_node XmlReader::NextElement(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

// An empty element is passed over entirely and never reaches _open, so it must not be matched with
// ReadEndElement. In <R><O/><Next/></R> the cursor goes from O to Next. Any other element is
// pushed, and the cursor goes to its first child element.
void XmlReader::ReadStartElement() {
  if (!_current) throw engine::ArgumentException("the reader stands on no element");
  if (IsEmptyElement()) {
    _current = NextElement(_current.next_sibling());
    return;
  }
  _open.push_back(_current);
  _current = NextElement(_current.first_child());
}

void XmlReader::ReadEndElement() {
  if (_open.empty()) throw engine::ArgumentException("no element is open");
  // A remaining child means the caller did not recognise it, so it is reported by name instead of
  // being skipped.
  if (_current) {
    throw engine::ArgumentException("unexpected element \"" + std::string(_current.name()) + "\" in \"" +
                                    _open.back().name() + "\"");
  }
  // The sibling is taken from the open element, so this has to come before the pop.
  _current = NextElement(_open.back().next_sibling());
  _open.pop_back();
}

std::string SerializableVector3::ToString() const {
  return FloatToText(_x) + ", " + FloatToText(_y) + ", " + FloatToText(_z);
}

void SerializableVector3::WriteXml(pugi::xml_node writer) const {
  writer.append_attribute(XmlElementX) = FloatToText(_x).c_str();
  writer.append_attribute(XmlElementY) = FloatToText(_y).c_str();
  writer.append_attribute(XmlElementZ) = FloatToText(_z).c_str();
}

void SerializableVector3::ReadXml(XmlReader& reader) {
  _x = TextToFloat(reader.GetAttribute(XmlElementX));
  _y = TextToFloat(reader.GetAttribute(XmlElementY));
  _z = TextToFloat(reader.GetAttribute(XmlElementZ));
  // For an element without child elements this moves to the next sibling, so the attributes have
  // to be read first.
  reader.ReadStartElement();
}

void SerializableQuaternion::WriteXml(pugi::xml_node writer) const {
  writer.append_attribute(XmlElementX) = FloatToText(_q.x).c_str();
  writer.append_attribute(XmlElementY) = FloatToText(_q.y).c_str();
  writer.append_attribute(XmlElementZ) = FloatToText(_q.z).c_str();
  writer.append_attribute(XmlElementW) = FloatToText(_q.w).c_str();
}

void SerializableQuaternion::ReadXml(XmlReader& reader) {
  // Read into locals first, so a missing or damaged attribute leaves _q as it was.
  const float x = TextToFloat(reader.GetAttribute(XmlElementX));
  const float y = TextToFloat(reader.GetAttribute(XmlElementY));
  const float z = TextToFloat(reader.GetAttribute(XmlElementZ));
  const float w = TextToFloat(reader.GetAttribute(XmlElementW));
  // The constructor takes w first, although the attributes are written with W last.
  _q = engine::Quaternion(w, x, y, z);
  reader.ReadStartElement();
}

const engine::Vector3 SerializableOrientation::DEFAULT_POSITION{0.0f, 0.0f, 0.0f};
const engine::Quaternion SerializableOrientation::DEFAULT_ROTATION{1.0f, 0.0f, 0.0f, 0.0f};

void SerializableOrientation::WriteOptionalVector3(pugi::xml_node writer, const char* name,
                                                   const engine::Vector3& value, const engine::Vector3& defaultValue) {
  // A value within the tolerance is left out, and reads back as exactly the default.
  if (!MathUtils::ApproximatelyEqual(value, defaultValue)) SerializationHelpers::WriteXmlElement(writer, name, value);
}

void SerializableOrientation::WriteOptionalQuaternion(pugi::xml_node writer, const char* name,
                                                      const engine::Quaternion& value,
                                                      const engine::Quaternion& defaultValue) {
  // Compared exactly, unlike positions, so even a tiny turn or the identity stored as w = -1 is
  // written.
  if (value.x != defaultValue.x || value.y != defaultValue.y || value.z != defaultValue.z ||
      value.w != defaultValue.w) {
    SerializationHelpers::WriteXmlElement(writer, name, value);
  }
}

engine::Vector3 SerializableOrientation::ReadOptionalVector3(XmlReader& reader, const char* name,
                                                             const engine::Vector3& defaultValue) {
  // When the name does not match, the cursor stays put, so the next optional child can be tried on
  // the same element.
  if (reader.IsStartElement(name)) return SerializationHelpers::ReadVector3Element(reader);
  return defaultValue;
}

engine::Quaternion SerializableOrientation::ReadOptionalQuaternion(XmlReader& reader, const char* name,
                                                                   const engine::Quaternion& defaultValue) {
  if (reader.IsStartElement(name)) return SerializationHelpers::ReadQuaternionElement(reader);
  return defaultValue;
}

// ReadXml tries the children in this same order; swapping them here would leave one unread and
// make its closing step throw.
void SerializableOrientation::WriteXml(pugi::xml_node writer) const {
  WriteOptionalVector3(writer, XmlElementPosition, Position, DEFAULT_POSITION);
  WriteOptionalQuaternion(writer, XmlElementRotation, Rotation, DEFAULT_ROTATION);
}

void SerializableOrientation::ReadXml(XmlReader& reader) {
  // Must be asked before ReadStartElement, which moves the cursor on to another element. An empty
  // element leaves both fields untouched, whereas in one with children a missing field gets its
  // default.
  const bool empty = reader.IsEmptyElement();
  reader.ReadStartElement();
  if (empty) return;
  Position = ReadOptionalVector3(reader, XmlElementPosition, DEFAULT_POSITION);
  Rotation = ReadOptionalQuaternion(reader, XmlElementRotation, DEFAULT_ROTATION);
  // The value is dropped, but the element has to be consumed or ReadEndElement would reject it.
  if (reader.IsStartElement(XmlElementUp)) SerializationHelpers::ReadVector3Element(reader);
  reader.ReadEndElement();
}

void SerializationHelpers::WriteXmlElement(pugi::xml_node writer, const char* elementName,
                                           const IXmlSerializable& serializable) {
  // The element is appended before its content, so an object that writes nothing still leaves an
  // empty one, such as <O/>.
  serializable.WriteXml(writer.append_child(elementName));
}

void SerializationHelpers::WriteXmlElement(pugi::xml_node writer, const char* elementName,
                                           const engine::Vector3& vector) {
  // Wrapping the vector selects the IXmlSerializable overload, which does the writing.
  WriteXmlElement(writer, elementName, SerializableVector3(vector));
}

void SerializationHelpers::WriteXmlElement(pugi::xml_node writer, const char* elementName,
                                           const engine::Quaternion& rotation) {
  WriteXmlElement(writer, elementName, SerializableQuaternion(rotation));
}

engine::Vector3 SerializationHelpers::ReadVector3Element(XmlReader& reader) {
  SerializableVector3 v;
  v.ReadXml(reader);
  return v.Vector();
}

engine::Quaternion SerializationHelpers::ReadQuaternionElement(XmlReader& reader) {
  SerializableQuaternion q;
  q.ReadXml(reader);
  return q.Quaternion();
}

}  // namespace Vorlo::Core::Serialization
