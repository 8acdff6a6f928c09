#include "recording/events/character_events.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "recording/events/binary_stream.h"
#include "recording/events/event_angles.h"
#include "recording/events/recordable_object.h"
#include "stage/characters/character.h"
#include "stage/settings/character_event_context.h"
#include "stage/settings/override_ambient_lighting.h"

namespace Skitmaster::CharacterEvents {

using engine::Color32;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {


std::string Num(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Num(std::int32_t v) { return std::to_string(v); }

std::string Text(const Color32& c) {
  return "RGBA(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

std::string Text(const Vector3& v) { return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")"; }

std::string Text(const Quaternion& q) {
  return "(" + Num(q.x) + ", " + Num(q.y) + ", " + Num(q.z) + ", " + Num(q.w) + ")";
}

void WriteRgb(BinaryWriter& w, const Color32& c) {
  w.WriteByte(c.r);
  w.WriteByte(c.g);
  w.WriteByte(c.b);
}

Color32 ReadRgb(BinaryReader& r) {
  Color32 c;
  c.r = r.ReadByte();
  c.g = r.ReadByte();
  c.b = r.ReadByte();
  c.a = 255;
  return c;
}

}  // namespace

// --- CharacterEvent ---

void CharacterEvent::WriteHeader(BinaryWriter& writer) const {
  writer.WriteInt32(piece_);
  writer.WriteInt32(absoluteTime_);
}

void CharacterEvent::ReadHeader(BinaryReader& reader) {
  piece_ = reader.ReadInt32();
  absoluteTime_ = reader.ReadInt32();
}

std::string CharacterEvent::HeaderText(const char* lead) const {
  return std::string(lead) + Num(piece_) + " AbsoluteTime:" + Num(absoluteTime_);
}

// --- ShaderPropertyEvent ---

void ShaderPropertyEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* recordable = sceneObject.GetComponent<RecordableObject>();
  auto* renderer = sceneObject.GetComponent<engine::render::Renderer>();
  if (!recordable || !renderer || !PropertyValue) return;
  const auto& properties = recordable->RecordShaderProperties();
  if (PropertyIndex < 0 || static_cast<std::size_t>(PropertyIndex) >= properties.size()) return;
  engine::render::MaterialPropertyBlock block;
  renderer->GetPropertyBlock(block);
  PropertyValue->Write(block, properties[static_cast<std::size_t>(PropertyIndex)].Id());
  renderer->SetPropertyBlock(block);
}

void ShaderPropertyEvent::Write(BinaryWriter& writer) const {
  if (!PropertyValue) throw engine::ArgumentException("a shader property event without a value cannot be written");
  WriteHeader(writer);
  writer.WriteByte(static_cast<std::uint8_t>(PropertyIndex & 0xFF));
  PropertyValue->WriteToStream(writer);
}

std::string ShaderPropertyEvent::ToString() const { return "CharacterEvents.ShaderPropertyEvent"; }

ShaderPropertyEvent ShaderPropertyEvent::Read(BinaryReader& reader) {
  ShaderPropertyEvent e;
  ReadInto(reader, e);
  return e;
}

void ShaderPropertyEvent::ReadInto(BinaryReader& reader, ShaderPropertyEvent& e) {
  e.ReadHeader(reader);
  e.PropertyIndex = reader.ReadByte();
  auto kind = ShaderPropertyValue::ReadValueType(reader);
  if (!e.PropertyValue || e.PropertyValue.use_count() != 1 || e.PropertyValue->Type() != kind) {
    e.PropertyValue = ShaderPropertyValue::Create(kind);
  }
  e.PropertyValue->ReadValueFromStream(reader);
}

// --- ActiveEvent ---

void ActiveEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.SetActive(Active != 0);
}

void ActiveEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, Active);
}

std::string ActiveEvent::ToString() const { return HeaderText("Piece:") + " active:" + Num(Active); }

void ActiveEvent::ReadInto(BinaryReader& reader, ActiveEvent& e) {
  e.ReadRecord(reader, e.Active);
}

ActiveEvent ActiveEvent::Read(BinaryReader& reader) {
  ActiveEvent e;
  ReadInto(reader, e);
  return e;
}

// --- SortingLayerEvent ---

void SortingLayerEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  if (auto* character = sceneObject.GetComponent<Skitmaster::Character>()) character->SetSortingLayer(SortingLayer);
}

void SortingLayerEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, SortingLayer);
}

std::string SortingLayerEvent::ToString() const {
  return HeaderText("Piece:") + " sorting layer:" + Num(SortingLayer);
}

void SortingLayerEvent::ReadInto(BinaryReader& reader, SortingLayerEvent& e) {
  e.ReadRecord(reader, e.SortingLayer);
}

