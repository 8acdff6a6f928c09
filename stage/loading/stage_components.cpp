/*
 * Teaches the engine how to draw settings and how to build their components from prefab nodes. The
 * shader half describes four shaders as data, three of them variants of one environment shader,
 * and hands each to the shader registry. The loader half registers a function per component name,
 * which reads plain fields directly and passes references to other objects to the prefab context
 * together with a setter. RegisterStageComponents is the way in, and has to run before a prefab
 * naming these components is loaded.
 */
#include "stage/loading/stage_components.h"

#include <mutex>

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/render/layers.h"
#include "engine/render/shader.h"
#include "framework/objects/drive_transform.h"
#include "stage/characters/screen_space_pin_object.h"
#include "stage/loading/character_components.h"
#include "stage/settings/background.h"
#include "stage/settings/character_event_context.h"
#include "stage/settings/override_ambient_lighting.h"
#include "stage/settings/override_shadow_clipping_planes.h"
#include "stage/settings/sync_scripts.h"

namespace Skitmaster {

namespace {

using engine::ComponentRegistry;
using engine::PrefabContext;
using engine::SceneObject;
using engine::Vector4;
using namespace engine::render;


// The discard comes before the output, so a fragment under the cutoff leaves no colour, depth or
// stencil value: the stencil follows the painted shape and not the rectangle of the card. The
// ambient tint multiplies only the colour and leaves alpha alone, so the lighting cannot change
// which fragments are cut.
constexpr const char* kEnvironmentFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _OTex;
uniform vec4 _Color;
uniform float _Cutoff;
uniform vec3 u_AmbientEquator;
out vec4 o_color;
void main() {
  vec4 c = texture(_OTex, v_uv) * _Color;
  if (c.a < _Cutoff) discard;
  o_color = vec4(c.rgb * u_AmbientEquator, c.a);
}
)";

// Writes alpha 1 whatever the picture holds, so its transparent parts show their stored colour. It
// reads no ambient light and has no cutoff.
constexpr const char* kTemplateFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D _TextureMap;
uniform vec4 _Color;
out vec4 o_color;
void main() { o_color = vec4(texture(_TextureMap, v_uv).rgb * _Color.rgb, 1.0); }
)";

// Builds what the environment variants share. The render queue is left for the caller to set, as
// are blending and depth writing where they differ from the defaults. `cutoff` becomes the default
// of the _Cutoff property.
ShaderSource Environment(const char* name, float cutoff) {
  ShaderSource s;
  s.name = name;
  s.vertex = shaders::TexturedVertexSource();
  s.fragment = kEnvironmentFragment;
  s.properties = {{"_OTex", ShaderPropertyType::Texture, Vector4(0.0f), "white", {}},
                  {"_Color", ShaderPropertyType::Color, Vector4(1.0f), {}, {}},
                  {"_Cutoff", ShaderPropertyType::Float, Vector4(cutoff, 0, 0, 0), {}, {}},
                  {std::string(Background::kStencilRefProperty), ShaderPropertyType::Float, Vector4(0.0f), {}, {}}};
  // Cards are flat, so without culling they show from behind as well.
  s.state.cull = CullMode::Off;
  s.state.stencil.enabled = true;
  // The reference is read from a property, so materials sharing this shader can carry different
  // stencil values; the property's default is 0. With Always and Replace the value already in the
  // buffer plays no part: a later card overwrites an earlier one.
  s.state.stencil.referenceProperty = std::string(Background::kStencilRefProperty);
  s.state.stencil.compare = CompareFunction::Always;
  s.state.stencil.pass = StencilOp::Replace;
  return s;
}

void RegisterShaders() {
  // With a cutoff of 0 the test `c.a < _Cutoff` cannot hold for an alpha of 0 or more, so the
  // whole card is drawn and stamps the stencil.
  ShaderSource opaque = Environment(StageShaders::kEnvironment, 0.0f);
  opaque.renderQueue = RenderQueue::Background;
  Shader::Register(std::move(opaque));

  // The small cutoff drops only the practically invisible texels. With a white _Color, an 8-bit
  // alpha of 1 is about 0.0039 and is discarded, while 2 is about 0.0078 and is blended.
  ShaderSource props = Environment(StageShaders::kEnvironmentTransparent, 0.004f);
  props.renderQueue = RenderQueue::Transparent;
  props.state.blend = BlendMode::Alpha;
  // A soft edge that wrote depth would block whatever is drawn later behind it, leaving a visible
  // rim around the prop.
  props.state.zWrite = false;
  Shader::Register(std::move(props));

  // Drawn before the characters, writing depth and its stencil value
  // wherever it shows, so that a character passes behind it at any depth.
  ShaderSource front = Environment(StageShaders::kEnvironmentForeground, 0.02f);
  // The queue has to stay below the one the characters are drawn in; drawn after them, the stencil
  // value would come too late for their test.
  front.renderQueue = StageShaders::kForegroundQueue;
  front.state.blend = BlendMode::Alpha;
  Shader::Register(std::move(front));

  // Built by hand and not through Environment(), because the picture is shown untinted and leaves
  // the stencil buffer untouched.
  ShaderSource drawn;
  drawn.name = StageShaders::kTemplateBackdrop;
  drawn.vertex = shaders::TexturedVertexSource();
  drawn.fragment = kTemplateFragment;
  drawn.properties = {{"_TextureMap", ShaderPropertyType::Texture, Vector4(0.0f), "white", {}},
                      {"_Color", ShaderPropertyType::Color, Vector4(1.0f), {}, {}}};
  drawn.renderQueue = RenderQueue::Background;
  drawn.state.cull = CullMode::Off;
  Shader::Register(std::move(drawn));
}

