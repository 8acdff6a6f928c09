// The customise screen's scene: a sunny backdrop with a spotlight, the
// character on a round turntable filmed by a camera rig of its own, the
// paint box along the bottom with undo and the photo-face button, the
// camera panel with its big capture button, the photo the fingers frame,
// and the offscreen capture rig that puts the photo on the face.
#include "engine/animation/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/render/layers.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/customize/customize_character_controller.h"
#include "screens/customize/customize_character_photo_face.h"
#include "screens/customize/customize_character_recolor.h"
#include "screens/customize/customize_character_state_flow.h"
#include "screens/customize/pointer_relay.h"
#include "screens/layout/screen_layout.h"
#include "stage/characters/thumbnailer.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/widgets/palette.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using S = UIStyles;

namespace {

// The rig stands this far in front of the character marker, on the negative z side, and
// kCameraHeight above the marker's origin. The camera hangs at the rig's own origin, so these two
// numbers are also its starting position.
constexpr float kCameraDistance = 5.4f;
constexpr float kCameraHeight = 0.5f;
constexpr float kFaceCameraZ = -2.6f;
constexpr const char* kPaletteResource = "UI/Palettes/Paint";

// The camera rig's animations: it frames the character for recolouring, and
// for the save's photographs when done.
std::shared_ptr<const engine::AnimatorController> CameraRigController() {
  // The graph is driven by two flags and has no timed moves: each transition has duration 0, so
  // the rig cuts between framings instead of blending. "Done" can be reached from both other
  // states.
  engine::AnimatorControllerBuilder b("CustomizeCameraRig");
  b.Bool("Recolor").Bool("Done");
  auto& layer = b.Layer("Base Layer");
  layer.State("Entry");
  // The state is named by the constant in CustomizeCharacterRecolor, so code that looks for the
  // state by that constant matches this graph. The flag that leads here is called "Recolor", which
  // is a different string; the two must not be swapped.
  layer.State(CustomizeCharacterRecolor::CAMERA_RECOLOR_STATE);
  layer.State("Done");
  layer.DefaultState("Entry");
  layer.Transition("Entry", CustomizeCharacterRecolor::CAMERA_RECOLOR_STATE).When("Recolor").Duration(0.0f);
  layer.Transition(CustomizeCharacterRecolor::CAMERA_RECOLOR_STATE, "Entry").WhenNot("Recolor").Duration(0.0f);
  layer.Transition("Entry", "Done").When("Done").Duration(0.0f);
  layer.Transition(CustomizeCharacterRecolor::CAMERA_RECOLOR_STATE, "Done").When("Done").Duration(0.0f);
  // Leaving "Done" needs both conditions: the flag "Done" cleared and "Recolor" set. There is no
  // move from "Done" to "Entry", so clearing "Done" while "Recolor" is off leaves the rig where it
  // is.
  layer.Transition("Done", CustomizeCharacterRecolor::CAMERA_RECOLOR_STATE).WhenNot("Done").When("Recolor").Duration(0.0f);
  return b.Build();
}

// The quad is one unit wide and high and centred on its origin, so its object's scale is directly
// its size in the capture camera's world, and scaling or turning it happens about the photo's
// middle.
std::shared_ptr<engine::render::Mesh> QuadMesh() {
  auto mesh = engine::render::Mesh::Create("PhotoQuad");
  mesh->SetVertices({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}});
  mesh->SetUVs({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
  mesh->SetColors({Color::White(), Color::White(), Color::White(), Color::White()});
  // Both faces: a mirrored photo (a front camera's) turns the quad over.
  mesh->SetTriangles({0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3});
  return mesh;
}

// The centre is an offset from the anchor, and the anchor is a fraction of the parent's rect:
// (0.5, 0) is the middle of the bottom edge, (1, 0.5) the middle of the right edge. The caller
// gets the rect and reaches the new object through sceneObject().
RectTransform* Panel(SceneObject* parent, const char* name, const Vector2& anchor, const Vector2& center,
                     const Vector2& size) {
  auto* o = SceneObject::Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->PlaceAt(anchor, center, size);
  return rt;
}

// A soft rounded card behind a row of controls.
void Card(SceneObject* parent, const Vector2& size, const Color& colour) {
  // The card must be made before the controls that stand on it, so that they draw over it. It is
  // no raycast target, so it takes no taps. The bottom colour is slightly darker and bluer: white
  // at alpha 0.82 ends as (0.9, 0.9, 0.95) at the same alpha.
  auto* o = SceneObject::Create("Card", parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), size);
  auto* quad = o->AddComponent<DrawSystem::UIQuad>();
  quad->SetTopColor(colour);
  quad->SetBottomColor(Color(colour.r * 0.9f, colour.g * 0.9f, colour.b * 0.95f, colour.a));
  quad->SetRaycastTarget(false);
}

}  // namespace