SortingLayerEvent SortingLayerEvent::Read(BinaryReader& reader) {
  SortingLayerEvent e;
  ReadInto(reader, e);
  return e;
}

// --- Position2DEvent ---

void Position2DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* t = sceneObject.transform();
  t->SetLocalPosition({X, Y, t->localPosition().z});
}

void Position2DEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, X, Y);
}

std::string Position2DEvent::ToString() const {
  return HeaderText("Type: position2D Piece:") + " X:" + Num(X) + " Y:" + Num(Y);
}

void Position2DEvent::ReadInto(BinaryReader& reader, Position2DEvent& e) {
  e.ReadRecord(reader, e.X, e.Y);
}

Position2DEvent Position2DEvent::Read(BinaryReader& reader) {
  Position2DEvent e;
  ReadInto(reader, e);
  return e;
}

bool Position2DEvent::Is2DPosition(const Vector3& position) { return Approximately(position.z, 0.0f); }

// --- Scale2DEvent ---

void Scale2DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalScale({X, Y, 1.0f});
}

void Scale2DEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, X, Y);
}

std::string Scale2DEvent::ToString() const {
  return HeaderText("Type: 2d scale Piece:") + " X:" + Num(X) + " Y:" + Num(Y);
}

void Scale2DEvent::ReadInto(BinaryReader& reader, Scale2DEvent& e) {
  e.ReadRecord(reader, e.X, e.Y);
}

Scale2DEvent Scale2DEvent::Read(BinaryReader& reader) {
  Scale2DEvent e;
  ReadInto(reader, e);
  return e;
}

bool Scale2DEvent::IsScale2D(const Vector3& scale) { return Approximately(scale.z, 1.0f); }

// --- RotationEvent ---

void RotationEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalRotation(engine::quat::Euler(0.0f, Y == 1 ? 180.0f : 0.0f, Z));
}

void RotationEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, Y, Z);
}

std::string RotationEvent::ToString() const {
  return HeaderText("Type: rotation Piece:") + " Y:" + Num(Y) + " Z:" + Num(Z);
}

void RotationEvent::ReadInto(BinaryReader& reader, RotationEvent& e) {
  e.ReadRecord(reader, e.Y, e.Z);
}

RotationEvent RotationEvent::Read(BinaryReader& reader) {
  RotationEvent e;
  ReadInto(reader, e);
  return e;
}

RotationEvent RotationEvent::Make(std::int32_t piece, std::int32_t time, const Quaternion& rotation) {
  Vector3 angles = engine::quat::EulerAngles(rotation);
  return RotationEvent(piece, time, Approximately(angles.y, 180.0f) ? 1 : 0, angles.z);
}

bool RotationEvent::IsRotation2D(const Quaternion&) { return false; }

// --- SpriteEvent ---

void SpriteEvent::Apply(SceneObject& sceneObject, const CharacterEventContext* context) const {
  if (!context) return;
  auto* renderer = sceneObject.GetComponent<engine::render::SpriteRenderer>();
  if (!renderer) return;
  renderer->SetSprite(context->GetResource<engine::render::Sprite>(SpriteId));
}

void SpriteEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, SpriteId);
}

std::string SpriteEvent::ToString() const {
  return HeaderText("Type: sprite Piece:") + " SpriteId:" + Num(SpriteId);
}

void SpriteEvent::ReadInto(BinaryReader& reader, SpriteEvent& e) {
  e.ReadRecord(reader, e.SpriteId);
}

SpriteEvent SpriteEvent::Read(BinaryReader& reader) {
  SpriteEvent e;
  ReadInto(reader, e);
  return e;
}

SpriteEvent SpriteEvent::Make(std::int32_t piece, std::int32_t time, std::int32_t spriteId) {
  SpriteEvent e;
  e.SetPiece(piece);
  e.SetAbsoluteTime(time);
  e.SpriteId = spriteId;
  return e;
}

// --- Rotation3DEvent ---

void Rotation3DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalRotation(Rotation);
}

void Rotation3DEvent::Write(BinaryWriter& writer) const {
  const Vector3 angles = EventAngles::FromRotation(Rotation);
  WriteRecord(writer, angles.x, angles.y, angles.z);
}

std::string Rotation3DEvent::ToString() const {
  return HeaderText("Type: rotation Piece:") + " Rotation:" + Text(Rotation);
}

void Rotation3DEvent::ReadInto(BinaryReader& reader, Rotation3DEvent& e) {
  Vector3 angles;
  e.ReadRecord(reader, angles.x, angles.y, angles.z);
  e.Rotation = EventAngles::ToRotation(angles);
}