// {ref: id} items of a list, each handed to `setter`.
void RefList(const YAML::Node& n, const char* key, PrefabContext& c, const std::function<void(SceneObject*)>& setter) {
  // A missing key means an empty list and is accepted, but a key holding a single value or a map
  // stops the load with the place named in the message.
  YAML::Node list = n[key];
  if (!list) return;
  if (!list.IsSequence()) throw engine::PrefabFormatException(c.where + ": '" + key + "' must be a list of {ref: id}");
  for (std::size_t i = 0; i < list.size(); ++i) c.RefValue(list[i], std::string("an item of '") + key + "'", setter);
}

// Fetches the component a reference must point to. A null object and an object without the
// component end in the same exception, so callers can use the result without a check.
template <typename T>
T* Require(SceneObject* o, PrefabContext& c, const char* what) {
  T* t = o ? o->GetComponent<T>() : nullptr;
  if (!t) throw engine::PrefabFormatException(c.where + ": the object named for " + what + " lacks that component");
  return t;
}

// Two forms of registration are used. The typed one is handed the component to fill in. The
// untyped one is handed the scene object and adds the component itself, for types that take the
// values read from the node as constructor arguments.
void RegisterLoaders() {
  ComponentRegistry::Register<Background>("Background", [](Background& b, const YAML::Node& n, PrefabContext& c) {
    // Only these exact spellings pass, so "vertical" stops the load instead of silently counting
    // as Horizontal. Without the keys the view is Horizontal at 25.
    const std::string type = c.String(n, "cameraFovType", "Horizontal");
    if (type != "Horizontal" && type != "Vertical") throw engine::PrefabFormatException(c.where + ": cameraFovType is Horizontal or Vertical");
    b.SetCameraFov(type == "Vertical" ? Background::CameraFovType::Vertical : Background::CameraFovType::Horizontal,
                   c.Float(n, "cameraFov", 25.0f));
    // Setters capture this Ref by value and not the parameter `b`. Those that call Require also
    // hold `c` by reference, so they can run only while the context is alive.
    engine::Ref<Background> self(&b);
    c.ObjectRef(n, "bounds", [self, &c](SceneObject* o) { self->SetBackgroundBounds(Require<BackgroundBounds>(o, c, "bounds")); });
    c.ObjectRef(n, "renderCameraMarker", [self](SceneObject* o) { self->SetRenderCameraMarker(o); });
    RefList(n, "ambientAnimators", c, [self, &c](SceneObject* o) {
      self->AddRecordingSyncronizedAmbientAnimator(Require<engine::Animator>(o, c, "an ambient animator"));
    });
  });
  ComponentRegistry::Register<BackgroundBounds>(
      "BackgroundBounds", [](BackgroundBounds& b, const YAML::Node& n, PrefabContext& c) {
        const engine::Vector2 size = c.Vec2(n, "size");
        b.OverrideExtents(size, c.Vec3(n, "center"));
        // Both setters share this one pair of cameras, since either reference may be the first to
        // resolve. Each fills in its own half and passes on the whole pair: after "wide" alone the
        // bounds get Wide with Tight still at its default, and after "tight" they get both.
        auto cameras = std::make_shared<BackgroundBounds::ZoomCameras>();
        engine::Ref<BackgroundBounds> self(&b);
        c.ObjectRef(n, "wide", [self, cameras, &c](SceneObject* o) {
          cameras->Wide = Require<Camera>(o, c, "the wide zoom camera");
          self->SetZoomCameras(*cameras);
        });
        c.ObjectRef(n, "tight", [self, cameras, &c](SceneObject* o) {
          cameras->Tight = Require<Camera>(o, c, "the tight zoom camera");
          self->SetZoomCameras(*cameras);
        });
      });
  ComponentRegistry::Register<BackgroundLocation>(
      "BackgroundLocation", [](BackgroundLocation& l, const YAML::Node& n, PrefabContext& c) {
        l.SetId(c.String(n, "id"));
        l.SetTitle(c.String(n, "title"));
        l.PlaysetName = c.String(n, "playsetName");
        l.SetCameraStartZ(c.Float(n, "cameraStartZ", BackgroundLocation::DEFAULT_CAMERA_Z_START));
      });
  ComponentRegistry::Register("OverrideAmbientLighting", [](SceneObject& o, const YAML::Node& n, PrefabContext& c) {
    o.AddComponent<OverrideAmbientLighting>(c.ColorField(n, "sky"), c.ColorField(n, "equator"), c.ColorField(n, "ground"),
                                            c.Float(n, "intensity", 1.0f));
  });
  ComponentRegistry::Register<OverrideShadowClippingPlanes>(
      "OverrideShadowClippingPlanes", [](OverrideShadowClippingPlanes& s, const YAML::Node& n, PrefabContext& c) {
        engine::Ref<OverrideShadowClippingPlanes> self(&s);
        c.ObjectRef(n, "farZMarker", [self](SceneObject* o) { self->SetFarZMarker(o->transform()); });
      });
  ComponentRegistry::Register<ScreenSpacePinObject>(
      "ScreenSpacePinObject", [](ScreenSpacePinObject& p, const YAML::Node& n, PrefabContext& c) {
        // Without the key, or with something other than a list under it, `names` stays empty and
        // the mask is made from no layers.
        YAML::Node layers = n["pinToLayers"];
        std::vector<std::string> names;
        if (layers && layers.IsSequence()) {
          for (const auto& l : layers) names.push_back(c.StringValue(l));
        }
        p.SetPinToLayer(LayerMask::GetMask(names));
        engine::Ref<ScreenSpacePinObject> self(&p);
        c.ObjectRef(n, "pinPoint", [self](SceneObject* o) { self->SetPinPoint(o->transform()); });
      });
  ComponentRegistry::Register("CharacterEventContext", [](SceneObject& o, const YAML::Node& n, PrefabContext& c) {
    std::vector<std::shared_ptr<engine::Object>> resources;
    // The assets are gathered before the component is added, in the order of the list. Without the
    // key the component is still added, with no resources.
    if (YAML::Node list = n["resources"]) {
      for (const auto& item : list) resources.push_back(c.Asset(c.StringValue(item), typeid(engine::Object), "resource"));
    }
    o.AddComponent<CharacterEventContext>(std::move(resources));
  });
  // The menus' camera rig: the stage camera follows the driver.
  ComponentRegistry::Register<Vorlo::Core::SceneObjectUtils::DriveTransform>(
      "DriveTransform", [](Vorlo::Core::SceneObjectUtils::DriveTransform& d, const YAML::Node& n, PrefabContext& c) {
        d.SetDriveWorldTransform(c.Bool(n, "driveWorldTransform", true));
      });
  ComponentRegistry::Register<SkitCanvasAmbientAudio>(
      "SkitCanvasAmbientAudio", [](SkitCanvasAmbientAudio& a, const YAML::Node& n, PrefabContext& c) {
        engine::Ref<SkitCanvasAmbientAudio> self(&a);
        c.ObjectRef(n, "audioSource", [self, &c](SceneObject* o) {
          self->SetAudioSource(Require<engine::AudioSource>(o, c, "the ambient sound"));
        });
      });
  ComponentRegistry::Register<AnimationEventTriggerAnimator>(
      "AnimationEventTriggerAnimator", [](AnimationEventTriggerAnimator& a, const YAML::Node& n, PrefabContext& c) {
        YAML::Node list = n["triggers"];
        if (!list) return;
        engine::Ref<AnimationEventTriggerAnimator> self(&a);
        for (const auto& item : list) {
          // Copied into the setter by value, because these locals end with each turn of the loop.
          const std::string id = c.String(item, "id"), trigger = c.String(item, "trigger");
          c.ObjectRef(item, "animator", [self, id, trigger, &c](SceneObject* o) {
            self->AddTrigger({id, Require<engine::Animator>(o, c, "a trigger's animator"), trigger});
          });
        }
      });
  ComponentRegistry::Register<AnimatorAudioSourceEventTrigger>(
      "AnimatorAudioSourceEventTrigger", [](AnimatorAudioSourceEventTrigger& a, const YAML::Node& n, PrefabContext& c) {
        engine::Ref<AnimatorAudioSourceEventTrigger> self(&a);
        c.ObjectRef(n, "audioSource", [self, &c](SceneObject* o) {
          self->SetAudioSource(Require<engine::AudioSource>(o, c, "the sound"));
        });
      });
}

}  // namespace

// Callers on several threads can call this together: one does the work and the others wait until
// it is finished. If a step throws, the flag stays unset and the next call runs all four steps
// again from the start.
void RegisterStageComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterShaders();
    RegisterLoaders();
    RegisterStageAnimationEvents();
    RegisterCharacterComponents();
  });
}

}  // namespace Skitmaster