struct CustomizeSceneBuilder {
  static void Build(engine::Scene& scene, const Cartoons::ApplicationData& content, IDrawnCharacterBuilder& drawnCharacters);
};

void CustomizeCharacterController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content,
                                              IDrawnCharacterBuilder& drawnCharacters) {
  CustomizeSceneBuilder::Build(scene, content, drawnCharacters);
}

// Builds from the inside out: objects with their components first, then the controller and its two
// parts, then the references between them, and the pointer handlers last, when everything they
// lead to exists.
void CustomizeSceneBuilder::Build(engine::Scene& scene, const Cartoons::ApplicationData& content,
                                  IDrawnCharacterBuilder& drawnCharacters) {
  using namespace ScreenLayout;
  // These are layer numbers, not masks; the cameras below shift 1 by them to get their culling
  // masks. All three names therefore have to be known to LayerMask.
  const int characterLayer = engine::render::LayerMask::NameToLayer("Character");
  const int captureLayer = engine::render::LayerMask::NameToLayer("Capture");
  // The disc the character turns on is filmed with it, but never in its
  // photographs, which see the layer "Character" alone.
  const int turntableLayer = engine::render::LayerMask::NameToLayer("Turntable");

  // --- The world: the marker on its turntable, the camera rig, the light. ---
  auto* world = SceneObject::Create("CustomizeWorld", &scene);
  auto* marker = SceneObject::Create("CharacterMarker", world);
  // The disc is a child of the marker, so whatever turns or moves the marker carries the disc
  // along with it.
  auto* turntable = SceneObject::Create("Turntable", marker);
  turntable->SetLayer(turntableLayer);
  {
    // Two flattened ellipsoids in one mesh. The second is wider, 0.7 against 0.62, and its centre
    // lies 0.04 lower, so it shows as a coloured rim around the first. Colour and pose are set
    // ahead of the shape they belong to.
    engine::render::MeshBuilder b;
    b.SetColor(Color(1.0f, 0.83f, 0.35f, 1.0f));
    b.SetPose({Vector3(0.0f, -0.05f, 0.0f), engine::quat::Identity(), Vector3(1.0f)});
    b.Ellipsoid(Vector3(0.62f, 0.06f, 0.62f), 6, 28);
    b.SetColor(Color(1.0f, 0.55f, 0.42f, 1.0f));
    b.SetPose({Vector3(0.0f, -0.09f, 0.0f), engine::quat::Identity(), Vector3(1.0f)});
    b.Ellipsoid(Vector3(0.7f, 0.05f, 0.7f), 6, 28);
    turntable->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(b.ToMesh("Turntable"));
    turntable->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(
        engine::render::Material::Create(engine::render::shaders::kCharacterVertexColor));
  }
  auto* rig = SceneObject::Create("CameraRig", world);
  rig->transform()->SetLocalPosition(Vector3(0.0f, kCameraHeight, -kCameraDistance));
  auto* rigAnimator = rig->AddComponent<engine::Animator>(CameraRigController());
  // The camera is a child of the animated rig and not the animated object itself, so it can have a
  // local offset of its own on top of the rig's pose.
  auto* cameraObject = SceneObject::Create("CharacterCamera", rig);
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->SetFieldOfView(26.0f);
  camera->SetNearClipPlane(0.1f);
  camera->SetFarClipPlane(40.0f);
  // One bit for each visible layer: with layers 8 and 9, for example, the mask would be 256 | 512
  // = 768. The capture layer is left out, which keeps the photo quad out of this picture.
  camera->SetCullingMask((1 << characterLayer) | (1 << turntableLayer));
  camera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
  // Alpha 0 leaves the picture transparent around the character, so the backdrop behind it on the
  // canvas shows through. An opaque colour here would hide the backdrop.
  camera->SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
  // It films into a picture on the screen's canvas, over the backdrop and
  // under the panels.
  auto filmed = engine::render::RenderTexture::Create(engine::Screen::width(), engine::Screen::height(), 24);
  filmed->SetName("CustomizeCharacterView");
  // The camera now draws into the texture, and the CharacterView image below shows it. The texture
  // takes the screen's width and height at the time of building, so stretching it over a
  // full-screen canvas keeps its proportions.
  camera->SetTargetTexture(filmed);
  // An empty object that serves as a position only, handed to the photo-face part below. At z -2.6
  // it lies between the character at 0 and the rig at -5.4.
  auto* zMarker = SceneObject::Create("CameraZMarker", world);
  zMarker->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, kFaceCameraZ));

  // --- The capture rig, seen only by the capture camera. ---
  auto* captureRig = SceneObject::Create("CaptureRig", &scene);
  auto* quad = SceneObject::Create("CaptureQuad", captureRig);
  // Both rigs sit around the same world origin, so the quad overlaps the character in space. The
  // layers alone keep them out of each other's pictures.
  quad->SetLayer(captureLayer);
  quad->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(QuadMesh());
  quad->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(
      engine::render::Material::Create(engine::render::shaders::kUnlitTexture));
  auto* captureCameraObject = SceneObject::Create("CaptureCamera", captureRig);
  captureCameraObject->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, -10.0f));
  auto* captureCamera = captureCameraObject->AddComponent<engine::render::Camera>();
  // Without perspective the quad's size in the picture depends on its scale and not on its
  // distance. The camera is 10 units away, well inside the clip range of 0.1 to 20.
  captureCamera->SetOrthographic(true);
  captureCamera->SetNearClipPlane(0.1f);
  captureCamera->SetFarClipPlane(20.0f);
  captureCamera->SetCullingMask(1 << captureLayer);
  captureCamera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
  // Opaque, unlike the character camera's background: any part of the frame that the photo leaves
  // uncovered comes out black and not transparent.
  captureCamera->SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));

  // --- The inner state flow, asleep until the character has loaded. ---
  auto* flowObject = SceneObject::Create("CustomizeCharacterStateFlow", &scene);
  // Switched off before the components are added, so that none of them is ever on an active object
  // while its setup is incomplete, such as the manager before it has its state enum.
  flowObject->SetActive(false);
  auto* stateEnum = flowObject->AddComponent<CustomizeCharacterStateFlowEnum>();
  // The animator's graph comes from the same table that takes its state names from the enum class,
  // so the names the animator uses are names the enum script can parse.
  flowObject->AddComponent<engine::Animator>(CustomizeCharacterStateFlowEnum::Table().ToFlowGraph().Build());
  auto* flow = flowObject->AddComponent<Vorlo::StateFlow::StateFlowManager>();
  flow->SetStateEnumScript(stateEnum);

  // --- The screen's canvas. ---
  ScreenRoot r = MakeScreenRoot(scene, "CustomizeCharacter");
  // The children of the root are made from back to front: backdrop, filmed character, touch area,
  // photo, paint box, camera panel. Changing this order changes what covers what and which object
  // gets a tap.
  auto* backdrop = SceneObject::Create("Backdrop", r.root);
  backdrop->AddComponent<RectTransform>()->StretchToParent();
  Backdrop(backdrop, Color(0.55f, 0.82f, 1.0f, 1.0f), Color(1.0f, 0.86f, 0.93f, 1.0f));
  // A spotlight on the floor where the character stands.
  {
    auto* spot = Panel(backdrop, "Spotlight", Vector2(0.5f, 0.5f), Vector2(0.0f, -250.0f), Vector2(720.0f, 170.0f));
    auto* glow = spot->sceneObject()->AddComponent<UICircle>();
    glow->SetColor(Color(1.0f, 1.0f, 1.0f, 0.45f));
    glow->SetFadeWidth(40);
    glow->SetRaycastTarget(false);
  }
  Confetti(backdrop, 0x5EED, 26);
  backdrop->SetActive(false);

  auto* view = SceneObject::Create("CharacterView", r.root);
  view->AddComponent<RectTransform>()->StretchToParent();
  auto* viewImage = view->AddComponent<engine::ui::RawImage>();
  viewImage->SetTexture(filmed);
  viewImage->SetRaycastTarget(false);

  // Taps and drags on the character area.
  auto* touchArea = SceneObject::Create("CharacterArea", r.root);
  touchArea->AddComponent<RectTransform>()->StretchToParent();
  // The clear colour makes the image invisible, but it still gives the relay's object a graphic
  // for pointer events to hit. The panels come later in the canvas, so their buttons get a tap
  // before this full-screen area does.
  touchArea->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  auto* relay = touchArea->AddComponent<PointerRelay>();

  // The photo the fingers frame, in a space of the camera picture's pixels.
  auto* photoSpace = Panel(r.root, "PhotoSpace", Vector2(0.5f), Vector2(0.0f), Vector2(0.0f));
  auto* photoPanel = photoSpace->sceneObject();
  // The parent has no size and sits at the middle of the root, so the photo's position is measured
  // from the centre. The 640 by 480 here is the starting size.
  auto* photo = Panel(photoPanel, "Photo", Vector2(0.5f), Vector2(0.0f), Vector2(640.0f, 480.0f));
  auto* photoImage = photo->sceneObject()->AddComponent<engine::ui::RawImage>();
  // Mostly transparent, so the character's face stays visible through the photo while it is being
  // lined up.
  photoImage->SetColor(Color(1.0f, 1.0f, 1.0f, 0.35f));
  photo->sceneObject()->AddComponent<PinchHandler>();
  auto* photoRelay = photo->sceneObject()->AddComponent<PointerRelay>();
  photoPanel->SetActive(false);

  // The paint box along the bottom: undo, the palette, the photo face.
  auto* recolorRoot = SceneObject::Create("RecolorPanel", r.root);
  recolorRoot->AddComponent<RectTransform>()->StretchToParent();
  // The group covers the whole recolour panel, so the card, palette and both buttons can be faded
  // or blocked together. The recolour part receives it below.
  auto* recolorGroup = recolorRoot->AddComponent<CanvasGroup>();
  // The box is 200 high with its centre 105 above the bottom edge, so it spans 5 to 205. The card
  // in it is 170 high and spans 20 to 190.
  auto* recolorPanel = Panel(recolorRoot, "PaintBox", Vector2(0.5f, 0.0f), Vector2(0.0f, 105.0f), Vector2(1180.0f, 200.0f));
  Card(recolorPanel->sceneObject(), Vector2(1180.0f, 170.0f), Color(1.0f, 1.0f, 1.0f, 0.82f));
  // The strip reaches 430 to each side of the middle and the box 590, which leaves 160 at either
  // end. The undo and photo-face buttons, centred at -520 and 520, stand in those gaps.
  auto* paletteRect = Panel(recolorPanel->sceneObject(), "Palette", Vector2(0.5f), Vector2(0.0f), Vector2(860.0f, 200.0f));
  // The mask clips to the graphic on its own object, so this image is needed although it is never
  // seen.
  paletteRect->sceneObject()->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  // The carousel keeps a cell beyond each end; clipped to the strip, none
  // shows under the undo and camera buttons, and what shows of one takes taps.
  paletteRect->sceneObject()->AddComponent<engine::ui::Mask>()->SetShowMaskGraphic(false);
  ScrollingMachine::ScrollerController::Settings settings;
  settings.cellTemplate = Palette::BuildCellTemplate(84.0f);
  settings.itemWidth = 90.0f;
  settings.bufferWidth = 14.0f;
  settings.paginated = false;
  paletteRect->sceneObject()->AddComponent<ScrollingMachine::ScrollerController>(settings);
  auto* palette = paletteRect->sceneObject()->AddComponent<Palette>(kPaletteResource);

  auto* c = r.root->AddComponent<CustomizeCharacterController>(r.eventSystem, &drawnCharacters);
  // Only the address is kept, so the application data must outlive the controller.
  c->_content = &content;
  engine::Ref<CustomizeCharacterController> self(c);
  // Turns a controller method into a button action. The reference is checked at each press, so a
  // button that is pressed after the controller has gone does nothing.
  auto bind = [self](void (CustomizeCharacterController::*op)()) {
    return [self, op] {
      if (self) (self.Get()->*op)();
    };
  };
  ButtonPrefabber* undo = Button(recolorPanel->sceneObject(), "UndoButton", S::EButtonStyles::CornerActionHighlight,
                                 UIIcons::EIcon::Undo, "", Vector2(-520.0f, 0.0f), bind(&CustomizeCharacterController::OnUndo));
  Button(recolorPanel->sceneObject(), "PhotoFaceButton", S::EButtonStyles::CornerActionHighlight, UIIcons::EIcon::Camera, "",
         Vector2(520.0f, 0.0f), bind(&CustomizeCharacterController::OnPhotoFaces));
  // The button is looked up by name below the paint box, so this string must stay equal to the one
  // passed to Button just above. The same holds for the flip button further down.
  SceneObject* photoFaceButton = recolorPanel->sceneObject()->transform()->Find("PhotoFaceButton")->sceneObject();

  // The camera panel on the right: the big capture button and the flip.
  auto* captureRoot = SceneObject::Create("CapturePanel", r.root);
  captureRoot->AddComponent<RectTransform>()->StretchToParent();
  auto* captureGroup = captureRoot->AddComponent<CanvasGroup>();
  // Anchored to the right edge: 200 wide with its centre 120 inward, so it spans 20 to 220 from
  // that edge.
  auto* capturePanel = Panel(captureRoot, "CameraButtons", Vector2(1.0f, 0.5f), Vector2(-120.0f, 0.0f), Vector2(200.0f, 420.0f));
  Button(capturePanel->sceneObject(), "CaptureButton", S::EButtonStyles::StartRecord, UIIcons::EIcon::Camera, "",
         Vector2(0.0f, 40.0f), bind(&CustomizeCharacterController::OnCapture));
  Button(capturePanel->sceneObject(), "FlipCameraButton", S::EButtonStyles::CornerActionHighlight, UIIcons::EIcon::Replay, "",
         Vector2(0.0f, -130.0f), bind(&CustomizeCharacterController::OnFlipCamera));
  SceneObject* flipButton = capturePanel->sceneObject()->transform()->Find("FlipCameraButton")->sceneObject();

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(CustomizeCharacterController::LOCALE_CONTEXT);

  // The references are filled in after AddComponent returns, so the constructors of these parts
  // cannot rely on them.
  auto* recolor = r.root->AddComponent<CustomizeCharacterRecolor>();
  recolor->_canvasGroup = recolorGroup;
  recolor->_undoButton = undo;
  recolor->_palette = palette;
  auto* face = r.root->AddComponent<CustomizeCharacterPhotoFace>();
  face->_canvasGroup = captureGroup;
  face->_photo = photo;
  face->_captureQuad = quad;
  face->_photoRawImage = photoImage;
  // This button stands in the paint box, not in the capture panel, because it is pressed while
  // recolouring; fading the capture group does not affect it.
  face->_enterPhotoFaceButton = photoFaceButton;
  face->_cameraZMarker = zMarker;
  face->_captureCamera = captureCamera;
  face->_rotateCameraButton = flipButton;
  // This and _photoSpace lead to the same object, once as a scene object to switch on and off and
  // once as the rect in which the photo is placed.
  face->_photoPanel = photoPanel;
  face->_photoSpace = photoSpace;

  c->_stateFlowManager = flow;
  c->_characterCamera = camera;
  c->_characterCameraAnimator = rigAnimator;
  c->_characterMarker = marker;
  c->_recolor = recolor;
  c->_photoFace = face;
  c->_backgroundObject = backdrop;
  c->_goBackIcon = UIIcons::Get(UIIcons::EIcon::BackArrow);

  // The palette's choice is the fill colour from the first tap on.
  palette->OnColorSelected().Add(engine::WhileAlive(self, &CustomizeCharacterController::OnSelectColor));
  // The relay has one slot for each event, so an assignment replaces the earlier handler. The
  // palette and pinch events take handlers through Add.
  relay->BeginDrag = engine::WhileAlive(self, &CustomizeCharacterController::OnBeginDrag);
  relay->Drag = engine::WhileAlive(self, &CustomizeCharacterController::OnDrag);
  relay->EndDrag = engine::WhileAlive(self, &CustomizeCharacterController::OnEndDrag);
  relay->Click = engine::WhileAlive(self, &CustomizeCharacterController::OnClick);
  // While the photo panel is on, the photo lies in front of the touch area and a drag that starts
  // on it moves the photo. This relay gets no click handler.
  photoRelay->Drag = engine::WhileAlive(self, &CustomizeCharacterController::OnPhotoDrag);
  auto* pinch = photo->sceneObject()->GetComponent<PinchHandler>();
  pinch->OnBeginPinch().Add(engine::WhileAlive(self, &CustomizeCharacterController::OnPhotoBeginPinch));
  pinch->OnPinch().Add(engine::WhileAlive(self, &CustomizeCharacterController::OnPhotoPinch));
}

}  // namespace Skitmaster
