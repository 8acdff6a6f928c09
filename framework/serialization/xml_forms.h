#pragma once
// XML forms of a vector, a rotation, and a position with a rotation, over
// pugixml. A writer is the element to write into; a reader is a cursor that
// stands on one element and moves through the document as the forms read.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Vorlo::Core::Serialization {

// Floats as their shortest round-trip text, independent of the locale.
std::string FloatToText(float value);
// Throws engine::ArgumentException for text that is not a whole float.
float TextToFloat(std::string_view text);

class XmlReader {
 public:
  // Stands on `node` (an element).
  explicit XmlReader(pugi::xml_node node) : _current(node) {}
  pugi::xml_node Current() const { return _current; }
  bool IsStartElement(std::string_view name) const;
  // No child elements: the start tag is the whole element.
  bool IsEmptyElement() const;
  // Throws engine::ArgumentException when the attribute is missing.
  std::string GetAttribute(std::string_view name) const;
  // Enters the element (its first child), or passes over an empty one.
  void ReadStartElement();
  // Leaves the element entered last and moves past it.
  void ReadEndElement();

 private:
  static pugi::xml_node NextElement(pugi::xml_node node);
  pugi::xml_node _current;
  std::vector<pugi::xml_node> _open;
};

class IXmlSerializable {
 public:
  virtual ~IXmlSerializable() = default;
  virtual void WriteXml(pugi::xml_node writer) const = 0;
  virtual void ReadXml(XmlReader& reader) = 0;
  // No schema.
  const void* GetSchema() const { return nullptr; }
};

class SerializableVector3 : public IXmlSerializable {
 public:
  static constexpr const char* XmlElementX = "X";
  static constexpr const char* XmlElementY = "Y";
  static constexpr const char* XmlElementZ = "Z";
  SerializableVector3() = default;
  explicit SerializableVector3(const engine::Vector3& v) : _x(v.x), _y(v.y), _z(v.z) {}
  engine::Vector3 Vector() const { return {_x, _y, _z}; }
  std::string ToString() const;
  void WriteXml(pugi::xml_node writer) const override;
  void ReadXml(XmlReader& reader) override;

 private:
  float _x = 0.0f, _y = 0.0f, _z = 0.0f;
};

class SerializableQuaternion : public IXmlSerializable {
 public:
  static constexpr const char* XmlElementX = "X";
  static constexpr const char* XmlElementY = "Y";
  static constexpr const char* XmlElementZ = "Z";
  static constexpr const char* XmlElementW = "W";
  SerializableQuaternion() : _q(0.0f, 0.0f, 0.0f, 0.0f) {}
  explicit SerializableQuaternion(const engine::Quaternion& q) : _q(q) {}
  const engine::Quaternion& Quaternion() const { return _q; }
  void WriteXml(pugi::xml_node writer) const override;
  void ReadXml(XmlReader& reader) override;

 private:
  engine::Quaternion _q;
};

class SerializableOrientation : public IXmlSerializable {
 public:
  static constexpr const char* XmlElementPosition = "Position";
  static constexpr const char* XmlElementRotation = "Rotation";
  static constexpr const char* XmlElementUp = "Up";
  static const engine::Vector3 DEFAULT_POSITION;
  static const engine::Quaternion DEFAULT_ROTATION;

  SerializableOrientation() = default;
  explicit SerializableOrientation(const engine::Transform& transform)
      : Position(transform.position()), Rotation(transform.rotation()) {}

  engine::Vector3 Position = DEFAULT_POSITION;
  engine::Quaternion Rotation = DEFAULT_ROTATION;

  void WriteXml(pugi::xml_node writer) const override;
  void ReadXml(XmlReader& reader) override;

  static void WriteOptionalVector3(pugi::xml_node writer, const char* name, const engine::Vector3& value,
                                   const engine::Vector3& defaultValue);
  static void WriteOptionalQuaternion(pugi::xml_node writer, const char* name, const engine::Quaternion& value,
                                      const engine::Quaternion& defaultValue);
  static engine::Vector3 ReadOptionalVector3(XmlReader& reader, const char* name, const engine::Vector3& defaultValue);
  static engine::Quaternion ReadOptionalQuaternion(XmlReader& reader, const char* name,
                                                   const engine::Quaternion& defaultValue);
};

class SerializationHelpers {
 public:
  static void WriteXmlElement(pugi::xml_node writer, const char* elementName, const IXmlSerializable& serializable);
  static void WriteXmlElement(pugi::xml_node writer, const char* elementName, const engine::Vector3& vector);
  static void WriteXmlElement(pugi::xml_node writer, const char* elementName, const engine::Quaternion& rotation);
  static engine::Vector3 ReadVector3Element(XmlReader& reader);
  static engine::Quaternion ReadQuaternionElement(XmlReader& reader);
};

}  // namespace Vorlo::Core::Serialization
