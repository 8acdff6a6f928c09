/*
 * Checks the XML text written for orientations and vectors, and how the reader moves while reading
 * it back. The cases cover omitted defaults, missing children, empty elements, damaged input and
 * the exact round trip of floats.
 */
#include "framework/serialization/xml_forms.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/exception.h"

namespace Vorlo::Core::Serialization {
namespace {

// Raw output without a declaration, so the expected strings need no whitespace or header.
std::string Text(const pugi::xml_document& doc) {
  std::ostringstream os;
  doc.save(os, "", pugi::format_raw | pugi::format_no_declaration);
  return os.str();
}

TEST(XmlFormsTest, OrientationWritesOnlyWhatDiffers) {
  pugi::xml_document doc;
  SerializationHelpers::WriteXmlElement(doc, "O", SerializableOrientation());
  EXPECT_EQ(Text(doc), "<O/>");

  pugi::xml_document doc2;
  SerializableOrientation o;
  o.Position = {1.5f, -2, 0.1f};
  o.Rotation = engine::Quaternion(-1, 0, 0, 0);  // the same turn, but written
  SerializationHelpers::WriteXmlElement(doc2, "O", o);
  EXPECT_EQ(Text(doc2), "<O><Position X=\"1.5\" Y=\"-2\" Z=\"0.1\"/><Rotation X=\"0\" Y=\"0\" Z=\"0\" W=\"-1\"/></O>");

  XmlReader reader(doc2.first_child());
  SerializableOrientation back;
  back.ReadXml(reader);
  EXPECT_EQ(back.Position, o.Position);
  EXPECT_EQ(back.Rotation.w, -1.0f);
  // The root has no sibling, so the reader stands on nothing after the closing step.
  EXPECT_FALSE(reader.Current());
}

TEST(XmlFormsTest, ReadingMissingChildrenAndEmptyElements) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<R><O><Rotation X=\"0\" Y=\"1\" Z=\"0\" W=\"0\"/><Up X=\"0\" Y=\"1\" Z=\"0\"/></O>"
                              "<E/><Next/></R>"));
  XmlReader reader(doc.first_child().first_child());
  SerializableOrientation o;
  // A preset value shows that a missing Position is reset to the default, not left alone. The Up
  // child is read and dropped.
  o.Position = {9, 9, 9};
  o.ReadXml(reader);
  EXPECT_EQ(o.Position, engine::Vector3(0, 0, 0));
  EXPECT_EQ(o.Rotation.y, 1.0f);

  SerializableOrientation untouched;
  untouched.Position = {4, 4, 4};
  untouched.ReadXml(reader);  // <E/>: nothing changes
  EXPECT_EQ(untouched.Position, engine::Vector3(4, 4, 4));
  EXPECT_TRUE(reader.IsStartElement("Next"));
}

TEST(XmlFormsTest, DamagedInputIsAClearError) {
  // In order: a missing attribute, text that is no number, empty text, and a number too large for
  // a float.
  for (const char* bad : {"<V X=\"1\" Y=\"2\"/>", "<V X=\"1\" Y=\"two\" Z=\"3\"/>", "<V X=\"\" Y=\"1\" Z=\"1\"/>",
                          "<V X=\"1e999\" Y=\"1\" Z=\"1\"/>"}) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(bad));
    XmlReader reader(doc.first_child());
    EXPECT_THROW(SerializationHelpers::ReadVector3Element(reader), engine::ArgumentException) << bad;
  }
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<O><Position X=\"0\" Y=\"0\" Z=\"1\"/><Stray/></O>"));
  XmlReader reader(doc.first_child());
  SerializableOrientation o;
  // Stray is still unread when the orientation tries to close its element, and that raises the
  // error.
  EXPECT_THROW(o.ReadXml(reader), engine::ArgumentException);
}

TEST(XmlFormsTest, FloatTextRoundTrips) {
  // A value with no exact binary form, the lowest finite float, the smallest normal one and one
  // that needs many digits.
  for (float f : {0.1f, -3.4028235e38f, 1.17549435e-38f, 123456.789f}) {
    EXPECT_EQ(TextToFloat(FloatToText(f)), f);
  }
  EXPECT_EQ(SerializableVector3({1, 2.5f, -3}).ToString(), "1, 2.5, -3");
}

}  // namespace
}  // namespace Vorlo::Core::Serialization