Rotation3DEvent Rotation3DEvent::Read(BinaryReader& reader) {
  Rotation3DEvent e;
  ReadInto(reader, e);
  return e;
}

// --- Scale3DEvent ---

void Scale3DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalScale(Scale);
}

void Scale3DEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, Scale.x, Scale.y, Scale.z);
}

std::string Scale3DEvent::ToString() const {
  return HeaderText("Type: 3d scalePiece:") + " X:" + Num(Scale.x) + " Y:" + Num(Scale.y) + " Z:" + Num(Scale.z);
}

void Scale3DEvent::ReadInto(BinaryReader& reader, Scale3DEvent& e) {
  e.ReadRecord(reader, e.Scale.x, e.Scale.y, e.Scale.z);
}

Scale3DEvent Scale3DEvent::Read(BinaryReader& reader) {
  Scale3DEvent e;
  ReadInto(reader, e);
  return e;
}

// --- Position3DEvent ---

void Position3DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalPosition(Position);
}

void Position3DEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, Position.x, Position.y, Position.z);
}

std::string Position3DEvent::ToString() const {
  return HeaderText("Type: position3D Piece:") + " Position:" + Text(Position);
}

void Position3DEvent::ReadInto(BinaryReader& reader, Position3DEvent& e) {
  e.ReadRecord(reader, e.Position.x, e.Position.y, e.Position.z);
}

Position3DEvent Position3DEvent::Read(BinaryReader& reader) {
  Position3DEvent e;
  ReadInto(reader, e);
  return e;
}

// --- LightEvent ---

void LightEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* light = sceneObject.GetComponent<engine::render::Light>();
  if (!light) return;
  light->SetIntensity(Intensity);
  light->SetColor(engine::Color(Color));
}

void LightEvent::Write(BinaryWriter& writer) const {
  WriteHeader(writer);
  writer.WriteFloat(Intensity);
  WriteRgb(writer, Color);
}

std::string LightEvent::ToString() const {
  return HeaderText("Piece:") + " Intensity:" + Num(Intensity) + "Color:" + Text(Color);
}

void LightEvent::ReadInto(BinaryReader& reader, LightEvent& e) {
  e.ReadHeader(reader);
  e.Intensity = reader.ReadFloat();
  e.Color = ReadRgb(reader);
}

LightEvent LightEvent::Read(BinaryReader& reader) {
  LightEvent e;
  ReadInto(reader, e);
  return e;
}

// --- ParticleSystemEvent ---

void ParticleSystemEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* particles = sceneObject.GetComponent<engine::render::ParticleSystem>();
  if (!particles) return;
  particles->emission().rateOverTime.constant = Rate;
}

void ParticleSystemEvent::Write(BinaryWriter& writer) const {
  WriteRecord(writer, Rate);
}

std::string ParticleSystemEvent::ToString() const { return HeaderText("Piece:") + " Rate:" + Num(Rate); }

void ParticleSystemEvent::ReadInto(BinaryReader& reader, ParticleSystemEvent& e) {
  e.ReadRecord(reader, e.Rate);
}

ParticleSystemEvent ParticleSystemEvent::Read(BinaryReader& reader) {
  ParticleSystemEvent e;
  ReadInto(reader, e);
  return e;
}

// --- OverrideAmbientLightingEvent ---

void OverrideAmbientLightingEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* lighting = sceneObject.GetComponent<OverrideAmbientLighting>();
  if (!lighting) return;
  lighting->SetSky(Sky);
  lighting->SetEquator(Equator);
  lighting->SetGround(Ground);
  lighting->SetIntensity(Intensity);
}

void OverrideAmbientLightingEvent::Write(BinaryWriter& writer) const {
  WriteHeader(writer);
  WriteRgb(writer, Sky);
  WriteRgb(writer, Equator);
  WriteRgb(writer, Ground);
  writer.WriteFloat(Intensity);
}

std::string OverrideAmbientLightingEvent::ToString() const {
  return HeaderText("Piece:") + " Sky:" + Text(Sky) + " Equator:" + Text(Equator) + " Ground:" + Text(Ground) +
         " Intensity:" + Num(Intensity);
}

void OverrideAmbientLightingEvent::ReadInto(BinaryReader& reader, OverrideAmbientLightingEvent& e) {
  e.ReadHeader(reader);
  e.Sky = ReadRgb(reader);
  e.Equator = ReadRgb(reader);
  e.Ground = ReadRgb(reader);
  e.Intensity = reader.ReadFloat();
}

OverrideAmbientLightingEvent OverrideAmbientLightingEvent::Read(BinaryReader& reader) {
  OverrideAmbientLightingEvent e;
  ReadInto(reader, e);
  return e;
}

}  // namespace Skitmaster::CharacterEvents
